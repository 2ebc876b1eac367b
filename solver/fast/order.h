// The placements of one square order (the scan, or column by column): each square's
// placements by piece, the sets of them that fit each pattern of the squares after it,
// and the neighbours and masks the pruning tests use.
#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <vector>

#include "solver/fast/masks.h"
#include "solver/fast/problem.h"

namespace fast {

// How a walk finds the placements that shut free squares in, which a complete cover
// need not try: not at all, square by square (a free square with no free neighbour
// left), with shifts of a one-word order's whole mask at once (also two or three
// free squares with no other free neighbour), or with the shifts and then the
// growth of the free squares after the last covered one (regions cut off in a size
// that pieces of five squares cannot fill).
enum class ShutTest { None, Squares, Shifts, Regions };
constexpr int MaxSteps = 4;  // the most distances between squares above one another a shifts test takes

// One placement as a walk tries it: its squares, whether it covers the filter's
// reference squares (bit 0 A, bit 1 B).
template <int K>
struct Candidate {
    Mask<K> mask;
    uint16_t id;
    uint8_t marks;
    uint16_t rowAnchor;  // the scan-order number of its first square
    uint8_t window;      // the Window squares after its first square that it covers
    uint8_t piece;
};

// The placements whose first square is one square, by piece in piece order and in
// list order within one (at most 63: one for each way a pentomino can lie): bit i of
// a set stands for candidates[begin + i], and pieceBits[p] holds piece p's.
struct Square {
    uint32_t begin;
    uint32_t count;
    uint64_t pieceBits[PieceCount];
    // The placements of the pieces not in the set, without a branch: one that the
    // processor could not foresee cost more than the twelve steps.
    uint64_t Unused(uint32_t used) const {
        uint64_t unused = 0;
        for (int p = 0; p < PieceCount; ++p) unused |= pieceBits[p] & ((used >> p & 1) - uint64_t{1});
        return unused;
    }
};

// The placements at one square that leave one pattern of the Window squares after it
// free, as a set of the square's placements. A walk takes the set's placements of
// unused pieces in one pass, in bit order, which is piece order: most placements at a
// square are of a used piece, and most of the others do not fit. (A pass over the
// unused pieces with one over each piece's placements inside it is slower: the inner
// pass's end is a branch the processor mispredicts.) One set per pattern keeps the
// tables small: a worker that starts a search pulls them into its cache, and a list
// of the placements for each pattern would be several times the size. On a shape at
// most NarrowLines squares across the walk's lines the sets are made when a walk
// first needs one (FitsAt): such a search is short and meets few of the patterns,
// while on wider shapes the test whether a set is made costs the walk more than
// making them all does. Any thread may make one, and two that make
// it at once store the same.
struct Slot {
    uint64_t fits;
    uint32_t made;  // made on first use: the number of the search that made them
};
// Shapes at most this many squares across the walk's lines are searched in few
// placements, which pieces often cut into pockets: their sets are made on first use
// and their walk also finds the regions a placement cuts off (CutOff).
constexpr int NarrowLines = 3;

// The placements of one square order: for each square and pattern of the Window
// squares after it the placements whose first square it is that fit the pattern, and
// every placement's mask in that order.
template <int K>
struct Order {
    // Square * Patterns + pattern: sets made ahead, 8 bytes each (so that more of
    // them stay in the nearest cache), or made on first use with their stamps.
    std::vector<uint64_t> fits;
    mutable std::vector<Slot> slots;
    bool lazy;
    std::vector<Square> squares;
    std::vector<Candidate<K>> candidates;  // by first square
    std::vector<Mask<K>> mask;       // by placement number
    Mask<K> outside;                 // bits that stand for no square
    std::vector<int16_t> scanNumber; // the scan-order number of every bit's square
    std::vector<Mask<K>> neighbours; // the squares of the shape next to every bit's square
    std::vector<Mask<K>> border;     // by placement number: the squares next to it
    ShutTest shutTest;               // how a placement that shuts free squares in is found, if at all
    // Over images, for each of Prepared.mirrors the shape has: the bit of each bit's
    // square's mirror image; bits from squareBits on stand for no square.
    std::vector<uint8_t> mirror[2];
    int squareBits;
    // For the shifts test: the bits whose square has a neighbour at the next bit (its
    // right in the scan order, or the one below a square that ends its column in the
    // column order) and at the bit before; for each further step between neighbours,
    // the bits with a neighbour that many bits on, and that many bits back.
    uint64_t toNext, toBefore;
    int steps;
    int step[MaxSteps];
    uint64_t toOn[MaxSteps], toBack[MaxSteps];
    int aBit, bBit;                  // the filter's reference squares, or NoBit
};

// True, with the masks of the shifts test set, when a one-word order's neighbours are
// at no more than MaxSteps distances apart besides the next bit: a rectangle's at
// one (its width), a square with a hole in the middle at two.
template <int K>
bool FindSteps(Order<K>& o, int bits) {
    if constexpr (K != 1) {
        return false;
    } else {
        o.toNext = o.toBefore = 0;
        o.steps = 0;
        for (int i = 0; i < bits; ++i)
            for (uint64_t on = o.neighbours[i].w[0] >> i >> 1; on != 0; on &= on - 1) {
                const int step = 1 + std::countr_zero(on);
                if (step == 1) {
                    o.toNext |= uint64_t{1} << i;
                    o.toBefore |= uint64_t{1} << (i + 1);
                    continue;
                }
                int k = 0;
                while (k < o.steps && o.step[k] != step) ++k;
                if (k == MaxSteps) return false;
                if (k == o.steps) {
                    o.step[o.steps++] = step;
                    o.toOn[k] = o.toBack[k] = 0;
                }
                o.toOn[k] |= uint64_t{1} << i;
                o.toBack[k] |= uint64_t{1} << (i + step);
            }
        return true;
    }
}

// Builds the tables of one square order from a numbering of the squares whose lines
// (rows, or columns) are at most across squares long.
template <int K>
void BuildOrder(Order<K>& o, const int16_t* index, int across) {
    const int bits = K * WordBits;
    const size_t count = Prepared.placements.size();
    o.mask.resize(count);
    std::vector<int> first(count);
    std::vector<uint32_t> perSquare(bits + 1, 0);
    bool inOrder = true;  // the placements come by first square already, as in the scan order
    for (size_t id = 0; id < count; ++id) {
        const Placement& p = Prepared.placements[id];
        int lowest = bits;
        Mask<K> m{};
        for (uint16_t cell : p.cells) {
            SetBit(m, index[cell]);
            lowest = std::min<int>(lowest, index[cell]);
        }
        o.mask[id] = m;
        inOrder = inOrder && (id == 0 || first[id - 1] <= lowest);
        first[id] = lowest;
        ++perSquare[lowest];
    }
    // The placements by first square, in number order.
    std::vector<uint32_t> start(bits + 2, 0);
    uint32_t sum = 0;
    for (int s = 0; s < bits; ++s) {
        start[s] = sum;
        sum += perSquare[s];
    }
    start[bits] = start[bits + 1] = sum;
    std::vector<uint16_t> ids(count, 0);
    if (inOrder) {
        std::iota(ids.begin(), ids.end(), uint16_t{0});
    } else {
        std::vector<uint32_t> fill(start.begin(), start.end());
        for (size_t id = 0; id < count; ++id) ids[fill[first[id]]++] = static_cast<uint16_t>(id);
    }

    o.aBit = o.bBit = NoBit;
    if (Prepared.filterA >= 0) {
        if (index[Prepared.filterA] < bits) o.aBit = index[Prepared.filterA];
        if (index[Prepared.filterB] < bits) o.bBit = index[Prepared.filterB];
    }

    // A complete cover cannot cover a free square whose neighbours are all covered;
    // the test needs every square of the shape in the masks.
    o.neighbours.assign(bits, Mask<K>{});
    int representable = 0, squares = 0;
    for (int pos = 0; pos < BoardCells; ++pos) {
        if (index[pos] < 0) continue;
        ++squares;
        if (index[pos] >= bits) continue;
        ++representable;
        const int row = pos / BoardCols, col = pos % BoardCols;
        const int next[4][2] = {{row - 1, col}, {row + 1, col}, {row, col - 1}, {row, col + 1}};
        for (const auto& rc : next) {
            if (rc[0] < 0 || rc[0] >= BoardRows || rc[1] < 0 || rc[1] >= BoardCols) continue;
            const int other = index[rc[0] * BoardCols + rc[1]];
            if (other >= 0 && other < bits) SetBit(o.neighbours[index[pos]], other);
        }
    }
    // Square by square the test pays on shapes with holes or notches, and costs a
    // little on rectangles, where the squares after the first free one shut little in;
    // a one-word order has its whole mask tested at once, for a few shifts, which pays
    // on every shape. The regions cut off (CutOff) pay on shapes at most NarrowLines
    // across, whose pieces cut off pockets often, and cost on wider ones, where the
    // smaller tests find nearly all (docs/search.md).
    o.shutTest = !Prepared.complete || representable != squares ? ShutTest::None
                 : FindSteps(o, bits)                      ? (across <= NarrowLines ? ShutTest::Regions : ShutTest::Shifts)
                 : Prepared.rectangle                          ? ShutTest::None
                                                           : ShutTest::Squares;
    // The squares next to each placement, for the square by square test.
    o.border.assign(o.shutTest == ShutTest::Squares ? count : 0, Mask<K>{});
    for (size_t id = 0; id < o.border.size(); ++id) {
        Mask<K> around{};
        for (uint16_t cell : Prepared.placements[id].cells) around = Union(around, o.neighbours[index[cell]]);
        for (int i = 0; i < K; ++i) o.border[id].w[i] = around.w[i] & ~o.mask[id].w[i];
    }

    // A square's placements go by piece (at most 63 of them: one for each way a
    // pentomino can lie): in the scan order they already do (the placements are
    // numbered by anchor, then piece), in the column order the walk's order within a
    // subtree does not matter, since its coverings are sorted back.
    o.lazy = K == 1 && Prepared.complete && across <= NarrowLines;
    // Each square's slots are all made here, or made on first use: an order is built
    // once per search, and slots left from an earlier one have another search number.
    if (o.lazy) {
        o.fits.clear();
        o.slots.resize(static_cast<size_t>(bits) * Patterns);
    } else {
        o.slots.clear();
        o.fits.assign(static_cast<size_t>(bits) * Patterns, 0);
    }
    o.squares.assign(bits, {});
    o.candidates.clear();
    o.candidates.reserve(count);
    std::vector<uint16_t> here;
    for (int square = 0; square < bits; ++square) {
        here.clear();
        for (uint32_t k = start[square]; k < start[square + 1]; ++k)
            if (!Prepared.images || Prepared.excluded[ids[k]] == 0) here.push_back(ids[k]);
        // By piece, in number order within each: an insertion sort, as the lists are
        // short and in the scan order already sorted.
        for (size_t i = 1; i < here.size(); ++i) {
            const uint16_t id = here[i];
            const int piece = Prepared.placements[id].piece;
            size_t j = i;
            for (; j > 0 && Prepared.placements[here[j - 1]].piece > piece; --j) here[j] = here[j - 1];
            here[j] = id;
        }
        Square& sq = o.squares[square];
        sq.begin = static_cast<uint32_t>(o.candidates.size());
        sq.count = static_cast<uint32_t>(here.size());
        for (size_t i = 0; i < here.size(); ++i) {
            const uint16_t id = here[i];
            const Placement& p = Prepared.placements[id];
            const Mask<K>& m = o.mask[id];
            const uint8_t marks = static_cast<uint8_t>((HasBit(m, o.aBit) ? MarkA : 0) | (HasBit(m, o.bBit) ? MarkB : 0));
            o.candidates.push_back({m, id, marks, static_cast<uint16_t>(Prepared.rowIndex[p.anchor]),
                                    static_cast<uint8_t>(WindowAt(m, square + 1)), p.piece});
            sq.pieceBits[p.piece] |= uint64_t{1} << i;
        }
        if (o.lazy) continue;
        // sets[q]: the placements that leave free just the window squares of q. A
        // pattern (the window squares covered) takes the placements that leave its
        // squares free: the union of sets[q] over every q that holds it.
        uint64_t* const sets = o.fits.data() + static_cast<size_t>(square) * Patterns;
        const Candidate<K>* const c = o.candidates.data() + sq.begin;
        for (uint32_t i = 0; i < sq.count; ++i) sets[~c[i].window & (Patterns - 1)] |= uint64_t{1} << i;
        for (unsigned b = 1; b < Patterns; b <<= 1)
            for (unsigned low = 0; low < Patterns; low += 2 * b)
                for (unsigned pattern = low; pattern < low + b; ++pattern) sets[pattern] |= sets[pattern + b];
    }

    for (int i = 0; i < K; ++i) o.outside.w[i] = ~uint64_t{0};
    o.scanNumber.assign(bits, -1);
    o.squareBits = 0;
    for (int pos = 0; pos < BoardCells; ++pos)
        if (index[pos] >= 0 && index[pos] < bits) {
            o.outside.w[index[pos] / WordBits] &= ~(uint64_t{1} << (index[pos] % WordBits));
            o.scanNumber[index[pos]] = Prepared.rowIndex[pos];
            o.squareBits = std::max(o.squareBits, index[pos] + 1);
        }
    for (int k = 0; k < 2; ++k) {
        std::vector<uint8_t>& mirror = o.mirror[k];
        mirror.assign(Prepared.images && Prepared.mirrors[k] >= 0 ? bits : 0, 0);
        if (mirror.empty()) continue;
        for (int pos = 0; pos < BoardCells; ++pos) {
            if (index[pos] < 0 || index[pos] >= bits) continue;
            const int image = index[Prepared.maps[static_cast<size_t>(Prepared.mirrors[k])][pos]];
            if (image >= 0 && image < bits) mirror[static_cast<size_t>(index[pos])] = static_cast<uint8_t>(image);
        }
    }

}

// The running search's number, never 0; set before any thread walks.
inline uint32_t SearchNumber;

// The placements at square anchor that fit a pattern of the Window squares after it
// (those covered) in an order whose sets are made on first use: those that cover none
// of them. The search number is stored last and read first, so a thread that finds it
// sees the sets stored before it.
template <int K>
[[gnu::noinline]] void MakeSlot(const Order<K>& o, Slot& slot, int anchor, unsigned pattern) {
    const Square& sq = o.squares[anchor];
    const Candidate<K>* c = o.candidates.data() + sq.begin;
    uint64_t fits = 0;
    for (uint32_t i = 0; i < sq.count; ++i)
        if ((c[i].window & pattern) == 0) fits |= uint64_t{1} << i;
    std::atomic_ref<uint64_t>(slot.fits).store(fits, std::memory_order_relaxed);
    std::atomic_ref<uint32_t>(slot.made).store(SearchNumber, std::memory_order_release);
}
template <int K, bool Lazy>
inline uint64_t FitsAt(const Order<K>& o, int anchor, unsigned pattern) {
    const size_t at = static_cast<size_t>(anchor) * Patterns + pattern;
    if constexpr (!Lazy) {
        return o.fits[at];
    } else {
        Slot& slot = o.slots[at];
        if (std::atomic_ref<uint32_t>(slot.made).load(std::memory_order_acquire) != SearchNumber) [[unlikely]]
            MakeSlot(o, slot, anchor, pattern);
        return std::atomic_ref<uint64_t>(slot.fits).load(std::memory_order_relaxed);
    }
}

}  // namespace fast
