// The set-up of the fast search's problem: the placements, the square numberings, the
// filter, and for a shape with symmetries the images.
#include "solver/fast/problem.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "solver/run.h"
#include "solver/store.h"
#include "solver/boxmoves.h"
#include "solver/engine.h"

namespace fast {

namespace {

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
    if (allowed != Prepared.n) return;
    const int dx = maxCol - minCol, dy = maxRow - minRow;
    std::vector<int> shape;
    for (int pos = minRow * BoardCols; pos <= maxRow * BoardCols + maxCol; ++pos)
        if (Prepared.rowIndex[pos] >= 0) shape.push_back(pos);
    // The maps are kept from one search to the next; only the shape's squares are
    // moved, the rest stay -1.
    std::vector<std::vector<int16_t>>& maps = Prepared.maps;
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
            holds = Prepared.rowIndex[image] >= 0;
            map[pos] = static_cast<int16_t>(image);
        }
        if (holds) {
            ++made;
            // Moves 1 and 2 mirror the columns and the rows, move 4 turns rows into columns.
            if (g == (Prepared.sorted ? 2 : 1)) Prepared.mirrors[0] = static_cast<int>(made) - 1;
            if (g == 4 && !Prepared.sorted) Prepared.mirrors[1] = static_cast<int>(made) - 1;
        }
    }
    maps.resize(made);
    if (maps.size() < 2 || Prepared.placements.empty()) return;

    // Every placement that fits is listed (in a complete cover each has its anchor
    // among the first squares - 4) and a symmetry of the shape moves it onto one that
    // fits: so once the first placement of each orientation has its image, found by
    // its squares, every placement has one.
    const size_t count = Prepared.placements.size();
    // Anchors are numbered by their squares in scan order; the last placement has the
    // last anchor.
    const int squares = Prepared.rowIndex[Prepared.placements.back().anchor] + 1;
    Prepared.byRun.assign(static_cast<size_t>(squares) * Orientations, NoImage);
    int32_t firstOf[Orientations];
    std::fill(firstOf, firstOf + Orientations, -1);
    for (size_t id = 0; id < count; ++id) {
        const Placement& p = Prepared.placements[id];
        Prepared.byRun[static_cast<size_t>(Prepared.rowIndex[p.anchor]) * Orientations + OrientationOf(p)] = static_cast<uint16_t>(id);
        if (firstOf[OrientationOf(p)] < 0) firstOf[OrientationOf(p)] = static_cast<int32_t>(id);
    }
    // The placements of one orientation all have the same key.
    uint64_t keyOf[Orientations] = {};
    for (int o = 0; o < Orientations; ++o)
        if (firstOf[o] >= 0) keyOf[o] = CellsKey(Prepared.placements[firstOf[o]].cells, Prepared.placements[firstOf[o]].anchor);
    Prepared.turned.assign(maps.size() * Orientations, {});
    for (size_t g = 0; g < maps.size(); ++g)
        for (int o = 0; o < Orientations; ++o) {
            if (firstOf[o] < 0) continue;
            const Placement& p = Prepared.placements[firstOf[o]];
            uint16_t cells[CellsPerPiece];
            for (int i = 0; i < CellsPerPiece; ++i) cells[i] = static_cast<uint16_t>(maps[g][p.cells[i]]);
            const int anchor = *std::min_element(cells, cells + CellsPerPiece);
            const uint64_t key = CellsKey(cells, anchor);
            const int square = Prepared.rowIndex[anchor];
            int image = -1;  // among the orientations of the same piece
            for (int run = PieceTable[p.piece].orientationStart; square < squares && OrientationTable[run] != 0; run += RunLength)
                if (keyOf[run / RunLength] == key) image = run / RunLength;
            if (image < 0 || Prepared.byRun[static_cast<size_t>(square) * Orientations + image] == NoImage) return;  // an image the search does not list
            Prepared.turned[g * Orientations + static_cast<size_t>(o)] = {image, anchor - maps[g][p.anchor]};
        }
    // after[m][g]: the symmetry that moves each square of the shape as mirror m and
    // then g do.
    std::vector<uint8_t> after[2];
    for (int m = 0; m < 2; ++m) {
        after[m].assign(maps.size(), 0);
        if (Prepared.mirrors[m] < 0) continue;
        const std::vector<int16_t>& mirror = maps[static_cast<size_t>(Prepared.mirrors[m])];
        for (size_t g = 0; g < maps.size(); ++g)
            for (size_t k = 0; k < maps.size(); ++k)
                if (std::all_of(shape.begin(), shape.end(), [&](int pos) { return maps[k][pos] == maps[g][mirror[pos]]; }))
                    after[m][g] = static_cast<uint8_t>(k);
    }
    Prepared.imageOf.assign(maps.size(), std::vector<uint16_t>(count, NoImage));
    Prepared.excluded.assign(count, 0);
    Prepared.moves.assign(count, {});
    Prepared.mirrored.assign(count, 0);
    for (size_t id = 0; id < count; ++id) {
        if (Prepared.placements[id].piece != chosen) continue;
        bool first = true;
        for (size_t g = 0; g < maps.size(); ++g) first = first && ImageOf(g, static_cast<uint16_t>(id)) >= id;
        if (!first) {
            Prepared.excluded[id] = 1;
            continue;
        }
        uint16_t seen[BoxMoves];
        size_t images = 0;
        for (size_t g = 0; g < maps.size(); ++g) {
            const uint16_t image = ImageOf(g, static_cast<uint16_t>(id));
            if (std::find(seen, seen + images, image) != seen + images) continue;
            seen[images++] = image;
            Prepared.moves[id].push_back(static_cast<uint8_t>(g));
        }
        // When a mirror leaves the placement where it is, the walk keeps one of each
        // covering and its mirror image (MirrorOrder), and each symmetry that makes an
        // image of a covering kept also makes one of its mirror image.
        int m = 0;
        while (m < 2 && (Prepared.mirrors[m] < 0 || ImageOf(static_cast<size_t>(Prepared.mirrors[m]), static_cast<uint16_t>(id)) != id)) ++m;
        if (m == 2) continue;
        Prepared.mirrored[id] = static_cast<uint8_t>(1 + m);
        const size_t distinct = Prepared.moves[id].size();
        for (size_t k = 0; k < distinct; ++k) Prepared.moves[id].push_back(after[m][Prepared.moves[id][k]]);
    }
    Prepared.images = true;
    // The filter cannot cut branches any more: an image of a rejected covering may be
    // accepted. It is applied to every covering made.
    Prepared.filterA = Prepared.filterB = -1;
}

// The placements, numberings and filter come from the running problem's board,
// allowed pieces, piece count and filter.
}  // namespace

void BuildProblem() {
    const SearchProblem& problem = *Running.problem;
    Prepared.n = problem.pieces;
    std::memcpy(Prepared.bare, problem.board, sizeof Prepared.bare);
    int squares = 0;
    int minCol = BoardCols, maxCol = -1, minRow = BoardRows, maxRow = -1;
    for (int pos = 0; pos < BoardCells + 2; ++pos) {
        Prepared.rowIndex[pos] = Prepared.colIndex[pos] = -1;
        if (pos < BoardCells && Prepared.bare[pos] == Free) {
            Prepared.rowIndex[pos] = static_cast<int16_t>(squares++);
            minCol = std::min(minCol, pos % BoardCols);
            maxCol = std::max(maxCol, pos % BoardCols);
            minRow = std::min(minRow, pos / BoardCols);
            maxRow = std::max(maxRow, pos / BoardCols);
        }
    }
    int16_t column = 0;
    for (int col = 0; col < BoardCols; ++col)
        for (int row = 0; row < BoardRows; ++row)
            if (Prepared.rowIndex[row * BoardCols + col] >= 0) Prepared.colIndex[row * BoardCols + col] = column++;
    Prepared.complete = CellsPerPiece * Prepared.n == squares;
    Prepared.boxWidth = maxCol - minCol + 1;
    Prepared.boxHeight = maxRow - minRow + 1;
    Prepared.rectangle = squares == Prepared.boxWidth * Prepared.boxHeight;
    // Wide shapes are searched column by column: complete covers, and partial ones
    // with a few squares left over on a shape of at most 64 squares.
    Prepared.leftOver = squares - CellsPerPiece * Prepared.n;
    Prepared.sorted = (Prepared.complete || (Prepared.leftOver <= MaxLeftOver && squares <= WordBits)) && maxCol - minCol > maxRow - minRow;

    // Only anchors that the literal search can reach: the k-th piece's anchor has at
    // most 5 (k - 1) squares before it.
    const int lastAnchor = CellsPerPiece * (Prepared.n - 1);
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
        if (Prepared.rowIndex[pos] >= 0) {
            freeAt[pos / WordBits] |= uint64_t{1} << (pos % WordBits);
            if (Prepared.rowIndex[pos] <= lastAnchor) anchors[pos / WordBits] |= uint64_t{1} << (pos % WordBits);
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
            for (; at != 0; at &= at - 1) fitting[Prepared.rowIndex[word * WordBits + std::countr_zero(at)]] |= uint64_t{1} << i;
        }
    // The lists are sized first and each placement is put together in a vector register
    // and stored whole: one put together field by field in memory and then copied
    // waited for its fields' stores every time, and lists grown one by one kept their
    // ends in memory.
    Prepared.placements.resize(count);
    Prepared.word.resize(count);
    Prepared.refs.resize(count);
    Placement* p = Prepared.placements.data();
    uint16_t* words = Prepared.word.data();
    uint8_t* refs = Prepared.refs.data();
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
            for (uint64_t fits = fitting[Prepared.rowIndex[anchor]]; fits != 0; fits &= fits - 1, ++p) {
                const Shape& shape = shapes[std::countr_zero(fits)];
                const PlacementLanes made = shape.at0 + move;
                std::memcpy(p, &made, sizeof made);
                *words++ = static_cast<uint16_t>(shape.word + anchor);
                *refs++ = static_cast<uint8_t>((any((made == refA) & Cells) ? MarkA : 0) | (any((made == refB) & Cells) ? MarkB : 0));
                highest = std::max<int>(highest, Prepared.rowIndex[anchor + shape.last]);
            }
        }
    Prepared.words = highest / WordBits + 1;

    Prepared.filterOn = problem.filter && problem.symmetryCount != 0;
    auto code = [](int piece, int pos) { return piece < PieceCount ? static_cast<uint8_t>(PieceTable[piece].letter) : Prepared.bare[pos]; };
    if (Prepared.filterOn)
        for (int a = 0; a <= PieceCount; ++a)
            for (int b = 0; b <= PieceCount; ++b)
                Prepared.accept[a][b] = CodesInFilterOrder(code(a, problem.symmetryPair[0]), code(b, problem.symmetryPair[1]));

    Prepared.filterA = Prepared.filterB = -1;
    if (problem.filter && problem.symmetryCount == 2 && problem.symmetryPair[0] < BoardCells &&
        problem.symmetryPair[1] < BoardCells && Prepared.rowIndex[problem.symmetryPair[0]] >= 0 &&
        Prepared.rowIndex[problem.symmetryPair[1]] >= 0) {
        Prepared.filterA = problem.symmetryPair[0];
        Prepared.filterB = problem.symmetryPair[1];
    }
    Prepared.images = false;
    Prepared.mirrors[0] = Prepared.mirrors[1] = -1;
    if (Prepared.complete && !ImagesBarred) SetUpImages(minCol, maxCol, minRow, maxRow);
}

}  // namespace fast
