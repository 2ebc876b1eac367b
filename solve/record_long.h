// quadr-solve's long searches of pentomino problems: the search library's fixed split
// plugged into the long-search layer (solve/longrun.h), and --estimate.
#pragma once

#include <string>

#include "solve/checkpoint.h"
#include "solve/options.h"
#include "solver/engine.h"

// The working record as hexadecimal digits, as --record takes it.
std::string WorkingRecordHex();

// Whether the options ask for a pentomino problem's search through the split.
bool WantsRecordLongRun(const SolveOptions& options);

// Reads the checkpoint of --resume, if one is asked for, into resumed (solve/longrun.h:
// LoadResume); 0, else the exit status, its message printed (a usage error's with the
// hint at --help).
int ResumeFrom(SolveOptions& options, Checkpoint& resumed);

// The problem now on the board searched (or estimated) through the split, as Make sets
// it up, the board put back from its record first as a resume puts it. The exit
// status; a problem given with --resume that is not the checkpoint's is a usage error.
int SolveOnBoardLong(const SolveOptions& options, const Checkpoint* resumed);

// Whether a count with stderr a terminal (or not) goes through the split as well, for
// the share done and the time left on its progress line: where the split can search it
// (see RecordLongRefusal; the shape must fit a record too). Elsewhere a count keeps the
// whole search's path.
bool CountsOnTerminalLong(const SolveOptions& options, bool stderrTerminal);

// Why the options cannot run through the split (the literal search, pages), or empty.
std::string RecordLongRefusal(const SolveOptions& options);

// Searches the problem now on the board through its split, with pieces per covering:
// a part, with checkpoints, resumed, with the progress line; the problem as the
// record's hexadecimal digits goes into the checkpoints and the fingerprint. The
// exit status.
int SolveRecordLong(const SolveOptions& options, const SearchProblem& problem, const std::string& record,
                    const Checkpoint* resumed, bool stderrTerminal);

// Prints the estimate of the count and the time of the problem (of its part, when
// one is asked). The exit status.
int EstimateRecord(const SolveOptions& options, const SearchProblem& problem);
