// The fast engine's side of a split: the split of the running problem and its
// estimate (solver/fast/split.cpp), which SplitSearch and EstimateSearch call with the
// problem running.
#pragma once

#include <chrono>

#include "solver/engine.h"

// Makes the split of the running problem (solver/run.h).
void SplitRunning(SearchSplit& split);

// Estimates the running problem from its split, walking sample subtrees for budget at most.
SearchEstimate EstimateRunning(const SearchSplit& split, std::chrono::milliseconds budget);
