// The searches of quadr-solve-mpi: quadr-solve's run on rank 0 calls them in place of
// the engines' own (solve/program.h), and they share the search between the ranks of
// the MPI job. Rank 0 sends each rank the problem and the search's fixed split into
// subtrees; the split is cut into parts (several a rank), and each part is searched
// by whichever rank asks next, with the engine's own call on all its threads
// (solve/mpi_share.h); the counts and, in a listing, the coverings come back to rank
// 0, which hands them to quadr-solve's sink in the order of the split: the same
// coverings in the same order as one search, so that the run prints what quadr-solve
// prints.
#pragma once

#include "solve/options.h"

// The parts each rank gets on average: enough that a rank whose parts run long is
// evened out by the others, few enough that the messages stay few.
inline constexpr int PartsPerRank = 8;

// Counts the ranks on this machine (all ranks call it, once, first): without
// --threads they share its cores.
void CountRanksHere();

// Rank 0: points quadr-solve's searches at the shared ones; options are the command
// line's, read on this rank (they stay for the whole run).
void UseSharedSearches(const SolveOptions& options);

// The other ranks: take their share of every search that rank 0 shares, until rank 0
// says the run is over; options are the command line's, read on this rank.
void ServeSharedSearches(const SolveOptions& options);

// Rank 0: tells the other ranks that the run is over (once; later calls do nothing).
void EndSharedSearches();

// Whether this rank is within a shared search, where an end of one rank must end them
// all (MPI_Abort) since the others wait for it.
bool InSharedSearch();
