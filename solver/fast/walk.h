// The walk: a depth-first search of one square order below given placements.
#pragma once

#include <bit>
#include <cstdint>

#include "solver/fast/deadends.h"
#include "solver/fast/order.h"
#include "solver/fast/pruning.h"
#include "solver/fast/walker.h"

namespace fast {

// Gives a walker the table of the order it walks: columns when subtrees are sorted
// back, else rows, as WalkCollected chooses.
template <int K>
void GiveDeadEnds(Walker& w, const Order<K>& rowOrder, const Order<1>& colOrder) {
    w.deadLeft = ShareDeadEnds ? DeadLeftShared : DeadLeft;
    if (Prepared.sorted) {
        w.dead = TableFor<1, true>(colOrder.lazy);
        w.deadOrder = &colOrder;
    } else {
        w.dead = TableFor<K, false>(rowOrder.lazy);
        w.deadOrder = &rowOrder;
    }
}

// Covers the first free square of the order with every placement that fits, in the
// order's list order, and walks on; false when the walk must stop. A placement that
// shuts free squares in, as the order's test finds them, is not tried. Its code
// begins on a cache line: where its loops fell against the lines moved with changes
// anywhere else in the program, and its speed with them, from one build to the next.
template <int K, ShutTest Shut, bool Lex, bool Lazy>
[[gnu::aligned(64)]] bool WalkWith(const Order<K>& o, Walker& w, const Mask<K>& covered, uint32_t used, int depth) {
    const int anchor = FirstZero(covered);
    if (anchor + 1 >= K * WordBits) return true;  // no placement starts that late
    if constexpr (Lex) {
        switch (MirrorOrder(o, w, covered, anchor, depth)) {
        case Lead::Later: ++w.mirrorCut; return true;
        case Lead::First: return WalkWith<K, Shut, false, Lazy>(o, w, covered, used, depth);
        case Lead::Open: break;
        }
    }
    const uint64_t cutBefore = Lex ? w.mirrorCut : 0;
    auto* dead = w.deadOrder == &o && depth >= DeadFrom && depth + w.deadLeft <= w.target
                     ? static_cast<DeadEnds<K>*>(w.dead) : nullptr;
    const uint32_t key = dead != nullptr ? DeadKey(used, w.aPiece, w.bPiece) : 0;
    if (dead != nullptr && dead->Holds(covered, key)) return true;
    const uint64_t nodesBefore = w.nodes, emittedBefore = w.emitted;
    const uint64_t fits = FitsAt<K, Lazy>(o, anchor, WindowAt(covered, anchor + 1));
    const Square& sq = o.squares[anchor];
    const Candidate<K>* base = o.candidates.data() + sq.begin;
    for (uint64_t todo = fits & sq.Unused(used); todo != 0; todo &= todo - 1) {
        const Candidate<K>* c = base + std::countr_zero(todo);
        if (Intersects(c->mask, covered)) continue;
        const int piece = c->piece;
        const Mask<K>& m = c->mask;
        const uint16_t id = c->id;
        const int savedA = w.aPiece, savedB = w.bPiece;
        if (!MarkReferences(w, c->marks, piece)) continue;
        w.stack[depth] = id;
        ++w.nodes;
        if constexpr (Lex) NotePiece(w, m, piece);
        if (depth + 1 == w.target) {
            if constexpr (Lex) {
                if (MirrorOrder(o, w, Union(covered, m), K * WordBits, depth + 1) == Lead::Later) {
                    ++w.mirrorCut;
                    continue;
                }
            }
            ++w.emitted;
            if (!w.emit(w)) return false;
        } else {
            bool shut = false;
            if constexpr (Shut == ShutTest::Squares) shut = ShutsIn(o, o.border[id], Union(covered, m));
            if constexpr (Shut == ShutTest::Shifts || Shut == ShutTest::Regions) shut = ShiftsShutIn(o, covered.w[0] | m.w[0]);
            if constexpr (Shut == ShutTest::Regions) shut = shut || CutOff(o, covered.w[0] | m.w[0]);
            if (shut) {
                w.aPiece = savedA;
                w.bPiece = savedB;
                continue;
            }
            if (w.nodes >= w.nextPoll) {
                w.nextPoll = w.nodes + w.pollEvery;
                if (!w.poll(w, depth + 1)) return false;
            }
            if (!WalkWith<K, Shut, Lex, Lazy>(o, w, Union(covered, m), used | (1u << piece), depth + 1)) return false;
        }
        w.aPiece = savedA;
        w.bPiece = savedB;
    }
    // A position whose walk left coverings out for MirrorOrder may hold some on another
    // path to it: only one with none at all below it is a dead end.
    if (dead != nullptr && w.emitted == emittedBefore && (!Lex || w.mirrorCut == cutBefore) && w.nodes - nodesBefore >= DeadNodes)
        dead->Add(covered, key);
    return true;
}

// The walk of an order, with the shut-in test where the order asks for it.
template <int K, bool Lex, bool Lazy>
bool WalkAs(const Order<K>& o, Walker& w, const Mask<K>& covered, uint32_t used, int depth) {
    switch (o.shutTest) {
    case ShutTest::Squares: return WalkWith<K, ShutTest::Squares, Lex, Lazy>(o, w, covered, used, depth);
    case ShutTest::Shifts:
        if constexpr (K == 1) return WalkWith<K, ShutTest::Shifts, Lex, Lazy>(o, w, covered, used, depth);
        break;
    case ShutTest::Regions:
        if constexpr (K == 1) return WalkWith<K, ShutTest::Regions, Lex, Lazy>(o, w, covered, used, depth);
        break;
    case ShutTest::None: break;
    }
    return WalkWith<K, ShutTest::None, Lex, Lazy>(o, w, covered, used, depth);
}
// ... comparing with the mirror image where the walker has a mirror, and with the
// sets made on first use where the order asks for it (only one-word orders do).
template <int K, bool Lazy>
bool WalkMirrored(const Order<K>& o, Walker& w, const Mask<K>& covered, uint32_t used, int depth) {
    return w.mirror != nullptr ? WalkAs<K, true, Lazy>(o, w, covered, used, depth) : WalkAs<K, false, Lazy>(o, w, covered, used, depth);
}
template <int K>
bool Walk(const Order<K>& o, Walker& w, const Mask<K>& covered, uint32_t used, int depth) {
    if constexpr (K == 1)
        if (o.lazy) return WalkMirrored<K, true>(o, w, covered, used, depth);
    return WalkMirrored<K, false>(o, w, covered, used, depth);
}

// The walk of a partial cover in another order than the scan, leaving squares free.
bool WalkLeavingFree(const Order<1>& o, Walker& w, uint64_t covered, uint32_t used, int depth, int freeLeft,
                     int lastAnchor, int firstLeft);

// Sets up a walker on the given placements: the squares they cover, the pieces they
// use and the pieces on the filter's squares, and for a walker with a mirror the
// pieces on its squares; false when the filter rejects them.
template <int K>
bool Seed(const Order<K>& o, Walker& w, const uint16_t* ids, int count, Mask<K>& covered, uint32_t& used) {
    covered = o.outside;
    used = 0;
    w.aPiece = w.bPiece = NoPiece;
    for (int i = 0; i < count; ++i) {
        const Mask<K>& m = o.mask[ids[i]];
        const int piece = Prepared.placements[ids[i]].piece;
        covered = Union(covered, m);
        used |= 1u << piece;
        if (HasBit(m, o.aBit)) w.aPiece = piece;
        if (HasBit(m, o.bBit)) w.bPiece = piece;
        if (w.mirror != nullptr) NotePiece(w, m, piece);
        w.stack[i] = ids[i];
    }
    w.mirrorAt[count] = 0;
    return !(w.bPiece >= 0 && w.aPiece > w.bPiece);
}

}  // namespace fast
