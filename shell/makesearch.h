// The Make command's search: the covering search of the library run on the working
// state's board, each covering stored, announced and drawn, the progress drawn and
// the keys read while it runs (Ctrl-C stops at once, Esc after the next covering).
#pragma once

#include <chrono>
#include <cstdint>

#include "solver/engine.h"

// How the Make command's search runs: the engine and its threads (0: one per core).
// The tests and the whole-program sessions change them.
struct MakeSearchSettings {
    int threads = 0;
    bool literal = false;
    std::chrono::microseconds handOver = DefaultHandOver;
};
extern MakeSearchSettings MakeSearch;

// What one search adds to the Make command's own: a count in place of the store
// (nothing shown, announced or stored, no cap), a check after every accepted
// covering with the board and the placement array holding it (after it has been
// stored, or in its place in a count; false stops the search as Ctrl-C does), and a
// class judge for a count without such a check (see SearchProblem::classJudge).
struct MakeRequest {
    bool countOnly = false;
    bool (*afterCovering)() = nullptr;
    bool (*classJudge)(const uint16_t* words, int n) = nullptr;
};

// The timer tick at which the next progress redraw and key poll are due; carried over
// from one search to the next.
extern uint32_t NextCheckTime;

// Runs one search on the current board as the Make command has set it up
// (TargetCount, the piece table's blocked pieces, the filter and the shape's
// symmetry), then draws its newest covering if that is still due. When it stops
// early, the board holds the placements it stopped at and their pieces stay blocked.
SearchResult CoverSearch(const MakeRequest& request = {});

// Counts, stores and announces an accepted covering by its placement words, noting it
// as the newest; false when the store is full (MaxSolutions).
bool StoreCovering(const uint16_t* words, int n);

// Draws the newest stored covering (count field, working view, solution view) if that
// is still due: a covering is only noted, and drawn when the screen is shown, by the
// progress redraw and at the end of the search.
void ShowNewestCovering();
