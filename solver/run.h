// The running search inside the library: its problem, its sink and its result so
// far, and the two ways every engine reports to the sink, so that the counting, the
// limit and the stops are the same whichever engine runs. Main thread of the search.
#pragma once

#include <cstdint>

#include "solver/engine.h"

struct SearchRun {
    const SearchProblem* problem;
    const SearchSink* sink;
    SearchResult result;
    bool stopAfterNext;  // a poll asked to stop after the next accepted covering
};
extern SearchRun Running;

// Polls the sink; false when it asks to stop now.
bool PollSink(const SearchView& view);

// Takes a covering the filter accepts, by its placement words: counts it, judges its
// class in a count, hands it to the sink; false when the search must stop (the
// result says why).
bool TakeCovering(const uint16_t* words, int n, const SearchView& view);

// True when the duplicate filter of the running problem accepts a covering whose
// reference squares hold these codes.
bool FilterAccepts(uint8_t atA, uint8_t atB);
