// The example database dump: every ".pdt" file of the directory into "quadr.dbs".
#pragma once

void DumpExamples();
