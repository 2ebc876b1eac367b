// The fast search's reports to the sink: the coverings its main thread takes and the
// polls, each with the placements on the board when the sink asks for them.
#include "solver/fast/reports.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "solver/fast/problem.h"
#include "solver/run.h"

namespace fast {

bool CountByWorkers;
uint16_t ShownPlacements[PieceCount];
int ShownCount;

bool InClassCount(const uint16_t* ids) {
    uint16_t words[PieceCount];
    for (int i = 0; i < Prepared.n; ++i) words[i] = Prepared.word[ids[i]];
    return Running.problem->classJudge(words, Prepared.n);
}

void PaintPosition(void* engine, uint8_t* board, uint16_t* entries) {
    const Position& at = *static_cast<const Position*>(engine);
    std::memcpy(board, Prepared.bare, sizeof Prepared.bare);
    for (int i = 0; i < at.count; ++i) {
        const Placement& p = Prepared.placements[at.ids[i]];
        for (uint16_t cell : p.cells) board[cell] = static_cast<uint8_t>(PieceTable[p.piece].letter);
        if (entries != nullptr) {
            uint16_t* e = entries + SearchEntryWords * i;
            e[0] = p.piece;
            e[1] = static_cast<uint16_t>(PieceTable[p.piece].letter);
            e[2] = p.run;
            e[3] = p.anchor;
        }
    }
    if (at.ids != ShownPlacements) std::copy(at.ids, at.ids + at.count, ShownPlacements);
    ShownCount = at.count;
}

bool PollWith(const uint16_t* ids, int count) {
    Position at{ids, count};
    return PollSink(SearchView{&at, count, PaintPosition});
}

// The covering goes to the sink by its placements' words.
bool Deliver(const uint16_t* ids) {
    const int n = Prepared.n;
    uint16_t words[PieceCount] = {};
    for (int i = 0; i < n; ++i) words[i] = Prepared.word[ids[i]];
    Position at{ids, n};
    if (TakeCovering(words, n, SearchView{&at, n, PaintPosition})) return true;
    std::copy(ids, ids + n, ShownPlacements);
    ShownCount = n;
    return false;
}

bool DeliverChecked(const uint16_t* ids) { return Deliver(ids) && PollWith(ids, Prepared.n); }

bool ReportAll(const std::vector<uint16_t>& coverings) {
    for (size_t c = 0; c < coverings.size(); c += Prepared.n)
        if (!DeliverChecked(coverings.data() + c)) return false;
    return true;
}

// Reports a covering found by a walk on the main thread.
bool MainEmit(Walker& w) { return !Accepted(w.stack) || Deliver(w.stack); }

// The progress check of a walk on the main thread.
bool MainPoll(Walker& w, int depth) { return PollWith(w.stack, depth); }

}  // namespace fast
