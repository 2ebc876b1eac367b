// A covering problem with any polyomino set: the board's squares, the kinds of piece
// with the orientations each may take and the range of copies of each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "poly/shape.h"

namespace poly {

// What one square of the board's box is.
enum class Square : uint8_t { None, Required, Optional };

// One kind of piece: its name, the orientations it may be placed in (each a normalised
// shape, no two alike) and how many copies a covering uses, from minCopies to maxCopies.
struct PieceKind {
    std::string name;
    Shape shape;                    // as defined, for pictures of the piece
    std::vector<Shape> orientations;
    int minCopies = 1, maxCopies = 1;
};

// The problem: the board as rows x cols squares (row by row), the kinds, and whether
// the set is one-sided (orientations are turns only; mirror images are kinds of their own).
struct Problem {
    int rows = 0, cols = 0;
    std::vector<Square> squares;
    std::vector<PieceKind> kinds;
    bool oneSided = false;

    Square At(int row, int col) const { return squares[static_cast<size_t>(row * cols + col)]; }
};

// A kind of the given shape, orientations worked out for a free or a one-sided set.
PieceKind MakeKind(const std::string& name, const Shape& shape, bool oneSided, int minCopies, int maxCopies);

}  // namespace poly
