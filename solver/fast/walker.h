// The state of one depth-first walk of the fast search.
#pragma once

#include <cstdint>

#include "model/pieces.h"
#include "solver/fast/masks.h"
#include "solver/fast/tuning.h"

namespace fast {

// The state of one depth-first walk, and where its coverings and polls go.
struct Walker;
using EmitProc = bool (*)(Walker& w);            // stack[0..target) is complete
using PollProc = bool (*)(Walker& w, int depth);  // stack[0..depth) is on the board

struct Walker {
    uint16_t stack[PieceCount];
    int target;  // the depth at which emit is called
    int aPiece, bPiece;
    uint64_t nodes;
    uint64_t counted;  // nodes already added to the workers' shared count
    uint64_t nextPoll;
    uint64_t pollEvery = PollInterval;  // placements from one poll to the next
    EmitProc emit;
    PollProc poll;
    void* sink;
    uint64_t emitted;        // coverings handed to emit
    void* dead;              // the DeadEnds of deadOrder, or null
    const void* deadOrder;   // the order whose walks the table serves
    int deadLeft;            // the table is asked with at least so many placements to go
    // Over images, below a placement of the chosen piece that a mirror leaves where it
    // is (MirrorOrder): that mirror's table of the order, or null; the piece on every
    // covered square by bit, how far the comparison with the mirror image has come at
    // each depth, and the branches cut.
    const uint8_t* mirror;
    uint8_t piece[MaxWords * WordBits];
    uint8_t mirrorAt[PieceCount + 2];  // [d]: where the walk at depth d starts comparing
    uint64_t mirrorCut;
};

}  // namespace fast
