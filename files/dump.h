// The example database dump: every ".pdt" file of the directory into "quadr.dbs", a
// 16-bit count and one 67-byte problem record per file, the layout of the built-in
// example library.
#pragma once

#include "files/fileio.h"

constexpr const char* DumpFileName = "quadr.dbs";

// Alt-F9: reads every text problem file of the current directory, in directory order,
// into the working problem and appends its record to "quadr.dbs". A shape that does
// not fit a record (17 columns and more than 15 rows) is read but neither written nor
// counted. The stored solutions are freed, since they belong to the previous shape.
// The first file that cannot be read or written ends the dump with its error.
FileError DumpExamples();
