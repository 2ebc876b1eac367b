// The search's view of a problem: the board laid out in lines (along its columns or
// its rows, whichever the search expects to walk faster), every
// orientation as bit offsets from its first square, the placements that fit each
// square, and the board's symmetries as maps of squares and of placements.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "poly/problem.h"

namespace poly {

// A point of the layout: x along a line, y the line.
struct Point {
    int x, y;
};

// One orientation of one kind: its squares as layout offsets from its first square
// (the lowest bit), which is offset 0.
struct Orientation {
    int kind;
    std::vector<Point> cells;  // relative to the first square, in bit order
    std::vector<int> offsets;  // the bit of each square, relative to the first
};

// The placements at one square of one kind: a run of the entries.
struct KindRun {
    int kind;
    int begin, end;
};

// One symmetry of the board with the set: where each square goes, and for each
// orientation which orientation its image is and how far the image's first square
// lies from the image of the placement's first square.
struct Symmetry {
    std::vector<int> square;       // per bit: the image bit (-1 where there is no square)
    std::vector<int> orientation;  // per orientation: the image orientation
    std::vector<int> shift;        // per orientation: the image's first square, relative
    std::vector<int> kind;         // per kind: the image kind
};

struct Layout {
    bool linesAreColumns = false;  // a line is a board column (the board is not taller than wide)
    int lineLength = 0, lines = 0, stride = 0, bits = 0;
    std::vector<uint8_t> square;   // per bit: 0 no square, 1 required, 2 optional
    bool anyOptional = false;
    std::vector<Orientation> orientations;
    int maxOffset = 0;             // the farthest square of any placement that fits
    // Per square bit: runs[runStart[bit] .. runStart[bit + 1]) of entries (orientation
    // ids) that fit with their first square there.
    std::vector<int> runStart;
    std::vector<KindRun> runs;
    std::vector<int> entries;
    std::vector<Symmetry> symmetries;  // the first is the identity
    int minOrder = 0;                  // the fewest squares of any kind
    int sameOrder = 0;                 // the squares of every kind when all are alike, else 0

    int Bit(Point p) const { return p.y * stride + p.x; }
    Point At(int bit) const { return {bit % stride, bit / stride}; }
    Cell BoardCell(Point p) const { return linesAreColumns ? Cell{p.x, p.y} : Cell{p.y, p.x}; }
    Point LayoutPoint(Cell c) const { return linesAreColumns ? Point{c.row, c.col} : Point{c.col, c.row}; }
};

// The layout of a problem, its lines the board's columns or its rows.
Layout MakeLayout(const Problem& problem, bool linesAreColumns);

}  // namespace poly
