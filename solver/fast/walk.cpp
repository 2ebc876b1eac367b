// The walk of a partial cover column by column, with squares left free.
#include "solver/fast/walk.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace fast {

// The walk of a partial cover in another order than the scan: the first free square
// of the order is covered, or left free while squares may be left over. The literal
// search leaves free only squares after its last anchor in scan order, so a square is
// left free only after every anchor so far, and a placement is taken only when its
// anchor comes before every square left free.
// Like the walk of the scan order, its code begins on a cache line, so that its speed
// does not move with changes elsewhere in the program.
[[gnu::aligned(64)]] bool WalkLeavingFree(const Order<1>& o, Walker& w, uint64_t covered, uint32_t used, int depth, int freeLeft,
                     int lastAnchor, int firstLeft) {
    const int anchor = std::countr_zero(~covered);
    if (anchor + 1 >= WordBits) return true;
    const Square& sq = o.squares[anchor];
    const Candidate<1>* base = o.candidates.data() + sq.begin;
    for (uint64_t todo = FitsAt<1, false>(o, anchor, WindowAt(Mask<1>{{covered}}, anchor + 1)) & sq.Unused(used); todo != 0;
         todo &= todo - 1) {
        const Candidate<1>* c = base + std::countr_zero(todo);
        if (((c->mask.w[0] & covered) != 0) | (c->rowAnchor >= firstLeft)) continue;
        const int piece = c->piece;
        const int savedA = w.aPiece, savedB = w.bPiece;
        if (!MarkReferences(w, c->marks, piece)) continue;
        w.stack[depth] = c->id;
        ++w.nodes;
        const uint64_t next = covered | c->mask.w[0];
        const int last = std::max<int>(lastAnchor, c->rowAnchor);
        if (depth + 1 == w.target) {
            // The squares still free besides those left must come after every anchor.
            bool after = true;
            for (uint64_t open = ~next; open != 0 && after; open &= open - 1) after = o.scanNumber[std::countr_zero(open)] > last;
            if (after && !w.emit(w)) return false;
        } else {
            if (w.nodes >= w.nextPoll) {
                w.nextPoll = w.nodes + w.pollEvery;
                if (!w.poll(w, depth + 1)) return false;
            }
            if (!WalkLeavingFree(o, w, next, used | (1u << piece), depth + 1, freeLeft, last, firstLeft)) return false;
        }
        w.aPiece = savedA;
        w.bPiece = savedB;
    }
    if (freeLeft > 0 && o.scanNumber[anchor] > lastAnchor)
        return WalkLeavingFree(o, w, covered | (uint64_t{1} << anchor), used, depth, freeLeft - 1, lastAnchor,
                               std::min<int>(firstLeft, o.scanNumber[anchor]));
    return true;
}

}  // namespace fast
