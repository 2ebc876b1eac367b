// quadr-solve's front end for .poly problem files: any polyomino set, searched by the
// poly library.
#pragma once

#include "solve/checkpoint.h"
#include "solve/options.h"

// Whether the command line's problem is a .poly file.
bool IsPolyProblem(const SolveOptions& options);

// Runs quadr-solve on the .poly file of the command line (or, resumed, on the problem
// of the checkpoint); returns the exit status.
int SolvePoly(const SolveOptions& options, const Checkpoint* resumed);
