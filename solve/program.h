// quadr-solve's run as one procedure, for the programs built on it: quadr-solve
// itself (solve/solve_main.cpp) and quadr-solve-mpi, which points the searches it
// calls at its own before it runs.
#pragma once

#include "poly/search.h"
#include "solver/engine.h"

// Runs quadr-solve on the command line: loads the problem named there, solves it and
// prints the counts; returns the exit status (some ends leave through exit() at once).
int SolveMain(int argc, char** argv);

// The searches the run calls: the engines' own unless the program points them
// elsewhere before SolveMain. Either stands in for the engine's call exactly: the
// same coverings to the sink in the same order, the same result.
using CoveringSearchProc = SearchResult (*)(const SearchProblem& problem, const SearchSink& sink);
extern CoveringSearchProc SolveSearch;
using PolySearchProc = poly::SearchResult (*)(const poly::Problem& problem, const poly::SearchOptions& options,
                                              const poly::Sink& sink);
extern PolySearchProc SolvePolySearch;
