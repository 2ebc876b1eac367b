// The tests that end a branch of the walk early without losing a covering: free
// squares shut in or cut off, the duplicate filter on its reference squares, and over
// images the order of a covering and its mirror image.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>

#include "solver/fast/order.h"
#include "solver/fast/walker.h"

namespace fast {

// True when a free square next to a placement has no free neighbour left once it is
// placed: no piece can cover it any more.
template <int K>
inline bool ShutsIn(const Order<K>& o, const Mask<K>& border, const Mask<K>& covered) {
    for (int i = 0; i < K; ++i)
        for (uint64_t open = border.w[i] & ~covered.w[i]; open != 0; open &= open - 1) {
            const Mask<K>& around = o.neighbours[i * WordBits + std::countr_zero(open)];
            bool shut = true;
            for (int j = 0; j < K; ++j) shut = shut && (around.w[j] & ~covered.w[j]) == 0;
            if (shut) return true;
        }
    return false;
}

// The squares of a one-word order with at least one, two and three neighbours in a
// set, found with shifts of the whole set.
struct Around {
    uint64_t one, two, three;
};
inline Around Neighbours(const Order<1>& o, uint64_t set) {
    const uint64_t next = (set >> 1) & o.toNext, before = (set << 1) & o.toBefore;
    uint64_t on = 0, back = 0;
    for (int k = 0; k < o.steps; ++k) {
        on |= (set >> o.step[k]) & o.toOn[k];
        back |= (set << o.step[k]) & o.toBack[k];
    }
    const uint64_t row = next | before, column = on | back;
    return {row | column, (next & before) | (on & back) | (row & column),
            (next & before & column) | (on & back & row)};
}

// True when, with the covered squares of a one-word order (those outside the shape
// among them), one, two or three free squares are shut in: a free square with no free
// neighbour, two next to each other with one each, or one with two that have one each.
// Always inlined: with the walk compiled twice over (sets made ahead and on first use)
// g++ called it instead, which slowed the walk.
[[gnu::always_inline]] inline bool ShiftsShutIn(const Order<1>& o, uint64_t covered) {
    const uint64_t free = ~covered;
    const Around around = Neighbours(o, free);
    if ((free & ~around.one) != 0) return true;
    const uint64_t lone = free & ~around.two;  // exactly one free neighbour
    const Around nextToLone = Neighbours(o, lone);
    if ((lone & nextToLone.one) != 0) return true;
    return (free & around.two & ~around.three & nextToLone.two) != 0;
}

// True when free squares of a one-word order, with the covered squares (those
// outside the shape among them), are cut off from those after the last covered
// square in a number that is not a multiple of five. Those after it are grown a step
// at a time until they stop: the squares they reach are whole regions, and so are the
// ones they do not, of which one at least then holds a number of squares that pieces
// of five cannot fill. Grown from there, not from the first free square, the growth
// crosses only the few lines that pieces cover, not the free lines after them.
inline bool CutOff(const Order<1>& o, uint64_t covered) {
    const uint64_t free = ~covered, inside = covered & ~o.outside.w[0];
    uint64_t reached = free & ~(~uint64_t{0} >> std::countl_zero(inside));
    for (;;) {
        uint64_t grown = reached | (reached >> 1 & o.toNext) | (reached << 1 & o.toBefore);
        for (int k = 0; k < o.steps; ++k) grown |= (reached >> o.step[k] & o.toOn[k]) | (reached << o.step[k] & o.toBack[k]);
        grown &= free;
        if (grown == reached) break;
        reached = grown;
    }
    return SquareCount(free & ~reached) % CellsPerPiece != 0;
}

// The key of a position besides its squares: never 0.
inline uint32_t DeadKey(uint32_t used, int aPiece, int bPiece) {
    return used | static_cast<uint32_t>(aPiece + 1) << 16 | static_cast<uint32_t>(bPiece + 1) << 21 | 1u << 31;
}

// Notes the piece of a placement that covers the reference square A or B; false,
// with nothing noted, when the filter would then reject every covering of the branch
// (A's piece comes after B's).
inline bool MarkReferences(Walker& w, uint8_t marks, int piece) {
    if (marks == 0) return true;
    const int a = (marks & MarkA) != 0 ? piece : w.aPiece;
    const int b = (marks & MarkB) != 0 ? piece : w.bPiece;
    if (b >= 0 && a > b) return false;
    w.aPiece = a;
    w.bPiece = b;
    return true;
}

// Over images, a mirror that leaves the chosen piece's placement where it is makes of
// every covering below that placement another one below it; MakeImages makes both of
// the one that comes first by the pieces on the squares in bit order, so the walk
// keeps only that one. They differ first on a square where the mirror image has the
// piece of the square's mirror image; with the squares before the first free one
// covered, that square is known once the line of squares it lies on is covered (for
// the mirror that turns rows into columns, once the squares of the first rows and
// columns are), long before the covering is whole. Later: the covering comes after
// its image, and the branch goes; First: it comes first, and the rest of the branch
// need not compare; Open: not known yet, with the squares before anchor covered. It
// goes on from where the depth before left the comparison.
enum class Lead { Later, Open, First };
template <int K>
inline Lead MirrorOrder(const Order<K>& o, Walker& w, const Mask<K>& covered, int anchor, int depth) {
    const int end = std::min(anchor, o.squareBits);
    int at = w.mirrorAt[depth];
    for (; at < end; ++at) {
        const int image = w.mirror[at];
        if (!HasBit(covered, image)) break;
        if (w.piece[at] != w.piece[image]) return w.piece[at] > w.piece[image] ? Lead::Later : Lead::First;
    }
    w.mirrorAt[depth + 1] = static_cast<uint8_t>(at);
    return Lead::Open;
}

// Notes the piece of a placement on its squares, for MirrorOrder.
template <int K>
inline void NotePiece(Walker& w, const Mask<K>& m, int piece) {
    for (int i = 0; i < K; ++i)
        for (uint64_t bits = m.w[i]; bits != 0; bits &= bits - 1) w.piece[i * WordBits + std::countr_zero(bits)] = static_cast<uint8_t>(piece);
}

}  // namespace fast
