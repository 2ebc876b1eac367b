// The problem as the fast search sees it: every placement that fits the bare shape,
// the square numberings, the duplicate filter, and over images the symmetries.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "model/board.h"
#include "model/pieces.h"
#include "solver/fast/masks.h"
#include "solver/fast/tuning.h"
#include "solver/run.h"

namespace fast {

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
struct PreparedProblem {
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
inline PreparedProblem Prepared;

// Placement id moved by symmetry g of the shape, in a search over images. Any thread:
// threads that work out the same image at once store the same number.
constexpr uint16_t NoImage = 0xFFFF;
inline uint16_t ImageOf(size_t g, uint16_t id) {
    std::atomic_ref<uint16_t> known(Prepared.imageOf[g][id]);
    uint16_t image = known.load(std::memory_order_relaxed);
    if (image != NoImage) return image;
    const Placement& p = Prepared.placements[id];
    const PreparedProblem::Turned& t = Prepared.turned[g * Orientations + static_cast<size_t>(OrientationOf(p))];
    const int anchor = Prepared.maps[g][p.anchor] + t.shift;
    image = Prepared.byRun[static_cast<size_t>(Prepared.rowIndex[anchor]) * Orientations + static_cast<size_t>(t.orientation)];
    known.store(image, std::memory_order_relaxed);
    return image;
}

constexpr uint8_t MarkA = 1, MarkB = 2;  // a placement covers the filter's reference square A, B

// True when the duplicate filter lists a covering of Prepared.n placements: what it would
// find on its two squares once the covering were painted on the board. Any thread.
inline bool Accepted(const uint16_t* ids) {
    if (!Prepared.filterOn) return true;
    int a = PieceCount, b = PieceCount;
    for (int i = 0; i < Prepared.n; ++i) {
        const uint8_t refs = Prepared.refs[ids[i]];
        if (refs == 0) continue;
        const int piece = Prepared.placements[ids[i]].piece;
        if ((refs & MarkA) != 0) a = piece;
        if ((refs & MarkB) != 0) b = piece;
    }
    return Prepared.accept[a][b];
}

// Set while a search of a subset of the split is prepared: it searches every covering
// itself, in the literal order, and makes no images.
inline bool ImagesBarred;

// Builds the prepared problem from the running problem: its placements, numberings
// and filter, and for a complete cover of a symmetric shape its images.
void BuildProblem();

}  // namespace fast
