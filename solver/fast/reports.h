// The fast search's reports to the sink: the coverings its main thread takes and the
// polls, each with the placements on the board when the sink asks for them. Main
// thread only, but for InClassCount.
#pragma once

#include <cstdint>
#include <vector>

#include "solver/engine.h"
#include "solver/fast/walker.h"

namespace fast {

// A count that only counts (no covering procedure): the workers count the coverings
// of their subtrees themselves, and their classes where the problem has a class
// judge, and hand over only how many, since the order in which they are counted
// changes nothing. A stop after the next covering then stops the count after a
// subtree.
extern bool CountByWorkers;

// Whether the class judge holds for a covering of the problem's placements. Any thread.
bool InClassCount(const uint16_t* ids);

// The placements last painted for the sink, or the covering the search stopped at.
extern uint16_t ShownPlacements[PieceCount];
extern int ShownCount;

// The placements a view stands for.
struct Position {
    const uint16_t* ids;
    int count;
};

// Paints a position's placements (a Position) onto the bare shape for the sink, and
// notes them as the ones shown.
void PaintPosition(void* engine, uint8_t* board, uint16_t* entries);

// The progress poll with the given placements on the board; false when the search
// must stop.
bool PollWith(const uint16_t* ids, int count);

// Reports a covering that the filter accepts, by its placements; when the search
// stops at it, it is the one shown. False when the search must stop.
bool Deliver(const uint16_t* ids);

// Reports an accepted covering with the progress poll after it; false when the
// search must stop.
bool DeliverChecked(const uint16_t* ids);

// Reports accepted coverings of n placements each, one after the other; false when
// the search must stop.
bool ReportAll(const std::vector<uint16_t>& coverings);

// The emit and the poll of a walk on the main thread.
bool MainEmit(Walker& w);
bool MainPoll(Walker& w, int depth);

}  // namespace fast
