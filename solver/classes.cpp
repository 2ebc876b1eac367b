// Classes of coverings under the symmetries of the shape. Every placement of a piece
// on the shape has a slot number that follows the literal order (anchor, then piece,
// then orientation), and under each symmetry an image slot. A covering, as its slots
// in ascending order, is the first of its class exactly when none of its images that
// the search would report sorts before it; that decides each covering alone, so a
// count of classes keeps nothing but the count, however many coverings pass.
#include "solver/classes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "model/board.h"
#include "model/pieces.h"
#include "solver/boxmoves.h"

namespace {

constexpr int OrientationSlots = 8;  // the most orientations of one piece
constexpr int CellsPerPiece = 5;
constexpr int SlotsPerAnchor = PieceCount * OrientationSlots;
constexpr int Slots = BoardCells * SlotsPerAnchor;
constexpr uint16_t NoSlot = UINT16_MAX;
static_assert(Slots < NoSlot, "slots are 16-bit");
// A placement word is anchor + 512 * piece index + 8192 * orientation number.
constexpr int WordAnchors = 512, WordPieces = 16, WordOrientation = WordAnchors * WordPieces;

struct ClassTables {
    int moves;  // symmetries of the shape, the identity first
    // Each symmetry as a map of board positions (positions outside the shape stay).
    std::array<std::array<int16_t, BoardCells>, BoxMoves> image;
    std::array<std::array<int16_t, BoardCells>, BoxMoves> preimage;
    // By slot of a placement on the shape (as Dense numbers it): the slot of its image.
    std::array<std::vector<uint16_t>, BoxMoves> slotImage;
    std::vector<int16_t> squares;                        // the shape's squares in scan order
    int16_t squareIndex[BoardCells];                     // a square's place in squares
    bool partial;                                        // coverings leave squares free
    // By slot of a placement on the shape (as Dense numbers it), on a shape of at most
    // MaskedSquares squares: its squares as bits by their place in squares, in
    // maskWords words; empty on a larger shape, whose coverings are painted instead.
    std::vector<uint64_t> slotMask;
    int maskWords;
    // With the bits: by Dense number, the Dense number of its image under each
    // symmetry. Dense numbers keep the literal order, so a covering is judged in them
    // alone.
    std::array<std::vector<uint16_t>, BoxMoves> denseImage;
    // The bits are made once a search has judged MaskAfter coverings by painting them
    // (a few cost less than making them), by the thread that judged the last of those;
    // the others go on painting until they are made.
    std::atomic<uint64_t> painted;
    std::atomic<bool> masked;
    std::mutex making;
    uint8_t codes[BoardCells];  // the bare shape
    SearchProblem problem;      // its filter decides which images the search reports
    unsigned prepared;          // how many times the tables were prepared
};
ClassTables Classes;

// The bare shape of the thread that judges a covering, which it paints the covering
// on while it judges it: the search's threads judge coverings at once.
struct Canvas {
    uint8_t codes[BoardCells];
    unsigned prepared = 0;  // the preparation it was copied from
};
thread_local Canvas OwnCanvas;

// The calling thread's canvas, the bare shape of the tables as last prepared.
uint8_t* CanvasCodes() {
    Canvas& c = OwnCanvas;
    if (c.prepared != Classes.prepared) {
        std::copy(Classes.codes, Classes.codes + BoardCells, c.codes);
        c.prepared = Classes.prepared;
    }
    return c.codes;
}

// The slot of a placement: its number in the literal order.
int SlotOf(int anchor, int piece, int orientation) { return (anchor * PieceCount + piece) * OrientationSlots + orientation; }

// A slot whose anchor is a square of the shape, numbered among those only: the
// tables of images stay a few pages, which a new process faults in.
size_t Dense(int slot) {
    return static_cast<size_t>(Classes.squareIndex[slot / SlotsPerAnchor]) * SlotsPerAnchor + static_cast<size_t>(slot % SlotsPerAnchor);
}

// The board positions of a placement's cells, the anchor first.
void CellsOf(int anchor, int piece, int orientation, int* cells) {
    const int run = PieceOrientationStart[piece] + RunLength * orientation;
    cells[0] = anchor;
    for (int k = 1; k < CellsPerPiece; ++k) cells[k] = cells[k - 1] + OrientationTable[static_cast<size_t>(run + k - 1)];
}

// The offsets of a set of five cells from the first of them in scan order, sorted.
std::array<int, CellsPerPiece> Offsets(const int* cells) {
    std::array<int, CellsPerPiece> offsets;
    const int first = *std::min_element(cells, cells + CellsPerPiece);
    for (int k = 0; k < CellsPerPiece; ++k) offsets[static_cast<size_t>(k)] = cells[k] - first;
    std::sort(offsets.begin(), offsets.end());
    return offsets;
}

// Whether a board position is a square of the shape.
bool OnShape(int pos) { return pos >= 0 && pos < BoardCells && IsSquare(Classes.codes[pos]); }  // the bare shape

// The symmetries of the shape's box that map the shape onto itself.
void FindMoves() {
    int minRow = BoardRows, maxRow = -1, minCol = BoardCols, maxCol = -1;
    for (int pos : Classes.squares) {
        minRow = std::min(minRow, pos / BoardCols);
        maxRow = std::max(maxRow, pos / BoardCols);
        minCol = std::min(minCol, pos % BoardCols);
        maxCol = std::max(maxCol, pos % BoardCols);
    }
    const int dx = maxCol - minCol, dy = maxRow - minRow;
    Classes.moves = 0;
    for (int g = 0; g < BoxMoves; ++g) {
        if (g >= BoxMoves / 2 && dx != dy) break;
        auto& image = Classes.image[static_cast<size_t>(Classes.moves)];
        auto& preimage = Classes.preimage[static_cast<size_t>(Classes.moves)];
        for (size_t pos = 0; pos < BoardCells; ++pos) image[pos] = preimage[pos] = static_cast<int16_t>(pos);
        bool holds = true;
        for (int pos : Classes.squares) {
            int r2 = 0, c2 = 0;
            MoveInBox(g, dx, dy, pos / BoardCols - minRow, pos % BoardCols - minCol, r2, c2);
            const int to = (minRow + r2) * BoardCols + minCol + c2;
            if (!OnShape(to)) {
                holds = false;
                break;
            }
            image[static_cast<size_t>(pos)] = static_cast<int16_t>(to);
            preimage[static_cast<size_t>(to)] = static_cast<int16_t>(pos);
        }
        if (holds) ++Classes.moves;
    }
}

// The image slot of every placement on the shape under every symmetry.
void FindSlotImages() {
    // The sorted offsets of every orientation, to recognise the orientation of an image.
    std::array<std::array<std::array<int, CellsPerPiece>, OrientationSlots>, PieceCount> shapes{};
    for (int piece = 0; piece < PieceCount; ++piece)
        for (int o = 0; o < PieceOrientationCount[piece]; ++o) {
            int cells[CellsPerPiece];
            CellsOf(0, piece, o, cells);
            shapes[static_cast<size_t>(piece)][static_cast<size_t>(o)] = Offsets(cells);
        }
    for (int g = 0; g < Classes.moves; ++g) {
        std::vector<uint16_t>& slots = Classes.slotImage[static_cast<size_t>(g)];
        slots.assign(Classes.squares.size() * SlotsPerAnchor, NoSlot);
        // A turn or mirror takes an orientation to the same one wherever it lies: it is
        // found once, at the first placement of it that fits.
        std::array<std::array<int, OrientationSlots>, PieceCount> turned;
        for (auto& ofPiece : turned) ofPiece.fill(-1);
        for (int anchor : Classes.squares)
            for (int piece = 0; piece < PieceCount; ++piece)
                for (int o = 0; o < PieceOrientationCount[piece]; ++o) {
                    int cells[CellsPerPiece];
                    CellsOf(anchor, piece, o, cells);
                    if (!std::all_of(cells, cells + CellsPerPiece, OnShape)) continue;
                    const auto& image = Classes.image[static_cast<size_t>(g)];
                    int moved[CellsPerPiece];
                    for (int k = 0; k < CellsPerPiece; ++k) moved[k] = image[static_cast<size_t>(cells[k])];
                    int& found = turned[static_cast<size_t>(piece)][static_cast<size_t>(o)];
                    if (found < 0) {
                        const auto offsets = Offsets(moved);
                        const auto& ofPiece = shapes[static_cast<size_t>(piece)];
                        const auto last = ofPiece.begin() + PieceOrientationCount[piece];
                        found = static_cast<int>(std::find(ofPiece.begin(), last, offsets) - ofPiece.begin());
                    }
                    slots[Dense(SlotOf(anchor, piece, o))] =
                        static_cast<uint16_t>(SlotOf(*std::min_element(moved, moved + CellsPerPiece), piece, found));
                }
    }
}

// The squares of every placement on a shape of up to MaskedSquares squares, as bits:
// a covering is then judged from its placements alone, without painting it.
constexpr size_t MaskedSquares = 256;
constexpr int MaskBits = 64;
constexpr uint64_t MaskAfter = 4096;
void FindSlotMasks() {
    const int words = static_cast<int>((Classes.squares.size() + MaskBits - 1) / MaskBits);
    Classes.maskWords = words;
    Classes.slotMask.assign(Classes.squares.size() * SlotsPerAnchor * static_cast<size_t>(words), 0);
    for (int anchor : Classes.squares)
        for (int piece = 0; piece < PieceCount; ++piece)
            for (int o = 0; o < PieceOrientationCount[piece]; ++o) {
                int cells[CellsPerPiece];
                CellsOf(anchor, piece, o, cells);
                if (!std::all_of(cells, cells + CellsPerPiece, OnShape)) continue;
                uint64_t* mask = &Classes.slotMask[Dense(SlotOf(anchor, piece, o)) * static_cast<size_t>(words)];
                for (int cell : cells) {
                    const int bit = Classes.squareIndex[cell];
                    mask[bit / MaskBits] |= uint64_t{1} << (bit % MaskBits);
                }
            }
    for (int g = 0; g < Classes.moves; ++g) {
        const std::vector<uint16_t>& slots = Classes.slotImage[static_cast<size_t>(g)];
        std::vector<uint16_t>& dense = Classes.denseImage[static_cast<size_t>(g)];
        dense.assign(slots.size(), NoSlot);
        for (size_t d = 0; d < slots.size(); ++d)
            if (slots[d] != NoSlot) dense[d] = static_cast<uint16_t>(Dense(slots[d]));
    }
}

// The squares of a placement, by its Dense number, as bits.
const uint64_t* MaskOf(int dense) { return &Classes.slotMask[static_cast<size_t>(dense) * static_cast<size_t>(Classes.maskWords)]; }

// The code on a board position with the covering of the given Dense numbers on the
// shape: its piece's letter, or the bare shape's.
uint8_t CodeAt(const uint16_t* own, int n, int pos) {
    if (!OnShape(pos)) return Classes.codes[pos];
    const int bit = Classes.squareIndex[pos];
    for (int i = 0; i < n; ++i)
        if ((MaskOf(own[i])[bit / MaskBits] >> (bit % MaskBits) & 1) != 0)
            return static_cast<uint8_t>(PieceTable[own[i] / OrientationSlots % PieceCount].letter);
    return Classes.codes[pos];
}

// True when the covering of the given Dense numbers covers the shape's squares before
// the given number of them.
bool CoversBefore(const uint16_t* slots, int n, int before) {
    for (int w = 0; w * MaskBits < before; ++w) {
        uint64_t covered = 0;
        for (int i = 0; i < n; ++i) covered |= MaskOf(slots[i])[w];
        const int bits = std::min(MaskBits, before - w * MaskBits);
        const uint64_t wanted = bits == MaskBits ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
        if ((covered & wanted) != wanted) return false;
    }
    return true;
}

// Puts a covering's slots into ascending order (a dozen at most: insertion).
void SortSlots(uint16_t* slots, int n) {
    for (int i = 1; i < n; ++i) {
        const uint16_t v = slots[i];
        int j = i;
        for (; j > 0 && slots[j - 1] > v; --j) slots[j] = slots[j - 1];
        slots[j] = v;
    }
}

// True when the slots, taken in ascending order, come before the sorted slots of
// own in the literal order. Only as many of the smallest are picked out as it takes
// to decide, which is mostly one or two.
bool SortsBefore(uint16_t* slots, const uint16_t* own, int n) {
    for (int i = 0; i < n; ++i) {
        int least = i;
        for (int j = i + 1; j < n; ++j)
            if (slots[j] < slots[least]) least = j;
        std::swap(slots[i], slots[least]);
        if (slots[i] != own[i]) return slots[i] < own[i];
    }
    return false;
}

}  // namespace

// The symmetries of the problem's shape and the images of its placements.
void PrepareClasses(const SearchProblem& problem) {
    Classes.problem = problem;
    Classes.squares.clear();
    for (int pos = 0; pos < BoardCells; ++pos) {
        Classes.codes[pos] = IsSquare(problem.board[pos]) ? Free : Outside;
        Classes.squareIndex[pos] = static_cast<int16_t>(Classes.squares.size());
        if (IsSquare(problem.board[pos])) Classes.squares.push_back(static_cast<int16_t>(pos));
    }
    Classes.partial = static_cast<int>(Classes.squares.size()) > CellsPerPiece * problem.pieces;
    FindMoves();
    FindSlotImages();
    Classes.slotMask.clear();
    Classes.painted = 0;
    Classes.masked = false;
    ++Classes.prepared;
}

// The number of symmetries of the prepared shape.
int ShapeSymmetryCount() { return Classes.moves; }

namespace {

// FirstOfClass from the placements' squares as bits: no board is painted, and the
// squares left free are looked at only for an image that comes first.
bool FirstByMasks(const uint16_t* words, int n) {
    uint16_t own[PieceCount];
    for (int i = 0; i < n; ++i) {
        const int anchor = words[i] % WordAnchors, piece = words[i] / WordAnchors % WordPieces;
        own[i] = static_cast<uint16_t>(Dense(SlotOf(anchor, piece, words[i] / WordOrientation)));
    }
    SortSlots(own, n);
    for (int g = 1; g < Classes.moves; ++g) {
        const uint16_t* image = Classes.denseImage[static_cast<size_t>(g)].data();
        uint16_t moved[PieceCount];
        for (int i = 0; i < n; ++i) moved[i] = image[own[i]];
        if (!SortsBefore(moved, own, n)) continue;
        // An earlier image; the search reports it when no square it leaves free comes
        // before its last anchor...
        if (Classes.partial && !CoversBefore(moved, n, *std::max_element(moved, moved + n) / SlotsPerAnchor)) continue;
        // ...and the filter accepts it: its reference squares hold what their preimages hold here.
        const auto& preimage = Classes.preimage[static_cast<size_t>(g)];
        const SearchProblem& problem = Classes.problem;
        if (FilterAcceptsCodes(problem, CodeAt(own, n, preimage[problem.symmetryPair[0]]), CodeAt(own, n, preimage[problem.symmetryPair[1]])))
            return false;
    }
    return true;
}

}  // namespace

// Whether no reported image of the covering comes before it in the literal order.
bool FirstOfClass(const uint16_t* words, int n) {
    if (Classes.masked.load(std::memory_order_acquire)) return FirstByMasks(words, n);
    if (Classes.squares.size() <= MaskedSquares && Classes.painted.fetch_add(1, std::memory_order_relaxed) == MaskAfter) {
        std::lock_guard<std::mutex> hold(Classes.making);
        FindSlotMasks();
        Classes.masked.store(true, std::memory_order_release);
        return FirstByMasks(words, n);
    }
    uint8_t* codes = CanvasCodes();
    uint16_t own[PieceCount];
    for (int i = 0; i < n; ++i) {
        const int anchor = words[i] % WordAnchors, piece = words[i] / WordAnchors % WordPieces;
        const int orientation = words[i] / WordOrientation;
        own[i] = static_cast<uint16_t>(SlotOf(anchor, piece, orientation));
        int cells[CellsPerPiece];
        CellsOf(anchor, piece, orientation, cells);
        for (int cell : cells) codes[cell] = static_cast<uint8_t>(PieceTable[piece].letter);
    }
    SortSlots(own, n);
    int16_t left[BoardCells];  // the squares the covering leaves free
    int leftCount = 0;
    if (Classes.partial)
        for (int pos : Classes.squares)
            if (codes[pos] == Free) left[leftCount++] = static_cast<int16_t>(pos);

    bool first = true;
    for (int g = 1; g < Classes.moves && first; ++g) {
        const auto& slotImage = Classes.slotImage[static_cast<size_t>(g)];
        uint16_t moved[PieceCount];
        for (int i = 0; i < n; ++i) moved[i] = slotImage[Dense(own[i])];
        if (!SortsBefore(moved, own, n)) continue;
        // An earlier image; the search reports it when its free squares follow its last anchor...
        const auto& image = Classes.image[static_cast<size_t>(g)];
        const int lastAnchor = *std::max_element(moved, moved + n) / SlotsPerAnchor;
        if (std::any_of(left, left + leftCount, [&](int16_t pos) { return image[static_cast<size_t>(pos)] < lastAnchor; }))
            continue;
        // ...and the filter accepts it: its reference squares hold what their preimages hold here.
        const auto& preimage = Classes.preimage[static_cast<size_t>(g)];
        const SearchProblem& problem = Classes.problem;
        first = !FilterAcceptsCodes(problem, codes[preimage[problem.symmetryPair[0]]], codes[preimage[problem.symmetryPair[1]]]);
    }

    for (int i = 0; i < n; ++i) {
        int cells[CellsPerPiece];
        CellsOf(own[i] / SlotsPerAnchor, own[i] / OrientationSlots % PieceCount, own[i] % OrientationSlots, cells);
        for (int cell : cells) codes[cell] = Free;
    }
    return first;
}
