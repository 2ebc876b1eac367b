// The fast covering search. It reports the coverings of the literal search in the
// literal order and skips only work that reports nothing:
// - every placement that fits the bare shape is precomputed as a bit mask over the
//   shape's squares, and the next free square is found by counting trailing zeros;
//   the placements at a square are listed once, by piece, and every pattern of the
//   squares after it is a set of them, so that a used piece's are passed over at once;
// - with the duplicate filter on, a branch whose reference squares are both covered
//   and which the filter will reject ends at once;
// - on a complete cover, a placement that shuts free squares in is not tried: no
//   piece could cover them any more; on a shape of up to 64 squares the whole mask
//   is tested at once with a few shifts (one, two or three squares shut in), on a
//   larger one the squares next to the new piece one by one (one square);
// - a position (squares covered, pieces used) whose walk found no covering is kept
//   in a table (a small one for a search on one thread, one shared by the threads of
//   a search on several); when the same pieces cover the same squares again in
//   another arrangement, the branch ends at once;
// - the literal order is cut into subtrees (the first placements in scan order).
//   A subtree may be searched column by column, which makes a wide shape as fast as
//   a tall one, its coverings sorted back into the literal order before they are
//   reported: complete covers go by columns when a timed sample of subtrees says so,
//   and wide partial covers when only a few squares are left free;
// - when every covering uses all allowed pieces and the shape has symmetries, only the
//   coverings whose X (or first allowed piece) lies in the first of its placements'
//   images are searched, and below a placement that a mirror of the walk's first lines
//   leaves where it is, only the first of each covering and its mirror image; the
//   thread that searched a subtree makes the others as their images and sorts them
//   into the literal order, the main thread merges the sorted subtrees while it
//   waits for the rest and reports once all are searched;
// - subtrees are searched on several threads, which apply the duplicate filter and
//   buffer the coverings it lists, a subtree ahead of the one being reported whole;
//   the main thread reports them in subtree order, storing each from a table of
//   placement words, and alone touches the board and screen;
//   the main thread walks alone for the first half millisecond, so that a small
//   search wakes no thread, then walks on in its subtree (over images it gives it up,
//   and the subtrees are cut deeper only then) and takes those no worker has taken
//   yet; the threads a memory limit refuses are done without;
//   the threads are kept, parked, from one search to the next, and a search of eight
//   pieces or more wakes them while it builds its tables, to hand over sooner.
#include "solver/fastsearch.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <semaphore>
#include <system_error>
#include <thread>
#include <vector>

#include "model/board.h"
#include "model/pieces.h"
#include "solver/run.h"
#include "solver/store.h"
#include "solver/symmetry.h"

namespace {

constexpr int WordBits = 64;
constexpr int MaxWords = 3;  // a reachable placement touches only the first 140 squares
constexpr int CellsPerPiece = 5;
constexpr int NoBit = -1;
constexpr int NoPiece = -1;
constexpr uint64_t PollInterval = 1 << 14;  // placements between polls
constexpr size_t StreamBound = 1 << 15;     // coverings a streamed subtree buffers ahead
constexpr size_t StreamBatch = 64;          // coverings a worker hands over at once while they are reported
// Subtrees per thread and their most placements. A complete cover's subtrees differ
// widely in size, so it gets many small ones and the threads stay busy to the end; a
// partial cover streams many coverings through the main thread, which fewer, larger
// subtrees keep cheaper.
constexpr int TasksPerThread[2] = {24, 40};  // partial, complete
constexpr int MaxTaskDepth[2] = {3, 4};
// A subtree over images is a placement of the chosen piece and, once the search is
// handed over and when that gives fewer than ImageTasksPerThread for each thread, the
// next placements in scan order, up to ImageTaskExtra of them: each subtree costs its
// walk's start, its sort and its hand-over, so a search that ends alone is not cut.
constexpr int ImageTaskExtra = 3;
constexpr int ImageTasksPerThread = 30;
constexpr auto MainWait = std::chrono::milliseconds(2);
using Clock = std::chrono::steady_clock;
Clock::time_point WalkStarted;  // when the search's first walk began, after its tables were built
constexpr int SampleDepth = 3;  // the subtrees that choose between rows and columns
constexpr size_t Samples = 32;  // how many of them
// Dead ends kept: positions after at least DeadFrom placements with at least DeadLeft
// to go, whose walk tried at least DeadNodes placements; 2^DeadSlotBits for a search
// on one thread, 2^DeadSharedBits shared by the threads of a search on several. The
// shared table is further away, in another core's cache or the common one, so it is
// asked only with DeadLeftShared placements to go, where a hit saves more.
constexpr int DeadFrom = 2, DeadLeft = 2, DeadLeftShared = 5;
constexpr uint64_t DeadNodes = 8;
constexpr int DeadSlotBits = 14, DeadSharedBits = 16;
// A search of an order whose sets are made on first use (a shape at most NarrowLines
// across) is short and meets few positions: its own table is smaller, so that a new
// process faults fewer of its pages in.
constexpr int DeadNarrowSlotBits = 12;
constexpr int MaxLeftOver = 4;  // squares left free that a column search allows
constexpr int Window = 6;       // squares after the first free one that select a list
constexpr int PieceIndexX = 8;  // the piece with one orientation
constexpr unsigned Patterns = 1u << Window;

// How a walk finds the placements that shut free squares in, which a complete cover
// need not try: not at all, square by square (a free square with no free neighbour
// left), with shifts of a one-word order's whole mask at once (also two or three
// free squares with no other free neighbour), or with the shifts and then the
// growth of the free squares after the last covered one (regions cut off in a size
// that pieces of five squares cannot fill).
enum class ShutTest { None, Squares, Shifts, Regions };
constexpr int MaxSteps = 4;  // the most distances between squares above one another a shifts test takes

// A set of squares, one bit per square in the order of the search that uses it.
template <int K>
struct Mask {
    uint64_t w[K];
};

// True when the two sets share a square.
template <int K>
inline bool Intersects(const Mask<K>& a, const Mask<K>& b) {
    uint64_t x = 0;
    for (int i = 0; i < K; ++i) x |= a.w[i] & b.w[i];
    return x != 0;
}

// The union of two sets.
template <int K>
inline Mask<K> Union(const Mask<K>& a, const Mask<K>& b) {
    Mask<K> r;
    for (int i = 0; i < K; ++i) r.w[i] = a.w[i] | b.w[i];
    return r;
}

// The first square not in the set.
template <int K>
inline int FirstZero(const Mask<K>& a) {
    for (int i = 0; i < K; ++i)
        if (~a.w[i] != 0) return i * WordBits + std::countr_zero(~a.w[i]);
    return K * WordBits;
}

// The Window squares from the given one on, as the low bits of a number.
template <int K>
inline unsigned WindowAt(const Mask<K>& a, int bit) {
    const int word = bit / WordBits, offset = bit % WordBits;
    uint64_t v = a.w[word] >> offset;
    if constexpr (K > 1) {
        if (offset > WordBits - Window && word + 1 < K) v |= a.w[word + 1] << (WordBits - offset);
    }
    return static_cast<unsigned>(v) & (Patterns - 1);
}

// True when the square (NoBit for none) is in the set.
template <int K>
inline bool HasBit(const Mask<K>& a, int bit) {
    return bit >= 0 && ((a.w[bit / WordBits] >> (bit % WordBits)) & 1) != 0;
}

// Adds a square to the set.
template <int K>
inline void SetBit(Mask<K>& a, int bit) {
    a.w[bit / WordBits] |= uint64_t{1} << (bit % WordBits);
}

// One way of putting an allowed piece on the bare shape.
struct Placement {
    uint8_t piece;
    uint16_t run;     // start of its orientation run
    uint16_t anchor;  // board position of its first cell in scan order
    uint16_t cells[CellsPerPiece];
};
// A placement as eight 16-bit lanes (piece, run, anchor, the cells), made with one
// vector addition from its orientation's at anchor 0.
using PlacementLanes = uint16_t __attribute__((vector_size(16)));
static_assert(sizeof(Placement) == sizeof(PlacementLanes) && offsetof(Placement, anchor) == 4 &&
              offsetof(Placement, cells) == 6);

// Orientations numbered by their runs over RunLength: the runs follow one another
// RunLength apart, but for one end marker after each piece's, so the numbers differ.
constexpr int Orientations = OrientationTableSize / RunLength + 1;
inline int OrientationOf(const Placement& p) { return p.run / RunLength; }

// The problem as the search sees it, built once per search by the main thread and
// only read while the search runs.
struct ProblemRecordFast {
    int n;            // pieces per covering
    bool complete;    // every square must be covered
    bool rectangle;   // the shape fills its box
    int boxWidth, boxHeight;  // the shape's box, in squares
    bool sorted;      // subtrees searched column by column and sorted back
    bool images;      // only one of each set of images searched, the rest made from it
    int leftOver;     // squares that every covering leaves free
    int words;        // mask words of the scan-order tables
    uint8_t bare[BoardCells + 2];
    int16_t rowIndex[BoardCells + 2];  // square number in scan order, -1 for none
    int16_t colIndex[BoardCells + 2];  // square number column by column
    std::vector<Placement> placements;  // in literal order: anchor, piece, orientation
    int filterA, filterB;               // reference squares of an active filter, or -1
    // With images: placements of the chosen piece that are not the first of their
    // set of images are left out of the search; moves[id] lists, for a placement of
    // the chosen piece that is searched, one symmetry for each of its distinct images.
    // A symmetry g of the shape moves every square (maps[g]) and turns each
    // orientation into one other, its anchor moved by a fixed amount (turned[g]); the
    // image of a placement is the one of the turned orientation at the moved anchor
    // (byRun, by anchor's square and orientation), kept in imageOf[g] once known.
    std::vector<uint8_t> excluded;
    std::vector<std::vector<uint8_t>> moves;
    // Two mirrors that move the first squares of the walk's order onto squares it
    // covers soon (MirrorOrder), as numbers of symmetries or -1 where the shape has
    // none: the one that keeps every line in place (a row, or over columns a column)
    // and, on a square shape walked by rows, the one that turns rows into columns. For
    // each placement of the chosen piece, 1 + the first of them that leaves it where
    // it is, or 0: below it the walk keeps one of each covering and its mirror image.
    int mirrors[2];
    std::vector<uint8_t> mirrored;
    struct Turned {
        int orientation = -1;  // the image's, -1 for an orientation without placements
        int shift = 0;         // from the moved anchor to the image's anchor
    };
    std::vector<std::vector<int16_t>> maps;
    std::vector<Turned> turned;  // g * Orientations + orientation
    std::vector<uint16_t> byRun;
    std::vector<std::vector<uint16_t>> imageOf;
    // What the workers need to take a covering as the main thread would: every
    // placement's stored word, whether it covers the duplicate filter's squares
    // (bit 0 A, bit 1 B), and the filter's verdict by the pieces on A and B
    // (PieceCount for the square as the bare shape has it).
    std::vector<uint16_t> word;
    std::vector<uint8_t> refs;
    bool filterOn;
    bool accept[PieceCount + 1][PieceCount + 1];
};
ProblemRecordFast Prob;

// Placement id moved by symmetry g of the shape, in a search over images. Any thread:
// threads that work out the same image at once store the same number.
constexpr uint16_t NoImage = 0xFFFF;
inline uint16_t ImageOf(size_t g, uint16_t id) {
    std::atomic_ref<uint16_t> known(Prob.imageOf[g][id]);
    uint16_t image = known.load(std::memory_order_relaxed);
    if (image != NoImage) return image;
    const Placement& p = Prob.placements[id];
    const ProblemRecordFast::Turned& t = Prob.turned[g * Orientations + static_cast<size_t>(OrientationOf(p))];
    const int anchor = Prob.maps[g][p.anchor] + t.shift;
    image = Prob.byRun[static_cast<size_t>(Prob.rowIndex[anchor]) * Orientations + static_cast<size_t>(t.orientation)];
    known.store(image, std::memory_order_relaxed);
    return image;
}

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
constexpr uint8_t MarkA = 1, MarkB = 2;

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
// unused pieces in one pass, in bit order, which is piece order: three in four
// placements at a square on a 6 x 10 are of a used piece, and most of the others do
// not fit. (A pass over the unused pieces with one over each piece's placements
// inside it cost 6 x 10 a seventh more: the inner pass's end is a branch the
// processor mispredicts.) One set per pattern keeps the tables small: a worker that
// starts a search pulls them into its cache, and a list of the placements for each
// pattern would be six times the size. On a shape at most NarrowLines squares across
// the walk's lines the sets are made when a walk first needs one (FitsAt): such a
// search is short and meets few of the patterns (a 3 x 20 about 220 of its 3,840; making them all took a
// twentieth of its time), while on wider shapes the test whether a set is made cost
// the walk more than making them all does. Any thread may make one, and two that make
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
    // Over images, for each of Prob.mirrors the shape has: the bit of each bit's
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
    const size_t count = Prob.placements.size();
    o.mask.resize(count);
    std::vector<int> first(count);
    std::vector<uint32_t> perSquare(bits + 1, 0);
    bool inOrder = true;  // the placements come by first square already, as in the scan order
    for (size_t id = 0; id < count; ++id) {
        const Placement& p = Prob.placements[id];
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
    if (Prob.filterA >= 0) {
        if (index[Prob.filterA] < bits) o.aBit = index[Prob.filterA];
        if (index[Prob.filterB] < bits) o.bBit = index[Prob.filterB];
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
    // Measured: square by square it pays on shapes with holes or notches, and costs a
    // little on rectangles, where the squares after the first free one shut little in;
    // a one-word order has its whole mask tested at once, for a few shifts, which pays
    // on every shape.
    // The regions cut off (CutOff) pay on shapes at most NarrowLines across, whose
    // pieces cut off pockets often (3 x 20: 4,080 placements -> 2,185), and cost on
    // wider ones, where the smaller tests find nearly all (6 x 10: 3 % fewer).
    o.shutTest = !Prob.complete || representable != squares ? ShutTest::None
                 : FindSteps(o, bits)                      ? (across <= NarrowLines ? ShutTest::Regions : ShutTest::Shifts)
                 : Prob.rectangle                          ? ShutTest::None
                                                           : ShutTest::Squares;
    // The squares next to each placement, for the square by square test.
    o.border.assign(o.shutTest == ShutTest::Squares ? count : 0, Mask<K>{});
    for (size_t id = 0; id < o.border.size(); ++id) {
        Mask<K> around{};
        for (uint16_t cell : Prob.placements[id].cells) around = Union(around, o.neighbours[index[cell]]);
        for (int i = 0; i < K; ++i) o.border[id].w[i] = around.w[i] & ~o.mask[id].w[i];
    }

    // A square's placements go by piece (at most 63 of them: one for each way a
    // pentomino can lie): in the scan order they already do (the placements are
    // numbered by anchor, then piece), in the column order the walk's order within a
    // subtree does not matter, since its coverings are sorted back.
    o.lazy = K == 1 && Prob.complete && across <= NarrowLines;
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
            if (!Prob.images || Prob.excluded[ids[k]] == 0) here.push_back(ids[k]);
        // By piece, in number order within each: an insertion sort, as the lists are
        // short and in the scan order already sorted.
        for (size_t i = 1; i < here.size(); ++i) {
            const uint16_t id = here[i];
            const int piece = Prob.placements[id].piece;
            size_t j = i;
            for (; j > 0 && Prob.placements[here[j - 1]].piece > piece; --j) here[j] = here[j - 1];
            here[j] = id;
        }
        Square& sq = o.squares[square];
        sq.begin = static_cast<uint32_t>(o.candidates.size());
        sq.count = static_cast<uint32_t>(here.size());
        for (size_t i = 0; i < here.size(); ++i) {
            const uint16_t id = here[i];
            const Placement& p = Prob.placements[id];
            const Mask<K>& m = o.mask[id];
            const uint8_t marks = static_cast<uint8_t>((HasBit(m, o.aBit) ? MarkA : 0) | (HasBit(m, o.bBit) ? MarkB : 0));
            o.candidates.push_back({m, id, marks, static_cast<uint16_t>(Prob.rowIndex[p.anchor]),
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
            o.scanNumber[index[pos]] = Prob.rowIndex[pos];
            o.squareBits = std::max(o.squareBits, index[pos] + 1);
        }
    for (int k = 0; k < 2; ++k) {
        std::vector<uint8_t>& mirror = o.mirror[k];
        mirror.assign(Prob.images && Prob.mirrors[k] >= 0 ? bits : 0, 0);
        if (mirror.empty()) continue;
        for (int pos = 0; pos < BoardCells; ++pos) {
            if (index[pos] < 0 || index[pos] >= bits) continue;
            const int image = index[Prob.maps[static_cast<size_t>(Prob.mirrors[k])][pos]];
            if (image >= 0 && image < bits) mirror[static_cast<size_t>(index[pos])] = static_cast<uint8_t>(image);
        }
    }

}

// The running search's number, never 0; set before any thread walks.
uint32_t SearchNumber;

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
// g++ called it instead, and 6 x 10 lost 4 %.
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
    return std::popcount(free & ~reached) % CellsPerPiece != 0;
}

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

// Positions of a walk that were searched to the end and held no covering: the squares
// covered, the pieces used and the pieces noted on the filter's squares. The walk
// below a position depends on nothing else, so meeting it again (the same pieces on
// the same squares in another arrangement) ends the branch at once. A search on one
// thread has a small table that stays in the core's cache; the threads of a search
// on several share a larger one, so that what one learns serves all: a subtree's
// positions come again in its neighbours, which other threads search. A new
// position takes the slot of an old one. The tables are kept from one search to the
// next, each entry stamped with the number of the search that made it: a new table
// for each search would be megabytes to map and fault in.

// What every dead-end table has in common: its owner, the list below.
struct DeadEndTable {
    virtual ~DeadEndTable() = default;
};

// A table of 2^bits positions that any thread may read and write at once. An entry
// is the squares of a position and a check word worked out from them, its key and
// the search's number; a reader takes it only when both match. For squares that
// match, the check tells every key and search apart, so an entry is never taken for
// another position; one half written by another thread at once (the squares of one
// position, the check of another) fails the check but for a chance of one in 2^64.
// Without a lock or a version an entry of a one-word mask is 16 bytes, none across
// two cache lines (at 24 bytes, one in three was): the look-up is a walk's most
// frequent wait for memory. The memory comes zeroed from the system and is touched
// only where it is used.
//
// A shared table also notes, a bit for each page of it, the pages written in this
// process, and reads no entry of a page not written yet: a page of the system's is
// faulted in once, when it is first written, instead of first as the shared zero
// page and then again. Its pages are faulted in by all the threads at once, which
// queue for the lock of the page table they share. (Mapped in huge pages it was one
// fault, but a huge page of memory the machine had not used yet took milliseconds.)
constexpr size_t PageBytes = 4096;

template <int K>
class DeadEnds : public DeadEndTable {
public:
    // Made() is false when the system had no room for the entries.
    DeadEnds(int bits, bool own) : bits_(bits), table_(static_cast<Entry*>(std::calloc(size_t{1} << bits, sizeof(Entry)))) {
        if (table_ == nullptr) return;
        if (own) filled_.assign((size_t{1} << bits) / WordBits, 0);
        else written_.assign(((size_t{1} << bits) * sizeof(Entry) / PageBytes + WordBits - 1) / WordBits, 0);
    }
    bool Made() const { return table_ != nullptr; }
    // A thread's own table notes the entries its search has written, one bit each:
    // the notes stay in the core's nearest cache, and an entry not written yet is
    // not fetched from memory. Clears them when a new search began.
    void Begin() {
        if (filled_.empty() || filledFor_ == SearchNumber) return;
        std::fill(filled_.begin(), filled_.end(), 0);
        filledFor_ = SearchNumber;
    }
    ~DeadEnds() override { std::free(table_); }
    DeadEnds(const DeadEnds&) = delete;
    DeadEnds& operator=(const DeadEnds&) = delete;

    bool Holds(const Mask<K>& covered, uint32_t key) const {
        const size_t slot = Slot(covered, key);
        if (!filled_.empty() && (filled_[slot / WordBits] >> slot % WordBits & 1) == 0) return false;
        if (!written_.empty()) {
            const size_t page = slot * sizeof(Entry) / PageBytes;
            if ((Atomic(written_[page / WordBits]).load(std::memory_order_relaxed) >> page % WordBits & 1) == 0) return false;
        }
        Entry& e = table_[slot];
        for (int i = 0; i < K; ++i)
            if (Atomic(e.covered[i]).load(std::memory_order_relaxed) != covered.w[i]) return false;
        return Atomic(e.check).load(std::memory_order_relaxed) == Check(covered, key);
    }
    void Add(const Mask<K>& covered, uint32_t key) {
        const size_t slot = Slot(covered, key);
        if (!filled_.empty()) filled_[slot / WordBits] |= uint64_t{1} << slot % WordBits;
        if (!written_.empty()) {
            const size_t page = slot * sizeof(Entry) / PageBytes;
            const uint64_t bit = uint64_t{1} << page % WordBits;
            std::atomic_ref<uint64_t> word = Atomic(written_[page / WordBits]);
            if ((word.load(std::memory_order_relaxed) & bit) == 0) word.fetch_or(bit, std::memory_order_relaxed);
        }
        Entry& e = table_[slot];
        for (int i = 0; i < K; ++i) Atomic(e.covered[i]).store(covered.w[i], std::memory_order_relaxed);
        Atomic(e.check).store(Check(covered, key), std::memory_order_relaxed);
    }

private:
    struct Entry {
        uint64_t covered[K];
        uint64_t check;  // an empty entry is all 0, and no position's squares are
    };
    template <typename T>
    static std::atomic_ref<T> Atomic(T& field) { return std::atomic_ref<T>(field); }
    size_t Slot(const Mask<K>& covered, uint32_t key) const {
        uint64_t h = key * 0x9E3779B97F4A7C15ull;
        for (int i = 0; i < K; ++i) h = (h ^ covered.w[i]) * 0xFF51AFD7ED558CCDull;
        return static_cast<size_t>(h >> (64 - bits_));
    }
    // A mix of the key and search with the squares, one to one in the first two for
    // any squares: two steps that each turn a word into another, one to one.
    static uint64_t Check(const Mask<K>& covered, uint32_t key) {
        uint64_t h = Scramble(uint64_t{SearchNumber} << 32 | key);
        for (int i = 0; i < K; ++i) h = Scramble(h ^ covered.w[i]);
        return h;
    }
    static uint64_t Scramble(uint64_t x) {
        x = (x ^ x >> 33) * 0xFF51AFD7ED558CCDull;
        x = (x ^ x >> 33) * 0xC4CEB9FE1A85EC53ull;
        return x ^ x >> 33;
    }
    int bits_;
    Entry* table_;
    std::vector<uint64_t> filled_;  // a thread's own table: the entries written in search filledFor_
    mutable std::vector<uint64_t> written_;  // a shared table: the pages written in this process
    uint32_t filledFor_ = 0;
};

// Every dead-end table, owned here until the exit. A thread that ends (the pool ends
// its threads before a fork) leaves its table reachable, not leaked.
std::mutex TablesLock;
std::vector<std::unique_ptr<DeadEndTable>> Tables;

// Makes a table of 2^bits positions and hands it to the list; null when the system
// has no room for it (under a memory limit): the walks then go without one, which
// costs them time, not coverings.
template <int J>
DeadEnds<J>* NewTable(int bits, bool own) {
    auto made = std::make_unique<DeadEnds<J>>(bits, own);
    if (!made->Made()) return nullptr;
    DeadEnds<J>* table = made.get();
    std::lock_guard<std::mutex> hold(TablesLock);
    Tables.push_back(std::move(made));
    return table;
}

// The dead-end table for masks of J words, one for the row order (Columns false) and
// one for the column order: the calling thread's own, or the one the threads of a
// search share; made on first use, and tried again at the next walk while the
// system has no room for it (null meanwhile).
bool ShareDeadEnds;  // the search runs on several threads; set before any thread walks
template <int J, bool Columns>
DeadEnds<J>* TableFor(bool narrow) {
    if (ShareDeadEnds) {
        static std::atomic<DeadEnds<J>*> shared{nullptr};
        DeadEnds<J>* table = shared.load(std::memory_order_acquire);
        if (table != nullptr) return table;
        static std::mutex making;
        std::lock_guard<std::mutex> hold(making);
        table = shared.load(std::memory_order_relaxed);
        if (table == nullptr) {
            table = NewTable<J>(DeadSharedBits, false);
            shared.store(table, std::memory_order_release);
        }
        return table;
    }
    thread_local DeadEnds<J>* tables[2] = {nullptr, nullptr};  // [narrow]
    DeadEnds<J>*& table = tables[narrow ? 1 : 0];
    if (table == nullptr) table = NewTable<J>(narrow ? DeadNarrowSlotBits : DeadSlotBits, true);
    if (table != nullptr) table->Begin();
    return table;
}

// Gives a walker the table of the order it walks: columns when subtrees are sorted
// back, else rows, as WalkCollected chooses.
template <int K>
void GiveDeadEnds(Walker& w, const Order<K>& rowOrder, const Order<1>& colOrder) {
    w.deadLeft = ShareDeadEnds ? DeadLeftShared : DeadLeft;
    if (Prob.sorted) {
        w.dead = TableFor<1, true>(colOrder.lazy);
        w.deadOrder = &colOrder;
    } else {
        w.dead = TableFor<K, false>(rowOrder.lazy);
        w.deadOrder = &rowOrder;
    }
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

// Covers the first free square of the order with every placement that fits, in the
// order's list order, and walks on; false when the walk must stop. A placement that
// shuts free squares in, as the order's test finds them, is not tried. Its code
// begins on a cache line: where its loops fell against the lines moved with changes
// anywhere else in the program, and its speed with them, by a tenth from one build to
// the next.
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

// The walk of a partial cover in another order than the scan: the first free square
// of the order is covered, or left free while squares may be left over. The literal
// search leaves free only squares after its last anchor in scan order, so a square is
// left free only after every anchor so far, and a placement is taken only when its
// anchor comes before every square left free.
bool WalkLeavingFree(const Order<1>& o, Walker& w, uint64_t covered, uint32_t used, int depth, int freeLeft,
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
        const int piece = Prob.placements[ids[i]].piece;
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

// True when the duplicate filter lists a covering of Prob.n placements: what it would
// find on its two squares once the covering were painted on the board. Any thread.
bool Accepted(const uint16_t* ids) {
    if (!Prob.filterOn) return true;
    int a = PieceCount, b = PieceCount;
    for (int i = 0; i < Prob.n; ++i) {
        const uint8_t refs = Prob.refs[ids[i]];
        if (refs == 0) continue;
        const int piece = Prob.placements[ids[i]].piece;
        if ((refs & MarkA) != 0) a = piece;
        if ((refs & MarkB) != 0) b = piece;
    }
    return Prob.accept[a][b];
}

// A count that only counts (no covering hook): the workers count the coverings of
// their subtrees themselves, and their classes where the class hook is set, and hand
// over only how many, since the order in which they are counted changes nothing. An
// Esc then stops the count after a subtree.
bool CountByWorkers;

// Whether the class hook holds for a covering of Prob.n placements. Any thread.
bool InClassCount(const uint16_t* ids) {
    uint16_t words[PieceCount];
    for (int i = 0; i < Prob.n; ++i) words[i] = Prob.word[ids[i]];
    return Running.problem->classJudge(words, Prob.n);
}

// ---- The reports to the sink (main thread only) ----

uint16_t Shown[PieceCount];  // the placements last painted for the sink
int ShownCount;

// The placements a view stands for.
struct Position {
    const uint16_t* ids;
    int count;
};

// Paints a position's placements onto the bare shape for the sink, and notes them as
// the ones it shows.
void PaintPosition(void* engine, uint8_t* board, uint16_t* entries) {
    const Position& at = *static_cast<const Position*>(engine);
    std::memcpy(board, Prob.bare, sizeof Prob.bare);
    for (int i = 0; i < at.count; ++i) {
        const Placement& p = Prob.placements[at.ids[i]];
        for (uint16_t cell : p.cells) board[cell] = static_cast<uint8_t>(PieceTable[p.piece].letter);
        if (entries != nullptr) {
            uint16_t* e = entries + SearchEntryWords * i;
            e[0] = p.piece;
            e[1] = static_cast<uint16_t>(PieceTable[p.piece].letter);
            e[2] = p.run;
            e[3] = p.anchor;
        }
    }
    if (at.ids != Shown) std::copy(at.ids, at.ids + at.count, Shown);
    ShownCount = at.count;
}

// The progress poll with the given placements on the board; false when the search
// must stop.
bool Check(const uint16_t* ids, int count) {
    Position at{ids, count};
    return PollSink(SearchView{&at, count, PaintPosition});
}

// Reports a covering that the filter accepts, by its placements' words. When the
// search stops at it, it is the one the end shows. False when the search must stop.
bool Deliver(const uint16_t* ids) {
    const int n = Prob.n;
    uint16_t words[PieceCount] = {};
    for (int i = 0; i < n; ++i) words[i] = Prob.word[ids[i]];
    Position at{ids, n};
    if (TakeCovering(words, n, SearchView{&at, n, PaintPosition})) return true;
    std::copy(ids, ids + n, Shown);
    ShownCount = n;
    return false;
}

// Reports an accepted covering with the progress poll after it; false when the
// search must stop.
bool DeliverChecked(const uint16_t* ids) { return Deliver(ids) && Check(ids, Prob.n); }

// Reports accepted coverings of n placements each, one after the other; false when
// the search must stop.
bool ReportAll(const std::vector<uint16_t>& coverings) {
    for (size_t c = 0; c < coverings.size(); c += Prob.n)
        if (!DeliverChecked(coverings.data() + c)) return false;
    return true;
}

// Reports a covering found by a walk on the main thread.
bool MainEmit(Walker& w) { return !Accepted(w.stack) || Deliver(w.stack); }

// The progress check of a walk on the main thread.
bool MainPoll(Walker& w, int depth) { return Check(w.stack, depth); }

// ---- Subtrees ----

struct Task {
    uint16_t prefix[PieceCount];
    int length;
    std::vector<uint16_t> found;  // coverings of n placements each, in literal order
    // In a count by the workers: the coverings its worker counted, and of them those
    // the class hook held for.
    uint64_t counted, classes;
    bool done;    // read and written through IsDone and SetDone
    bool failed;  // its worker ran out of memory; the main thread searches it again
};

// A subtree's end. A worker that collects a subtree's coverings sets it without the
// lock, after its coverings are in place: the main thread reads them once it sees it.
bool IsDone(Task& t) { return std::atomic_ref<bool>(t.done).load(); }
void SetDone(Task& t) { std::atomic_ref<bool>(t.done).store(true); }
std::vector<Task> Tasks;

// Adds the prefix a walk has reached as a subtree.
bool PrefixEmit(Walker& w) {
    Task& t = Tasks.emplace_back();
    std::copy(w.stack, w.stack + w.target, t.prefix);
    t.length = w.target;
    t.counted = t.classes = 0;
    t.done = false;
    t.failed = false;
    return true;
}

// Adds as subtrees the prefixes of target placements that follow the count placements
// of seed in the literal order, walked in the order o; their walk's placements are
// added to nodes. False when the search was stopped meanwhile.
template <int K>
bool AddPrefixes(const Order<K>& o, const uint16_t* seed, int count, int target, uint64_t& nodes) {
    Walker w{};
    w.target = target;
    w.nextPoll = PollInterval;
    w.emit = PrefixEmit;
    w.poll = MainPoll;
    Mask<K> covered;
    uint32_t used;
    Seed(o, w, seed, count, covered, used);
    const bool whole = Walk(o, w, covered, used, count);
    nodes += w.nodes;
    return whole;
}

// Collects a covering into the vector behind the walker: one that the filter accepts
// or, over images, any (an image of a rejected one may be accepted).
bool CollectEmit(Walker& w) {
    if (!Prob.images && !Accepted(w.stack)) return true;
    auto& out = *static_cast<std::vector<uint16_t>*>(w.sink);
    out.insert(out.end(), w.stack, w.stack + w.target);
    return true;
}

// Puts every covering's placements into placement order and the coverings into the
// literal order. Placement numbers follow the literal order, so both are sorts by
// number.
void SortCoverings(std::vector<uint16_t>& found) {
    const int n = Prob.n;
    const size_t count = found.size() / n;
    for (size_t c = 0; c < count; ++c) std::sort(found.begin() + c * n, found.begin() + (c + 1) * n);
    std::vector<uint32_t> order(count);
    for (size_t c = 0; c < count; ++c) order[c] = static_cast<uint32_t>(c);
    const uint16_t* base = found.data();
    std::sort(order.begin(), order.end(), [base, n](uint32_t a, uint32_t b) {
        return std::lexicographical_compare(base + a * n, base + (a + 1) * n, base + b * n, base + (b + 1) * n);
    });
    // A covering made twice (over images, one that is its own mirror image: see
    // MirrorOrder) is kept once.
    std::vector<uint16_t> sortedFound;
    sortedFound.reserve(found.size());
    for (size_t c = 0; c < count; ++c) {
        const uint16_t* cover = base + order[c] * n;
        if (!sortedFound.empty() && std::equal(cover, cover + n, sortedFound.end() - n)) continue;
        sortedFound.insert(sortedFound.end(), cover, cover + n);
    }
    found.swap(sortedFound);
}

// Replaces the coverings of a subtree over images by every covering they and their
// images make that the filter accepts, in the literal order. Any thread.
void MakeImages(std::vector<uint16_t>& found) {
    const int n = Prob.n;
    std::vector<uint16_t> all;
    for (size_t c = 0; c < found.size(); c += n) {
        const uint16_t* cover = found.data() + c;
        int chosen = 0;
        while (Prob.moves[cover[chosen]].empty()) ++chosen;
        for (uint8_t g : Prob.moves[cover[chosen]]) {
            const size_t at = all.size();
            for (int i = 0; i < n; ++i) all.push_back(ImageOf(g, cover[i]));
            if (!Accepted(all.data() + at)) all.resize(at);
        }
    }
    SortCoverings(all);
    found.swap(all);
}

// Puts a searched subtree's coverings into the literal order: over images, with
// their images made.
void SortSubtree(std::vector<uint16_t>& found) {
    if (Prob.images) MakeImages(found);
    else SortCoverings(found);
}

// The coverings of the subtrees over images searched so far, in the literal order,
// as runs merged two by two as they come: Runs[l] is empty or holds about 2^l
// subtrees' coverings, so that each covering is copied once per level and few runs
// are left to merge while they are reported. Main thread only.
std::vector<std::vector<uint16_t>> Runs;

// Merges two runs of coverings in the literal order.
std::vector<uint16_t> MergeRuns(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    const int n = Prob.n;
    std::vector<uint16_t> out(a.size() + b.size());
    const uint16_t *x = a.data(), *xEnd = x + a.size(), *y = b.data(), *yEnd = y + b.size();
    uint16_t* to = out.data();
    while (x != xEnd && y != yEnd) {
        const uint16_t*& least = std::lexicographical_compare(y, y + n, x, x + n) ? y : x;
        to = std::copy(least, least + n, to);
        least += n;
    }
    to = std::copy(x, xEnd, to);
    std::copy(y, yEnd, to);
    return out;
}

// Adds a subtree's coverings, in the literal order, to the runs; leaves it empty.
void AddRun(std::vector<uint16_t>& found) {
    std::vector<uint16_t> run;
    run.swap(found);
    if (run.empty()) return;
    for (size_t level = 0;; ++level) {
        if (level == Runs.size()) Runs.emplace_back();
        if (Runs[level].empty()) {
            Runs[level].swap(run);
            return;
        }
        run = MergeRuns(Runs[level], run);
        std::vector<uint16_t>().swap(Runs[level]);
    }
}

// Reports the coverings of the runs merged into the literal order; false when the
// search must stop.
bool ReportRuns() {
    const int n = Prob.n;
    struct Head {
        const uint16_t* at;
        const uint16_t* end;
    };
    // A heap of the runs' next coverings, the least on top.
    std::vector<Head> heads;
    for (const std::vector<uint16_t>& run : Runs)
        if (!run.empty()) heads.push_back({run.data(), run.data() + run.size()});
    auto later = [n](const Head& a, const Head& b) { return std::lexicographical_compare(b.at, b.at + n, a.at, a.at + n); };
    std::make_heap(heads.begin(), heads.end(), later);
    bool going = true;
    while (going && !heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), later);
        Head& h = heads.back();
        going = DeliverChecked(h.at);
        h.at += n;
        if (h.at == h.end) heads.pop_back();
        else std::push_heap(heads.begin(), heads.end(), later);
    }
    return going;
}

// Walks the subtree below a prefix in the given order; false when it was stopped.
template <int K>
bool WalkTask(const Order<K>& o, const Task& t, Walker& w) {
    // Over images, the prefix begins with a placement of the chosen piece.
    const int mirror = Prob.images ? Prob.mirrored[t.prefix[0]] : 0;
    w.mirror = mirror != 0 ? o.mirror[mirror - 1].data() : nullptr;
    Mask<K> covered;
    uint32_t used;
    if (!Seed(o, w, t.prefix, t.length, covered, used)) return true;
    w.target = Prob.n;
    if (t.length == Prob.n) return w.emit(w);
    return Walk(o, w, covered, used, t.length);
}

// Walks the subtree below a prefix column by column: the whole shape, or a partial
// cover with squares left free; false when it was stopped.
bool WalkColumns(const Order<1>& o, const Task& t, Walker& w) {
    if (Prob.leftOver == 0) return WalkTask(o, t, w);
    Mask<1> covered;
    uint32_t used;
    if (!Seed(o, w, t.prefix, t.length, covered, used)) return true;
    w.target = Prob.n;
    int lastAnchor = -1;
    for (int i = 0; i < t.length; ++i) lastAnchor = std::max<int>(lastAnchor, Prob.rowIndex[Prob.placements[t.prefix[i]].anchor]);
    if (t.length == Prob.n) return w.emit(w);
    return WalkLeavingFree(o, w, covered.w[0], used, t.length, Prob.leftOver, lastAnchor, BoardCells);
}

// Walks a subtree whose coverings are collected: in the other order when subtrees
// are sorted back, else (a search over images) in scan order.
template <int K>
bool WalkCollected(const Order<K>& rows, const Order<1>& cols, const Task& t, Walker& w) {
    return Prob.sorted ? WalkColumns(cols, t, w) : WalkTask(rows, t, w);
}

// Walks a subtree on the main thread, its coverings collected in t.found (or handed
// to another emit), polling every so many placements; false when the walk stopped.
template <int K>
bool WalkHere(const Order<K>& rows, const Order<1>& cols, Task& t, PollProc poll = MainPoll,
              uint64_t pollEvery = PollInterval, EmitProc emit = CollectEmit) {
    Walker w{};
    GiveDeadEnds(w, rows, cols);
    w.nextPoll = 0;
    w.pollEvery = pollEvery;
    w.emit = emit;
    w.poll = poll;
    w.sink = &t.found;
    const bool whole = WalkCollected(rows, cols, t, w);
    Running.result.fast.nodes += w.nodes;
    return whole;
}

// Collects the coverings of every subtree on the main thread; false when the search
// was stopped.
template <int K>
bool CollectHere(const Order<K>& rows, const Order<1>& cols, bool (*each)(Task& t)) {
    for (Task& t : Tasks)
        if (!WalkHere(rows, cols, t) || !each(t)) return false;
    return true;
}

// ---- Threads ----

std::mutex Lock;
std::condition_variable Arrived;  // coverings, a finished or failed subtree, or a worker's end
std::condition_variable Space;    // room in a streamed subtree's buffer, or a stop
std::atomic<bool> Cancel;
std::atomic<size_t> NextTask;
std::atomic<uint64_t> WorkerNodes;
int LiveWorkers;  // workers that may still take a subtree; under Lock
thread_local bool OnWorker;  // true on the threads of the pool
std::atomic<bool> Paused;            // the main thread serves a key: the workers wait
std::condition_variable Resumed;     // the pause is over, or a stop
// Workers in the middle of a stretch of their walk, neither waiting for the pause to
// end nor for room to hand coverings over. A pause lasts from the moment this is 0,
// so that no worker's count moves while the main thread serves a key. A worker counts
// itself in before it looks at Paused, and the main thread sets Paused before it looks
// at the count, so that either the worker sees the pause or the main thread waits for
// it; a subtree thus begins and ends without the lock.
std::atomic<int> Walking;
std::condition_variable Parked;      // a worker stopped walking for now
// The subtree the main thread waits for, or NoTask: a worker that ends another one
// does not wake it.
constexpr size_t NoTask = ~size_t{0};
std::atomic<size_t> Awaited{NoTask};

// Waits on the condition, with Lock held, until done(), counted out of the walking
// workers meanwhile so that a pause can begin.
template <typename Done>
void WaitNotWalking(std::unique_lock<std::mutex>& hold, std::condition_variable& until, Done done) {
    Walking.fetch_sub(1);
    Parked.notify_all();
    until.wait(hold, done);
    Walking.fetch_add(1);
}
bool PauseOver() { return !Paused.load() || Cancel.load(); }

// Counts a worker in as walking, once the search is not paused.
void StartWalking() {
    Walking.fetch_add(1);
    if (!Paused.load()) return;
    std::unique_lock<std::mutex> hold(Lock);
    WaitNotWalking(hold, Resumed, PauseOver);
}

// Counts a worker out, waking a main thread that waits for the pause to begin.
void StopWalking() {
    if (Walking.fetch_sub(1) == 1 && Paused.load()) {
        std::lock_guard<std::mutex> hold(Lock);
        Parked.notify_all();
    }
}

// Wakes the main thread when it waits for the given subtree.
void TellDone(size_t index) {
    if (Awaited.load() != index) return;
    std::lock_guard<std::mutex> hold(Lock);
    Arrived.notify_one();
}

// Adds what a worker's walk has tried since the last time to the shared count.
void CountNodes(Walker& w) {
    WorkerNodes.fetch_add(w.nodes - w.counted, std::memory_order_relaxed);
    w.counted = w.nodes;
}

// A worker's test between two stretches of its walk: waits while the search is
// paused; false when it is cancelled.
bool WorkerGoing() {
    if (Paused.load(std::memory_order_relaxed)) {
        std::unique_lock<std::mutex> hold(Lock);
        WaitNotWalking(hold, Resumed, PauseOver);
    }
    return !Cancel.load(std::memory_order_relaxed);
}

// The threads that the address space limit leaves room for: each takes a stack, and
// at least half of what is left stays for the search's own tables and coverings.
// Under a limit the threads share one heap: the C library would reserve 64 MB of
// address space for each thread's own.
int ThreadsTheMemoryAllows(int wanted) {
    rlimit space{}, stack{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return wanted;
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
    const uint64_t stackBytes =
        getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY ? stack.rlim_cur : uint64_t{8} << 20;
    uint64_t pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const uint64_t used = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    if (used >= space.rlim_cur) return 0;
    const uint64_t perThread = stackBytes + (uint64_t{1} << 20);
    return static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(wanted), (space.rlim_cur - used) / 2 / perThread));
}

// The threads of the search besides the main thread, kept from one search to the
// next: starting a thread and ending it again costs about 0.1 ms, waking a parked one
// a few microseconds, and most searches are over within milliseconds. Each thread
// waits on a semaphore of its own, so that a job wakes only the threads it wants and
// they do not queue for one lock. The main thread alone hands out jobs, waits for
// them and ends the threads. A parked core can take a millisecond to wake: a thread
// that wakes after its job was closed goes back to sleep without it, so that closing
// a job waits only for the threads that run it.
struct PoolSeat {
    std::binary_semaphore go{0};  // a job, or the end
    bool pending = false;         // woken, and not yet awake; under the pool's lock
    uint64_t joined = 0;          // the last job it ran; under the pool's lock
};
struct ThreadPool {
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<PoolSeat>> seats;  // one per thread
    uint64_t job = 0;              // the current job's number; under lock
    std::function<void()> body;    // the current job; not changed while it runs
    // The job a thread that wakes now runs, 0 for none, and the threads wanted for it
    // (the first runs of threads): changed under lock, read without it by the threads
    // that wait awake.
    std::atomic<uint64_t> openJob{0};
    std::atomic<int> runs{0};
    int woken = 0;                 // of those, the first woken so far; under lock
    std::atomic<int> running{0};   // threads that run it now; changed under lock
    std::mutex lock;
    std::condition_variable idle;  // the job's last run is over
    std::atomic<bool> closing{false};  // changed under lock
    // Threads woken ahead of a job wait for it awake until primedUntil rather than
    // asleep, so that it starts at once; how many are woken so.
    Clock::time_point primedUntil;  // under lock
    int primeRuns = 0, primeWoken = 0;  // under lock
};
// Never destroyed: at the exit its threads are left parked on its semaphores.
ThreadPool& Pool = *new ThreadPool;

// Threads marked under the pool's lock to be woken, woken once the lock is released
// (declare it before the lock): a wake-up is a system call that may wait for a parked
// core, and the others would wait for the lock meanwhile.
struct Wakes {
    PoolSeat* seats[2];
    int count = 0;
    ~Wakes() {
        for (int i = 0; i < count; ++i) seats[i]->go.release();
    }
};

void WakeMore(Wakes& wakes);
void PrimeMore(Wakes& wakes);

// Has the thread join the current job if it is open, wants the thread and the thread
// has not run it yet. Under pool->lock.
bool Join(ThreadPool* pool, PoolSeat* seat, int index, Wakes& wakes) {
    const uint64_t job = pool->openJob;
    if (job == 0 || index >= pool->runs || seat->joined == job) return false;
    seat->joined = job;
    ++pool->running;
    WakeMore(wakes);
    return true;
}

// A thread of the pool: runs the job it is woken for, while it is open and wants it,
// once, until the pool closes. A thread still asleep when its job closed may wake in
// the next one, which counts it only among the threads it wants; one that woke by
// itself into a job is not woken for it again. Each thread that joins a job wakes the
// next ones wanted, so that the wake-ups, each a system call and for a parked core a
// long wait, spread out. A thread woken ahead of a job (PrimePool) waits for it awake
// and joins it without being woken again.
void PoolThread(ThreadPool* pool, PoolSeat* seat, int index) {
    OnWorker = true;
    for (;;) {
        seat->go.acquire();
        Clock::time_point until;
        bool joined;
        {
            Wakes wakes;
            std::lock_guard<std::mutex> hold(pool->lock);
            seat->pending = false;
            if (pool->closing) return;
            joined = Join(pool, seat, index, wakes);
            until = pool->primedUntil;
            if (!joined && until > Clock::now()) PrimeMore(wakes);
        }
        // Woken ahead of a job: wait for it awake, giving the core up to any other
        // thread that wants it, until the prime is over.
        while (!joined && Clock::now() < until) {
            if (pool->closing.load()) return;
            const uint64_t job = pool->openJob.load();
            if (job != 0 && job != seat->joined && index < pool->runs) {
                Wakes wakes;
                std::lock_guard<std::mutex> hold(pool->lock);
                if (pool->closing) return;
                joined = Join(pool, seat, index, wakes);
            } else {
                std::this_thread::yield();
            }
        }
        if (!joined) continue;
        pool->body();
        std::lock_guard<std::mutex> hold(pool->lock);
        if (--pool->running == 0) pool->idle.notify_all();
    }
}

void ClosePool();
void LeavePool();

// Makes the pool count threads strong where it has fewer, as far as the address
// space limit leaves room and the system gives threads (under a limit it may give
// fewer, or none: the main thread then searches alone).
void GrowPool(int count) {
    const int have = static_cast<int>(Pool.threads.size());
    if (count <= have) return;
    // The job's threads are done before the exit frees the tables they read, and the
    // threads end before a fork: the new process would have none of them, yet a pool
    // and a leak checker that count them.
    static const bool watching = (std::atexit(LeavePool), pthread_atfork(ClosePool, nullptr, nullptr), true);
    (void)watching;
    const int more = ThreadsTheMemoryAllows(count - have);
    for (int i = 0; i < more; ++i) {
        const int index = static_cast<int>(Pool.threads.size());
        {
            std::lock_guard<std::mutex> hold(Pool.lock);
            Pool.seats.push_back(std::make_unique<PoolSeat>());
        }
        try {
            Pool.threads.emplace_back(PoolThread, &Pool, Pool.seats.back().get(), index);
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> hold(Pool.lock);
            Pool.seats.pop_back();
            break;
        }
    }
}

// Marks thread i to be woken unless it is still to wake from before. Under Pool.lock.
void Mark(size_t i, Wakes& wakes) {
    PoolSeat& seat = *Pool.seats[i];
    if (seat.pending) return;
    seat.pending = true;
    wakes.seats[wakes.count++] = &seat;
}

// Wakes thread i at once, unless it is still to wake from before. Under Pool.lock.
void Release(size_t i) {
    Wakes wakes;
    Mark(i, wakes);
}

// Wakes the next two threads that the job wants, unless they have joined it already.
// Under Pool.lock.
void WakeMore(Wakes& wakes) {
    for (int k = 0; k < 2 && Pool.woken < Pool.runs; ++k) {
        const size_t i = static_cast<size_t>(Pool.woken++);
        if (Pool.seats[i]->joined != Pool.job) Mark(i, wakes);
    }
}

// Wakes the next two threads of a prime. Under Pool.lock.
void PrimeMore(Wakes& wakes) {
    for (int k = 0; k < 2 && Pool.primeWoken < Pool.primeRuns; ++k) Mark(static_cast<size_t>(Pool.primeWoken++), wakes);
}

// Waits awake, giving the core no rest, until done() or for limit at most; returns
// how long it waited. A core that sleeps may take a tenth of a millisecond or more to
// wake, which the end of a short search would wait for.
template <typename Done>
Clock::duration WaitAwake(Done done, Clock::duration limit) {
    const auto start = Clock::now();
    auto now = start;
    while (!done() && now - start < limit) {
        __builtin_ia32_pause();
        now = Clock::now();
    }
    return now - start;
}

// Wakes up to count of the threads the pool has ahead of a job that may come within
// the time given, so that they are awake when it does: a parked core takes up to a
// millisecond to wake. They wait for it awake, then go back to sleep.
constexpr auto PrimeTime = std::chrono::milliseconds(2);
constexpr int PrimeFrom = 8;  // pieces
// True when it woke any.
bool PrimePool(int count) {
    Wakes wakes;
    std::lock_guard<std::mutex> hold(Pool.lock);
    if (Pool.openJob != 0 || Pool.threads.empty()) return false;
    Pool.primedUntil = Clock::now() + PrimeTime;
    Pool.primeRuns = std::min(count, static_cast<int>(Pool.threads.size()));
    Pool.primeWoken = 0;
    PrimeMore(wakes);
    return true;
}

// Has up to count more threads run the current job and returns how many will.
int AddRuns(int count) {
    GrowPool(Pool.runs + count);
    const int runs = std::min(count, static_cast<int>(Pool.threads.size()) - Pool.runs);
    if (runs <= 0) return 0;
    Wakes wakes;
    std::lock_guard<std::mutex> hold(Pool.lock);
    Pool.runs += runs;
    WakeMore(wakes);
    return runs;
}

// Has up to count threads run body, a new job, and returns how many will.
int StartPool(int count, std::function<void()> body) {
    {
        std::lock_guard<std::mutex> hold(Pool.lock);
        Pool.body = std::move(body);
        ++Pool.job;
        Pool.runs = 0;
        Pool.woken = 0;
        Pool.openJob = Pool.job;
    }
    return AddRuns(count);
}

// The threads the pool has.
int PoolSize() { return static_cast<int>(Pool.threads.size()); }

// Waits until the pool's threads have run the current job; with cancel the search
// is told to stop first.
void JoinPool(bool cancel) {
    if (cancel) {
        Cancel = true;
        {
            std::lock_guard<std::mutex> hold(Lock);  // a worker waiting for space sees the stop
        }
        Space.notify_all();
        Resumed.notify_all();
    }
    std::unique_lock<std::mutex> hold(Pool.lock);
    Pool.openJob = 0;
    // The last runs are about to end: wait for them awake a while.
    hold.unlock();
    WaitAwake([] { return Pool.running.load() == 0; }, MainWait);
    hold.lock();
    Pool.idle.wait(hold, [] { return Pool.running == 0; });
    Pool.body = nullptr;
    Pool.runs = 0;
    Pool.woken = 0;
}

// Stops the current job and ends the pool's threads.
void ClosePool() {
    JoinPool(true);
    {
        std::lock_guard<std::mutex> hold(Pool.lock);
        Pool.closing = true;
        for (size_t i = 0; i < Pool.threads.size(); ++i) Release(i);
    }
    for (std::thread& t : Pool.threads) t.join();
    Pool.threads.clear();
    Pool.seats.clear();
    Pool.closing = false;
    Pool.primeRuns = Pool.primeWoken = 0;
}

// At the exit: stops the current job and waits for it, and leaves the parked threads
// to end with the process. Each would have to be woken and scheduled to end, which
// on a busy machine held the exit up.
void LeavePool() {
    JoinPool(true);
    std::lock_guard<std::mutex> hold(Pool.lock);
    for (std::thread& t : Pool.threads) t.detach();
    Pool.threads.clear();
}

// The subtree whose coverings the main thread is reporting.
std::atomic<size_t> ReportingTask;

// What a worker's walk writes to.
struct WorkerSink {
    Task* task;
    size_t index;  // the task's place in Tasks
    std::vector<uint16_t> batch;
};

// True when a worker hands its coverings over now: in small batches while the main
// thread reports its subtree, else (a subtree ahead of it) only when the buffer is
// full or the subtree is done, so that the workers ahead do not wait for the lock.
bool FlushDue(const WorkerSink& s, size_t batch) {
    return s.batch.size() >= StreamBound * Prob.n ||
           (s.batch.size() >= batch * Prob.n && ReportingTask.load(std::memory_order_relaxed) >= s.index);
}

// Hands a worker's batch of streamed coverings to the main thread; waits while the
// subtree's buffer is full.
bool Flush(WorkerSink& s) {
    std::unique_lock<std::mutex> hold(Lock);
    if (s.task->found.empty()) s.task->found.swap(s.batch);
    else s.task->found.insert(s.task->found.end(), s.batch.begin(), s.batch.end());
    s.batch.clear();
    if (Awaited.load() == s.index) Arrived.notify_one();
    WaitNotWalking(hold, Space, [&s] { return Cancel.load() || s.task->found.size() < StreamBound * Prob.n; });
    return !Cancel.load();
}

// Buffers a covering streamed by a worker, when the filter accepts it.
bool StreamEmit(Walker& w) {
    if (!Accepted(w.stack)) return true;
    auto& s = *static_cast<WorkerSink*>(w.sink);
    const size_t at = s.batch.size();
    s.batch.resize(at + static_cast<size_t>(w.target));
    std::copy(w.stack, w.stack + w.target, s.batch.begin() + static_cast<ptrdiff_t>(at));
    return !FlushDue(s, StreamBatch) || Flush(s);
}

// A worker's poll: hands over what it has and stops when the search is cancelled.
bool StreamPoll(Walker& w, int) {
    auto& s = *static_cast<WorkerSink*>(w.sink);
    CountNodes(w);
    if (FlushDue(s, 1) && !Flush(s)) return false;
    return WorkerGoing();
}

// Counts a covering that the filter accepts into its subtree's counts, in a count by
// the workers.
void TallyOne(Task& t, const uint16_t* ids) {
    ++t.counted;
    if (Running.problem->classJudge != nullptr) t.classes += InClassCount(ids) ? 1 : 0;
}
bool TallyEmit(Walker& w) {
    if (Accepted(w.stack)) TallyOne(*static_cast<Task*>(w.sink), w.stack);
    return true;
}
// Counts a subtree's coverings, collected and sorted back (the filter applied).
void Tally(Task& t, const std::vector<uint16_t>& found) {
    for (size_t c = 0; c < found.size(); c += static_cast<size_t>(Prob.n)) TallyOne(t, found.data() + c);
}

// A worker's poll in a sorted subtree.
bool WorkerPoll(Walker& w, int) {
    CountNodes(w);
    return WorkerGoing();
}

// A worker: takes subtrees in order and searches them until none is left. When an
// allocation fails, the subtree is marked failed (the main thread searches it again)
// and the worker ends.
template <int K>
void Worker(const Order<K>* rows, const Order<1>* cols) {
    // A worker stays counted as walking from one subtree to the next, and adds its
    // placements to the shared count in stretches: every subtree would otherwise cost
    // three more atomic changes of lines that all the workers write.
    uint64_t uncounted = 0;
    StartWalking();
    for (;;) {
        const size_t next = NextTask.fetch_add(1);
        if (next >= Tasks.size() || Cancel.load()) break;
        if (Paused.load(std::memory_order_relaxed)) {
            StopWalking();
            StartWalking();
        }
        Task& t = Tasks[next];
        Walker w{};
        try {
            GiveDeadEnds(w, *rows, *cols);
            w.nextPoll = PollInterval;
            if (Prob.sorted || Prob.images) {
                std::vector<uint16_t> found;
                w.emit = CollectEmit;
                w.poll = WorkerPoll;
                w.sink = &found;
                const bool whole = WalkCollected(*rows, *cols, t, w);
                if (whole) SortSubtree(found);
                if (CountByWorkers) Tally(t, found);
                else t.found.swap(found);
            } else if (CountByWorkers) {
                w.emit = TallyEmit;
                w.poll = WorkerPoll;
                w.sink = &t;
                WalkTask(*rows, t, w);
            } else {
                WorkerSink s{&t, next, {}};
                w.emit = StreamEmit;
                w.poll = StreamPoll;
                w.sink = &s;
                if (WalkTask(*rows, t, w) && !s.batch.empty()) Flush(s);
            }
            uncounted += w.nodes - w.counted;
            if (uncounted >= PollInterval) {
                WorkerNodes.fetch_add(uncounted, std::memory_order_relaxed);
                uncounted = 0;
            }
            // The coverings are in place (streamed ones under the lock) before the end is.
            SetDone(t);
            TellDone(next);
        } catch (const std::bad_alloc&) {
            uncounted += w.nodes - w.counted;
            std::lock_guard<std::mutex> hold(Lock);
            t.failed = true;
            Arrived.notify_one();
            break;
        }
    }
    WorkerNodes.fetch_add(uncounted, std::memory_order_relaxed);
    StopWalking();
    std::lock_guard<std::mutex> hold(Lock);
    --LiveWorkers;
    Arrived.notify_one();
}

// Searches a subtree on the main thread, before the hand-over, in place of a worker
// that could not, or where no worker has taken it: its coverings, less the first skip
// ones (already reported), replace what it holds. False when the poll stopped it.
template <int K>
bool SearchHere(const Order<K>& rows, const Order<1>& cols, Task& t, size_t skip, PollProc poll = MainPoll,
                uint64_t pollEvery = PollInterval) {
    std::vector<uint16_t>().swap(t.found);
    if (!WalkHere(rows, cols, t, poll, pollEvery)) return false;
    SortSubtree(t.found);
    t.found.erase(t.found.begin(), t.found.begin() + static_cast<ptrdiff_t>(std::min(skip * Prob.n, t.found.size())));
    SetDone(t);
    return true;
}

// Waits, MainWait at most, for the next news of subtree i: its end, that no worker
// will search it (its worker failed, or none is left), or with streamed, coverings.
// Under Lock. A subtree whose coverings are collected is read only once it is done.
// Once every subtree is taken, a collected one is waited for awake, up to MainWait
// in all per search: the last subtrees are what the search's end waits for.
bool Orphaned(Task& t) { return t.failed || (!IsDone(t) && LiveWorkers == 0); }
Clock::duration AwakeLeft;  // of the search's waits awake
void AwaitNews(std::unique_lock<std::mutex>& hold, size_t i, bool streamed) {
    Task& t = Tasks[i];
    Awaited.store(i);
    if (!streamed && !IsDone(t) && !Orphaned(t) && AwakeLeft > Clock::duration::zero() && NextTask.load() >= Tasks.size()) {
        hold.unlock();
        AwakeLeft -= WaitAwake([&t] { return IsDone(t); }, AwakeLeft);
        hold.lock();
    }
    if (!IsDone(t) && !Orphaned(t) && !(streamed && !t.found.empty())) Arrived.wait_for(hold, MainWait);
    Awaited.store(NoTask);
}

// How the search's workers grow. Waking a parked thread costs a few microseconds,
// starting one far more (its stack, its heap and its tables, with every new thread
// mapping memory at once), so a process whose pool has not yet the threads wakes
// what it has, at least RampFirst, and doubles them every Running.problem->handOver while
// subtrees are left: a short search does not pay for threads it would not use.
// Near the end no more are woken: a thread woken late keeps the end of the job
// waiting for it to be scheduled, to find nothing left. Nor are they when the
// subtrees left would take the workers there are, at the pace they have taken them
// since the hand-over, less than RampLeftTime times Running.problem->handOver.
constexpr int RampFirst = 4;
constexpr int RampLeft = 4;  // subtrees left for each thread woken
constexpr int RampLeftTime = 2;
struct WorkerRamp {
    int wanted;                 // workers the search may have
    Clock::time_point last;     // when they last grew
    Clock::time_point start;    // the hand-over
    size_t first;               // the first subtree handed over
} Ramp;

// Wakes more workers when the ramp says so. Main thread only.
void RampUp() {
    if (Pool.runs >= Ramp.wanted || NextTask.load() >= Tasks.size() || Clock::now() - Ramp.last < Running.problem->handOver) return;
    const int more = std::min(std::max(Pool.runs.load(), 1), Ramp.wanted - Pool.runs);
    const size_t next = NextTask.load(), left = Tasks.size() - next;
    if (left < static_cast<size_t>(RampLeft * more)) return;
    const auto now = Clock::now();
    if (next > Ramp.first &&
        (now - Ramp.start) * static_cast<Clock::rep>(left) / static_cast<Clock::rep>(next - Ramp.first) < RampLeftTime * Running.problem->handOver)
        return;
    {
        std::lock_guard<std::mutex> hold(Lock);
        LiveWorkers += more;
    }
    const int added = AddRuns(more);
    {
        std::lock_guard<std::mutex> hold(Lock);
        LiveWorkers -= more - added;
    }
    if (added < more) Ramp.wanted = Pool.runs;  // the system gives no more
    Ramp.last = Clock::now();
    Running.result.fast.threads = std::max(1, Pool.runs.load());
}

// Takes subtree i for the main thread when no worker has taken it yet: the threads
// woken for a search may take a millisecond to come, and the main thread would wait
// for them idle.
bool TakeHere(size_t i) {
    size_t expected = i;
    return NextTask.load() == i && NextTask.compare_exchange_strong(expected, i + 1);
}

// Searches a subtree on the main thread and reports its coverings; in scan order each
// as the walk finds it, else once the subtree is sorted back. False when the search
// must stop.
template <int K>
bool ReportHere(const Order<K>& rows, const Order<1>& cols, Task& t) {
    if (!Prob.sorted) return WalkHere(rows, cols, t, MainPoll, PollInterval, MainEmit);
    if (!SearchHere(rows, cols, t, 0)) return false;
    const bool going = ReportAll(t.found);
    std::vector<uint16_t>().swap(t.found);
    return going;
}

// Reports the subtrees' coverings in subtree order as the workers deliver them,
// searching those no worker could; false when the search was stopped.
template <int K>
bool ConsumeTasks(const Order<K>& rows, const Order<1>& cols, size_t first) {
    // Else each subtree's coverings come whole, sorted back, or in a count by the
    // workers only their number.
    const bool streamed = !Prob.sorted && !CountByWorkers;
    for (size_t i = first; i < Tasks.size(); ++i) {
        Task& t = Tasks[i];
        ReportingTask = i;
        if (TakeHere(i)) {
            if (!ReportHere(rows, cols, t)) return false;
            continue;
        }
        size_t reported = 0;
        for (;;) {
            RampUp();
            std::vector<uint16_t> batch;
            bool done, orphaned;
            {
                std::unique_lock<std::mutex> hold(Lock);
                AwaitNews(hold, i, streamed);
                orphaned = Orphaned(t);
                done = IsDone(t);
                if (!orphaned && (streamed || done)) batch.swap(t.found);
            }
            Space.notify_all();
            if (orphaned) {
                if (!SearchHere(rows, cols, t, reported)) return false;
                if (!ReportAll(t.found)) return false;
                break;
            }
            if (batch.empty() && !done) {
                if (!Check(t.prefix, t.length)) return false;
                continue;
            }
            if (!ReportAll(batch)) return false;
            reported += batch.size() / Prob.n;
            Running.result.fast.handed += batch.size() / Prob.n;
            if (done && CountByWorkers) {
                Running.result.count += t.counted;
                Running.result.classes += t.classes;
                break;
            }
            if (done) {
                std::lock_guard<std::mutex> hold(Lock);
                if (t.found.empty()) break;
            }
        }
        std::vector<uint16_t>().swap(t.found);
    }
    return true;
}

// Cuts the literal order into subtrees: the prefixes of the shortest depth that gives
// enough of them for the threads; false when the search was stopped meanwhile.
template <int K>
bool MakeTasks(const Order<K>& rows, int threads) {
    const int wanted = threads == 1 ? 1 : TasksPerThread[Prob.complete] * threads;
    for (int depth = 1;; ++depth) {
        Tasks.clear();
        if (!AddPrefixes(rows, nullptr, 0, depth, Running.result.fast.nodes)) return false;
        if (static_cast<int>(Tasks.size()) >= wanted || depth >= Prob.n || depth >= MaxTaskDepth[Prob.complete]) return true;
    }
}

// Waits until every subtree has been searched, by the workers or (where they could
// not, or had yet to come) here, polling meanwhile; false when the search was stopped.
template <int K>
bool AwaitTasks(const Order<K>& rows, const Order<1>& cols, size_t first) {
    for (size_t i = first; i < Tasks.size(); ++i) {
        Task& t = Tasks[i];
        if (TakeHere(i)) {
            if (!SearchHere(rows, cols, t, 0)) return false;
            AddRun(t.found);
            continue;
        }
        for (;;) {
            RampUp();
            bool orphaned;
            {
                std::unique_lock<std::mutex> hold(Lock);
                AwaitNews(hold, i, false);
                if (IsDone(t)) {
                    Running.result.fast.handed += t.found.size() / Prob.n;
                    if (CountByWorkers) {
                        Running.result.count += t.counted;
                        Running.result.classes += t.classes;
                    }
                    break;
                }
                orphaned = Orphaned(t);
            }
            if (orphaned) {
                if (!SearchHere(rows, cols, t, 0)) return false;
                break;
            }
            if (!Check(t.prefix, t.length)) return false;
        }
        AddRun(t.found);
    }
    return true;
}

// When the main thread hands the subtrees after the first done ones over: once
// Running.problem->handOver has passed since the first walk, or, with the threads awake (the
// pool was primed), from a fifth of it on while fewer than half of the subtrees are
// done: a search that is well on by then ends sooner alone, since a worker starts
// with cold caches and each subtree handed over costs its sort and hand-over.
// In a process whose pool has no threads yet, sharing costs more than waking them:
// each thread is started, with its stack and its heap, the shared table is faulted
// in, and the threads are ended at the exit. There the hand-over waits, from
// Running.problem->handOver on, until what is left, judged by the subtrees done so far, would
// take one thread at least ColdLeft times as long again.
constexpr int ColdLeft = 4;
bool PoolPrimed;
bool HandOverDue(size_t done) {
    const auto spent = Clock::now() - WalkStarted;
    if (spent >= Running.problem->handOver) {
        if (PoolSize() > 0 || done == 0) return true;
        const auto left = spent * static_cast<Clock::rep>(Tasks.size() - done) / static_cast<Clock::rep>(done);
        return left >= ColdLeft * Running.problem->handOver;
    }
    return PoolPrimed && spent >= Running.problem->handOver / 5 && done * 2 < Tasks.size();
}

// Hands the subtrees from first on to up to the given number of worker threads
// (fewer when the system gives fewer, and growing as RampUp says while the pool's
// threads are still to be started); the main thread goes on with its own.
bool WorkersStarted;
template <int K>
void StartWorkers(const Order<K>& rows, const Order<1>& cols, int threads, size_t first) {
    WorkersStarted = true;
    Cancel = false;
    NextTask = first;
    ReportingTask = first;
    WorkerNodes = 0;
    // From here the workers' walks share one dead-end table, made before any of them
    // needs it.
    ShareDeadEnds = true;
    Walker made{};
    GiveDeadEnds(made, rows, cols);
    const int wake = PoolSize() >= threads ? threads : std::min(threads, std::max(PoolSize(), RampFirst));
    LiveWorkers = wake;
    const int started = StartPool(wake, [r = &rows, c = &cols] { Worker<K>(r, c); });
    {
        std::lock_guard<std::mutex> hold(Lock);
        LiveWorkers -= wake - started;
    }
    Ramp = {started < wake ? started : threads, Clock::now(), Clock::now(), first};
    Running.result.fast.threads = std::max(1, started);
}

// The subtrees of a search over images: each searched placement of the chosen piece.
void MakeImageTasks() {
    Tasks.clear();
    for (size_t id = 0; id < Prob.placements.size(); ++id) {
        if (Prob.moves[id].empty()) continue;
        Walker w{};
        w.stack[0] = static_cast<uint16_t>(id);
        w.target = 1;
        PrefixEmit(w);
    }
}

// Cuts the subtrees of a search over images from first on, each a placement of the
// chosen piece, into those of its next placements as well, as many more as it takes
// to give the threads enough of them (ImageTaskExtra at most); false when the search
// was stopped meanwhile.
template <int K>
bool CutImageTasks(const Order<K>& o, int threads, size_t first) {
    const size_t wanted = static_cast<size_t>(ImageTasksPerThread * threads);
    std::vector<uint16_t> chosen;
    for (size_t i = first; i < Tasks.size(); ++i) chosen.push_back(Tasks[i].prefix[0]);
    for (int extra = 1; extra <= std::min(ImageTaskExtra, Prob.n - 2) && Tasks.size() - first < wanted; ++extra) {
        Tasks.resize(first);
        for (const uint16_t id : chosen)
            if (!AddPrefixes(o, &id, 1, 1 + extra, Running.result.fast.nodes)) return false;
    }
    Running.result.fast.tasks = static_cast<int>(Tasks.size());
    return true;
}

// The poll of the main thread's walk of a collected subtree before the hand-over: once
// the hand-over is due the workers start on the subtrees after it, and the main thread
// walks on, so that a large first subtree neither keeps the workers waiting nor is
// searched twice. Over images the main thread gives its subtree up instead: it is a
// whole placement of the chosen piece, a tenth of the search or so, and is cut up
// with the rest (what it walked of it is little against what a worker walks it in).
constexpr uint64_t FirstPollInterval = PollInterval / 16;
size_t DoneHere;  // subtrees the main thread has searched before the one it walks
bool GaveUp;      // over images: the main thread gave its subtree up at the hand-over
struct {
    const void* rows;
    const void* cols;
    int threads;
} HandOver;  // what StartWorkers needs, for FirstPoll
template <int K>
bool FirstPoll(Walker& w, int depth) {
    if (WorkersStarted) {
        RampUp();
    } else if (HandOverDue(DoneHere)) {
        if (Prob.images) {
            GaveUp = true;
            return false;
        }
        StartWorkers(*static_cast<const Order<K>*>(HandOver.rows), *static_cast<const Order<1>*>(HandOver.cols),
                     HandOver.threads, DoneHere + 1);
    }
    return MainPoll(w, depth);
}

// The main thread searches the subtrees in order itself, from next on, until the
// hand-over is due, reporting their coverings (report) or keeping them (over images);
// next is left at the first one not searched here (over images, the one given up).
// False when the search was stopped.
template <int K>
bool SearchFirstHere(const Order<K>& rows, const Order<1>& cols, bool report, size_t& next) {
    for (; next < Tasks.size() && !WorkersStarted && !HandOverDue(next); ++next) {
        DoneHere = next;
        Task& t = Tasks[next];
        if (report && !Prob.sorted) {
            if (!ReportHere(rows, cols, t)) return false;
            continue;
        }
        GaveUp = false;
        if (!SearchHere(rows, cols, t, 0, FirstPoll<K>, FirstPollInterval)) return GaveUp;
        if (!report) {
            AddRun(t.found);
            continue;
        }
        if (!ReportAll(t.found)) return false;
        std::vector<uint16_t>().swap(t.found);
    }
    return true;
}

// Searches the subtrees in order: a search whose walk is over before the hand-over is
// due wakes no thread; else the rest go to the workers while the main thread reports
// their coverings in order or, over images, collects them, searching those no worker
// has taken; then the workers are stopped and the job waited for. False when the
// search was stopped.
template <int K>
bool RunWorkers(const Order<K>& rows, const Order<1>& cols, int threads, bool report) {
    WorkersStarted = false;
    AwakeLeft = MainWait;
    HandOver = {&rows, &cols, threads};
    size_t first = 0;
    const bool going = SearchFirstHere(rows, cols, report, first);
    if (!WorkersStarted) {
        if (!going) return false;
        if (first == Tasks.size()) {
            Running.result.fast.threads = 1;
            return true;
        }
        if (Prob.images && !(Prob.sorted ? CutImageTasks(cols, threads, first) : CutImageTasks(rows, threads, first)))
            return false;
        StartWorkers(rows, cols, threads, first);
    }
    const bool whole = going && (report ? ConsumeTasks(rows, cols, first) : AwaitTasks(rows, cols, first));
    JoinPool(true);
    ShareDeadEnds = false;
    Running.result.fast.nodes += WorkerNodes.load();
    return whole;
}

// Takes a covering of a sample walk and forgets it.
bool CountEmit(Walker&) { return true; }

// A sample's walk in one direction stops once it has tried SampleCap times the
// placements (and SampleSlack more) of the same subtree walked the other way to the
// end: that direction has lost the sample by then. The losing walks were most of the
// choice's time, and on some shapes most of the search's (example 39: 46 of 79 ms).
// The two ways of a sample are separate jobs, which threads may walk at once.
constexpr uint64_t SampleCap = 4, SampleSlack = 256, SamplePollEvery = 256;
struct SampleLimit {
    const std::atomic<uint64_t>* other;  // the other way's placements + 1 once it is walked, else 0
    bool reached;
    PollProc poll;  // the poll of the thread that walks the sample
};
// A helper's poll during the samples, whose placements are not the search's.
bool HelperPoll(Walker&, int) { return WorkerGoing(); }
bool SamplePoll(Walker& w, int depth) {
    auto& limit = *static_cast<SampleLimit*>(w.sink);
    const uint64_t other = limit.other->load(std::memory_order_relaxed);
    if (other != 0 && w.nodes >= SampleCap * (other - 1) + SampleSlack) {
        limit.reached = true;
        return false;
    }
    return limit.poll(w, depth);
}

// Searches evenly spread subtrees of the literal order (its first SampleDepth
// placements) by rows and by columns and sets byColumns when columns took less time;
// false when the search was stopped meanwhile.
bool ChooseDirection(const Order<1>& rows, const Order<1>& cols, int threads, bool& byColumns) {
    Tasks.clear();
    uint64_t cutNodes = 0;  // not counted as the search's: the samples are walked again
    if (!AddPrefixes(rows, nullptr, 0, SampleDepth, cutNodes)) return false;
    // The samples, each searched both ways, on the threads when there are several.
    std::vector<size_t> picked;
    const size_t step = std::max<size_t>(1, Tasks.size() / Samples);
    for (size_t i = step / 2; i < Tasks.size(); i += step) picked.push_back(i);
    std::atomic<int64_t> spent[2] = {0, 0};
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    const size_t jobs = 2 * picked.size();
    std::vector<std::atomic<uint64_t>> walked(jobs);  // [job]: its placements + 1 once walked to the end
    auto sampleOne = [&](size_t job, bool onMain) {
        const int columns = static_cast<int>(job % 2);
        SampleLimit limit{&walked[job ^ 1], false, onMain ? MainPoll : HelperPoll};
        Walker sample{};
        sample.nextPoll = sample.pollEvery = SamplePollEvery;
        sample.emit = CountEmit;
        sample.poll = SamplePoll;
        sample.sink = &limit;
        const Task& t = Tasks[picked[job / 2]];
        const auto start = Clock::now();
        const bool whole = columns != 0 ? WalkColumns(cols, t, sample) : WalkTask(rows, t, sample);
        spent[columns] += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        if (whole) walked[job].store(sample.nodes + 1, std::memory_order_relaxed);
        else if (!limit.reached) stopped = true;
    };
    auto helper = [&] {
        for (size_t job; (job = next.fetch_add(1)) < jobs && !stopped.load();) sampleOne(job, false);
    };
    // The main thread samples alone at first; helpers join once Running.problem->handOver has passed.
    Cancel = false;
    // In a process whose threads are not started yet, RampFirst of them start, and
    // they double every Running.problem->handOver while samples are left: the samples are few,
    // and starting a thread costs the main thread.
    bool shared = threads == 1;
    int helpers = 0;
    Clock::time_point grown;
    for (size_t job; (job = next.fetch_add(1)) < jobs && !stopped.load();) {
        sampleOne(job, true);
        const auto now = Clock::now();
        if (!shared && now - WalkStarted >= Running.problem->handOver) {
            shared = true;
            helpers = StartPool(PoolSize() > 0 ? threads - 1 : std::min(threads - 1, RampFirst), helper);
            grown = now;
        } else if (shared && helpers > 0 && helpers < threads - 1 && now - grown >= Running.problem->handOver) {
            const int more = AddRuns(std::min(helpers, threads - 1 - helpers));
            helpers = more > 0 ? helpers + more : threads - 1;
            grown = now;
        }
    }
    JoinPool(stopped.load());
    Tasks.clear();
    if (stopped.load()) return false;
    if (spent[0] + spent[1] > 0) byColumns = spent[1] < spent[0];
    return true;
}

// Runs the search with masks of K words; false when it was stopped.
template <int K>
bool RunSearch(int threads) {
    static Order<K> rows;
    static Order<1> cols;
    if constexpr (K == 1) {
        // A complete cover without images goes by rows or by columns, whichever
        // searches a sample of its subtrees with fewer placements.
        if (Prob.complete && !Prob.images && Prob.n > SampleDepth) {
            BuildOrder(rows, Prob.rowIndex, Prob.boxWidth);
            BuildOrder(cols, Prob.colIndex, Prob.boxHeight);
            bool byColumns = Prob.sorted;
            WalkStarted = Clock::now();
            if (!ChooseDirection(rows, cols, threads, byColumns)) return false;
            Prob.sorted = byColumns;
        }
    }
    // A search over images by columns needs only the column order.
    const bool columnsOnly = Prob.images && Prob.sorted;
    const bool built = Prob.complete && !Prob.images && Prob.n > SampleDepth;
    if (!columnsOnly && !built) BuildOrder(rows, Prob.rowIndex, Prob.boxWidth);
    if (Prob.sorted && !built) BuildOrder(cols, Prob.colIndex, Prob.boxHeight);
    if (!built) WalkStarted = Clock::now();

    if (Prob.images) {
        MakeImageTasks();
        Running.result.fast.tasks = static_cast<int>(Tasks.size());
        const bool whole = threads == 1 ? CollectHere(rows, cols, +[](Task& t) {
            MakeImages(t.found);
            AddRun(t.found);
            return true;
        })
                                        : RunWorkers(rows, cols, threads, false);
        return whole && ReportRuns();
    }

    if (threads == 1 && !Prob.sorted) {
        Walker w{};
        GiveDeadEnds(w, rows, cols);
        w.target = Prob.n;
        w.nextPoll = 0;
        w.emit = MainEmit;
        w.poll = MainPoll;
        Mask<K> covered;
        uint32_t used;
        Seed(rows, w, nullptr, 0, covered, used);
        const bool whole = Walk(rows, w, covered, used, 0);
        Running.result.fast.nodes += w.nodes;
        return whole;
    }

    if (!MakeTasks(rows, threads)) return false;
    Running.result.fast.tasks = static_cast<int>(Tasks.size());


    if (threads == 1) {
        // Each subtree, sorted back, is reported before the next is searched.
        return CollectHere(rows, cols, +[](Task& t) {
            SortCoverings(t.found);
            const bool going = ReportAll(t.found);
            std::vector<uint16_t>().swap(t.found);
            return going;
        });
    }
    return RunWorkers(rows, cols, threads, true);
}

// The squares of a placement as one bit for each offset from the first of them in
// scan order (the anchor): 0 to 4 rows down, 4 columns left to 4 right. Two
// placements with the same anchor cover the same squares when their keys are equal.
inline uint64_t CellsKey(const uint16_t* cells, int anchor) {
    uint64_t key = 0;
    for (int i = 0; i < CellsPerPiece; ++i) {
        const int down = cells[i] / BoardCols - anchor / BoardCols, right = cells[i] % BoardCols - anchor % BoardCols;
        key |= uint64_t{1} << (down * 9 + right + 4);
    }
    return key;
}

// When every covering uses all allowed pieces and the shape has symmetries, sets the
// search up to look only at coverings whose chosen piece lies in the first of its
// placements' images: every other covering is the image of exactly one of those.
void SetUpImages(int minCol, int maxCol, int minRow, int maxRow) {
    int allowed = 0, chosen = -1;
    for (int piece = 0; piece < PieceCount; ++piece)
        if (((Running.problem->blocked >> piece) & 1) == 0) {
            ++allowed;
            if (chosen < 0 || piece == PieceIndexX) chosen = piece;
        }
    if (allowed != Prob.n) return;
    const int dx = maxCol - minCol, dy = maxRow - minRow;
    std::vector<int> shape;
    for (int pos = minRow * BoardCols; pos <= maxRow * BoardCols + maxCol; ++pos)
        if (Prob.rowIndex[pos] >= 0) shape.push_back(pos);
    // The maps are kept from one search to the next; only the shape's squares are
    // moved, the rest stay -1.
    std::vector<std::vector<int16_t>>& maps = Prob.maps;
    size_t made = 0;
    for (int g = 0; g < BoxMoves; ++g) {
        if (g >= BoxMoves / 2 && dx != dy) break;
        if (made == maps.size()) maps.emplace_back(BoardCells, -1);
        else std::fill(maps[made].begin(), maps[made].end(), -1);
        std::vector<int16_t>& map = maps[made];
        bool holds = true;
        for (size_t i = 0; i < shape.size() && holds; ++i) {
            const int pos = shape[i];
            int r2, c2;
            MoveInBox(g, dx, dy, pos / BoardCols - minRow, pos % BoardCols - minCol, r2, c2);
            const int image = (minRow + r2) * BoardCols + minCol + c2;
            holds = Prob.rowIndex[image] >= 0;
            map[pos] = static_cast<int16_t>(image);
        }
        if (holds) {
            ++made;
            // Moves 1 and 2 mirror the columns and the rows, move 4 turns rows into columns.
            if (g == (Prob.sorted ? 2 : 1)) Prob.mirrors[0] = static_cast<int>(made) - 1;
            if (g == 4 && !Prob.sorted) Prob.mirrors[1] = static_cast<int>(made) - 1;
        }
    }
    maps.resize(made);
    if (maps.size() < 2 || Prob.placements.empty()) return;

    // Every placement that fits is listed (in a complete cover each has its anchor
    // among the first squares - 4) and a symmetry of the shape moves it onto one that
    // fits: so once the first placement of each orientation has its image, found by
    // its squares, every placement has one.
    const size_t count = Prob.placements.size();
    // Anchors are numbered by their squares in scan order; the last placement has the
    // last anchor.
    const int squares = Prob.rowIndex[Prob.placements.back().anchor] + 1;
    Prob.byRun.assign(static_cast<size_t>(squares) * Orientations, NoImage);
    int32_t firstOf[Orientations];
    std::fill(firstOf, firstOf + Orientations, -1);
    for (size_t id = 0; id < count; ++id) {
        const Placement& p = Prob.placements[id];
        Prob.byRun[static_cast<size_t>(Prob.rowIndex[p.anchor]) * Orientations + OrientationOf(p)] = static_cast<uint16_t>(id);
        if (firstOf[OrientationOf(p)] < 0) firstOf[OrientationOf(p)] = static_cast<int32_t>(id);
    }
    // The placements of one orientation all have the same key.
    uint64_t keyOf[Orientations] = {};
    for (int o = 0; o < Orientations; ++o)
        if (firstOf[o] >= 0) keyOf[o] = CellsKey(Prob.placements[firstOf[o]].cells, Prob.placements[firstOf[o]].anchor);
    Prob.turned.assign(maps.size() * Orientations, {});
    for (size_t g = 0; g < maps.size(); ++g)
        for (int o = 0; o < Orientations; ++o) {
            if (firstOf[o] < 0) continue;
            const Placement& p = Prob.placements[firstOf[o]];
            uint16_t cells[CellsPerPiece];
            for (int i = 0; i < CellsPerPiece; ++i) cells[i] = static_cast<uint16_t>(maps[g][p.cells[i]]);
            const int anchor = *std::min_element(cells, cells + CellsPerPiece);
            const uint64_t key = CellsKey(cells, anchor);
            const int square = Prob.rowIndex[anchor];
            int image = -1;  // among the orientations of the same piece
            for (int run = PieceTable[p.piece].orientationStart; square < squares && OrientationTable[run] != 0; run += RunLength)
                if (keyOf[run / RunLength] == key) image = run / RunLength;
            if (image < 0 || Prob.byRun[static_cast<size_t>(square) * Orientations + image] == NoImage) return;  // an image the search does not list
            Prob.turned[g * Orientations + static_cast<size_t>(o)] = {image, anchor - maps[g][p.anchor]};
        }
    // after[m][g]: the symmetry that moves each square of the shape as mirror m and
    // then g do.
    std::vector<uint8_t> after[2];
    for (int m = 0; m < 2; ++m) {
        after[m].assign(maps.size(), 0);
        if (Prob.mirrors[m] < 0) continue;
        const std::vector<int16_t>& mirror = maps[static_cast<size_t>(Prob.mirrors[m])];
        for (size_t g = 0; g < maps.size(); ++g)
            for (size_t k = 0; k < maps.size(); ++k)
                if (std::all_of(shape.begin(), shape.end(), [&](int pos) { return maps[k][pos] == maps[g][mirror[pos]]; }))
                    after[m][g] = static_cast<uint8_t>(k);
    }
    Prob.imageOf.assign(maps.size(), std::vector<uint16_t>(count, NoImage));
    Prob.excluded.assign(count, 0);
    Prob.moves.assign(count, {});
    Prob.mirrored.assign(count, 0);
    for (size_t id = 0; id < count; ++id) {
        if (Prob.placements[id].piece != chosen) continue;
        bool first = true;
        for (size_t g = 0; g < maps.size(); ++g) first = first && ImageOf(g, static_cast<uint16_t>(id)) >= id;
        if (!first) {
            Prob.excluded[id] = 1;
            continue;
        }
        uint16_t seen[BoxMoves];
        size_t images = 0;
        for (size_t g = 0; g < maps.size(); ++g) {
            const uint16_t image = ImageOf(g, static_cast<uint16_t>(id));
            if (std::find(seen, seen + images, image) != seen + images) continue;
            seen[images++] = image;
            Prob.moves[id].push_back(static_cast<uint8_t>(g));
        }
        // When a mirror leaves the placement where it is, the walk keeps one of each
        // covering and its mirror image (MirrorOrder), and each symmetry that makes an
        // image of a covering kept also makes one of its mirror image.
        int m = 0;
        while (m < 2 && (Prob.mirrors[m] < 0 || ImageOf(static_cast<size_t>(Prob.mirrors[m]), static_cast<uint16_t>(id)) != id)) ++m;
        if (m == 2) continue;
        Prob.mirrored[id] = static_cast<uint8_t>(1 + m);
        const size_t distinct = Prob.moves[id].size();
        for (size_t k = 0; k < distinct; ++k) Prob.moves[id].push_back(after[m][Prob.moves[id][k]]);
    }
    Prob.images = true;
    // The filter cannot cut branches any more: an image of a rejected covering may be
    // accepted. It is applied to every covering made.
    Prob.filterA = Prob.filterB = -1;
}

// Builds the problem from the board, the piece table, the target count and the
// filter.
void BuildProblem() {
    const SearchProblem& problem = *Running.problem;
    Prob.n = problem.pieces;
    std::memcpy(Prob.bare, problem.board, sizeof Prob.bare);
    int squares = 0;
    int minCol = BoardCols, maxCol = -1, minRow = BoardRows, maxRow = -1;
    for (int pos = 0; pos < BoardCells + 2; ++pos) {
        Prob.rowIndex[pos] = Prob.colIndex[pos] = -1;
        if (pos < BoardCells && Prob.bare[pos] == Free) {
            Prob.rowIndex[pos] = static_cast<int16_t>(squares++);
            minCol = std::min(minCol, pos % BoardCols);
            maxCol = std::max(maxCol, pos % BoardCols);
            minRow = std::min(minRow, pos / BoardCols);
            maxRow = std::max(maxRow, pos / BoardCols);
        }
    }
    int16_t column = 0;
    for (int col = 0; col < BoardCols; ++col)
        for (int row = 0; row < BoardRows; ++row)
            if (Prob.rowIndex[row * BoardCols + col] >= 0) Prob.colIndex[row * BoardCols + col] = column++;
    Prob.complete = CellsPerPiece * Prob.n == squares;
    Prob.boxWidth = maxCol - minCol + 1;
    Prob.boxHeight = maxRow - minRow + 1;
    Prob.rectangle = squares == Prob.boxWidth * Prob.boxHeight;
    // Wide shapes are searched column by column: complete covers, and partial ones
    // with a few squares left over on a shape of at most 64 squares.
    Prob.leftOver = squares - CellsPerPiece * Prob.n;
    Prob.sorted = (Prob.complete || (Prob.leftOver <= MaxLeftOver && squares <= WordBits)) && maxCol - minCol > maxRow - minRow;

    // Only anchors that the literal search can reach: the k-th piece's anchor has at
    // most 5 (k - 1) squares before it.
    const int lastAnchor = CellsPerPiece * (Prob.n - 1);
    // The allowed orientations, each as the offsets of its cells from the anchor.
    struct Shape {
        PlacementLanes at0;  // its placement at anchor 0: piece, run, the offsets as cells
        uint16_t word;       // the stored word of its placement at anchor 0; the anchor adds to it
        int offset[CellsPerPiece];
        int last;  // the offset of its last square in scan order
    };
    Shape shapes[OrientationRunCount];
    int shapeCount = 0;
    for (int piece = 0; piece < PieceCount; ++piece) {
        if (((problem.blocked >> piece) & 1) != 0) continue;
        for (int run = PieceTable[piece].orientationStart; OrientationTable[run] != 0; run += RunLength) {
            Shape& shape = shapes[shapeCount++];
            shape = Shape{};
            shape.word = PlacementWord(piece, run, 0);
            for (int k = 1; k < CellsPerPiece; ++k) shape.offset[k] = shape.offset[k - 1] + OrientationTable[run + k - 1];
            shape.last = *std::max_element(shape.offset, shape.offset + CellsPerPiece);
            Placement at0{static_cast<uint8_t>(piece), static_cast<uint16_t>(run), 0, {}};
            for (int k = 0; k < CellsPerPiece; ++k) at0.cells[k] = static_cast<uint16_t>(shape.offset[k]);
            std::memcpy(&shape.at0, &at0, sizeof at0);
        }
    }
    // An orientation fits at an anchor when the board is free at each of its offsets
    // from it (positions past the board are not): with the board's free squares as a
    // bit set, the anchors where it fits are the set shifted back by each offset,
    // intersected. They are gathered by anchor, as a set of the orientations that
    // fit there, to be listed in order.
    static_assert(OrientationRunCount <= WordBits);
    constexpr int BoardWords = (BoardCells + WordBits - 1) / WordBits;
    uint64_t freeAt[BoardWords + 2] = {}, anchors[BoardWords] = {};
    for (int pos = 0; pos < BoardCells; ++pos)
        if (Prob.rowIndex[pos] >= 0) {
            freeAt[pos / WordBits] |= uint64_t{1} << (pos % WordBits);
            if (Prob.rowIndex[pos] <= lastAnchor) anchors[pos / WordBits] |= uint64_t{1} << (pos % WordBits);
        }
    auto freeFrom = [&](int word, int offset) {
        const int at = word + offset / WordBits, shift = offset % WordBits;
        return shift == 0 ? freeAt[at] : freeAt[at] >> shift | freeAt[at + 1] << (WordBits - shift);
    };
    uint64_t fitting[WordBits * MaxWords] = {};  // by anchor's square number: the shapes that fit there
    static_assert(CellsPerPiece * (PieceCount - 1) < WordBits * MaxWords);
    int firstWord = 0, endWord = BoardWords;  // the words that hold anchors
    while (firstWord < BoardWords && anchors[firstWord] == 0) ++firstWord;
    while (endWord > firstWord && anchors[endWord - 1] == 0) --endWord;
    size_t count = 0;
    for (int i = 0; i < shapeCount; ++i)
        for (int word = firstWord; word < endWord; ++word) {
            uint64_t at = anchors[word];
            for (int k = 1; k < CellsPerPiece; ++k) at &= freeFrom(word, shapes[i].offset[k]);
            count += static_cast<size_t>(std::popcount(at));
            for (; at != 0; at &= at - 1) fitting[Prob.rowIndex[word * WordBits + std::countr_zero(at)]] |= uint64_t{1} << i;
        }
    // The lists are sized first and each placement is put together in a vector register
    // and stored whole: one put together field by field in memory and then copied
    // waited for its fields' stores every time, and lists grown one by one kept their
    // ends in memory.
    Prob.placements.resize(count);
    Prob.word.resize(count);
    Prob.refs.resize(count);
    Placement* p = Prob.placements.data();
    uint16_t* words = Prob.word.data();
    uint8_t* refs = Prob.refs.data();
    // The lanes that the anchor moves (its own and the cells'), and the cells'.
    constexpr PlacementLanes Moved = {0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    constexpr PlacementLanes Cells = {0, 0, 0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    const auto any = [](PlacementLanes lanes) {
        using Halves = uint64_t __attribute__((vector_size(16)));
        const Halves h = reinterpret_cast<Halves>(lanes);
        return (h[0] | h[1]) != 0;
    };
    const uint16_t refA = problem.symmetryPair[0], refB = problem.symmetryPair[1];
    int highest = 0;
    for (int word = firstWord; word < endWord; ++word)
        for (uint64_t at = anchors[word]; at != 0; at &= at - 1) {
            const int anchor = word * WordBits + std::countr_zero(at);
            const PlacementLanes move = (PlacementLanes{} + static_cast<uint16_t>(anchor)) & Moved;
            for (uint64_t fits = fitting[Prob.rowIndex[anchor]]; fits != 0; fits &= fits - 1, ++p) {
                const Shape& shape = shapes[std::countr_zero(fits)];
                const PlacementLanes made = shape.at0 + move;
                std::memcpy(p, &made, sizeof made);
                *words++ = static_cast<uint16_t>(shape.word + anchor);
                *refs++ = static_cast<uint8_t>((any((made == refA) & Cells) ? MarkA : 0) | (any((made == refB) & Cells) ? MarkB : 0));
                highest = std::max<int>(highest, Prob.rowIndex[anchor + shape.last]);
            }
        }
    Prob.words = highest / WordBits + 1;

    Prob.filterOn = problem.filter && problem.symmetryCount != 0;
    auto code = [](int piece, int pos) { return piece < PieceCount ? static_cast<uint8_t>(PieceTable[piece].letter) : Prob.bare[pos]; };
    if (Prob.filterOn)
        for (int a = 0; a <= PieceCount; ++a)
            for (int b = 0; b <= PieceCount; ++b)
                Prob.accept[a][b] = CodesInFilterOrder(code(a, problem.symmetryPair[0]), code(b, problem.symmetryPair[1]));

    Prob.filterA = Prob.filterB = -1;
    if (problem.filter && problem.symmetryCount == 2 && problem.symmetryPair[0] < BoardCells &&
        problem.symmetryPair[1] < BoardCells && Prob.rowIndex[problem.symmetryPair[0]] >= 0 &&
        Prob.rowIndex[problem.symmetryPair[1]] >= 0) {
        Prob.filterA = problem.symmetryPair[0];
        Prob.filterB = problem.symmetryPair[1];
    }
    Prob.images = false;
    Prob.mirrors[0] = Prob.mirrors[1] = -1;
    if (Prob.complete) SetUpImages(minCol, maxCol, minRow, maxRow);
}

}  // namespace

void StopSearchWorkers() { ClosePool(); }

uint64_t SearchWorkerNodes() { return WorkerNodes.load(); }

void PauseSearchWorkers(bool pause) {
    {
        std::unique_lock<std::mutex> hold(Lock);
        Paused = pause;
        if (pause) Parked.wait(hold, [] { return Walking.load() == 0; });
    }
    if (!pause) Resumed.notify_all();
}

void LeaveIfSearchWorker() {
    if (OnWorker) throw std::bad_alloc();
}

bool FastSearch(SearchView& end) {
    if (++SearchNumber == 0) ++SearchNumber;  // 0 marks an empty entry
    static Position endAt;
    endAt = Position{Shown, 0};
    ShownCount = 0;
    end = SearchView{&endAt, 0, PaintPosition};
    // The first progress poll comes before anything else, as in the literal search,
    // so that a key waiting at the start is read before the first covering.
    std::memcpy(Prob.bare, Running.problem->board, sizeof Prob.bare);
    if (!Check(Shown, 0)) return false;
    const int wanted = Running.problem->threads;
    const int threads = wanted > 0 ? wanted : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // A search of this many pieces may well outlast the hand-over: the threads kept
    // from an earlier search wake while the tables are built.
    PoolPrimed = threads > 1 && Running.problem->pieces >= PrimeFrom && PrimePool(threads - 1);
    CountByWorkers = Running.problem->countOnly && Running.sink->covering == nullptr;
    BuildProblem();
    Running.result.fast.sorted = Prob.sorted;
    Running.result.fast.images = Prob.images;
    Running.result.fast.words = Prob.words;
    Running.result.fast.threads = threads;
    ShownCount = 0;
    bool whole = false;
    switch (Prob.words) {
    case 1:
        whole = RunSearch<1>(threads);
        break;
    case 2:
        whole = RunSearch<2>(threads);
        break;
    default:
        whole = RunSearch<MaxWords>(threads);
        break;
    }
    Tasks.clear();
    std::vector<std::vector<uint16_t>>().swap(Runs);
    // Stopped: the view shows the placements last shown, whose pieces stay on the board.
    endAt.count = whole ? 0 : ShownCount;
    end.placed = endAt.count;
    return whole;
}
