// quadr-solve's long searches of .poly problems: the poly library's split search
// plugged into the long-search layer (solve/longrun.h), and --estimate.
#pragma once

#include <string>

#include "poly/problem.h"
#include "solve/checkpoint.h"
#include "solve/options.h"

// The whole text of a file; false (errno set) when it cannot be read.
bool ReadWholeText(const std::string& path, std::string& text);

// Searches the problem (whose file's text is given) through its fixed split: a part,
// with checkpoints, resumed, with the progress line. The exit status.
int SolvePolyLong(const SolveOptions& options, const poly::Problem& problem, const std::string& text,
                  const Checkpoint* resumed, bool stderrTerminal);

// Prints the estimate of the count and the time. The exit status.
int EstimatePoly(const SolveOptions& options, const poly::Problem& problem);
