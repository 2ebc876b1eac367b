// Polyomino shapes as sets of unit squares: normal form, turns and mirrors, the
// orientations a piece takes on a board, connectivity, and the enumeration of every
// polyomino of a given number of squares.
#pragma once

#include <string>
#include <vector>

namespace poly {

// One unit square, row downwards, column rightwards.
struct Cell {
    int row, col;
    friend bool operator==(const Cell&, const Cell&) = default;
    friend auto operator<=>(const Cell&, const Cell&) = default;
};

// A shape: its squares sorted by row, then column, moved so that the smallest row and
// the smallest column are 0.
using Shape = std::vector<Cell>;

// The shape sorted and moved to row 0, column 0.
Shape Normalised(Shape shape);

// The shape under one of the eight symmetries of the square: turns 0 to 3 quarter turns
// clockwise, then mirrored left to right when mirror is set. Normalised.
Shape Transformed(const Shape& shape, int turns, bool mirror);

// The distinct orientations of a shape: its turns, and its mirror images too unless the
// set is one-sided. In a fixed order: turns of the shape, then turns of its mirror.
std::vector<Shape> Orientations(const Shape& shape, bool oneSided);

// The normal form that names a piece whatever its orientation: the least orientation
// (by the order of Shape) among its turns, and its mirrors unless one-sided.
Shape Canonical(const Shape& shape, bool oneSided);

// Whether every square of a non-empty shape is reached from the first through shared
// edges.
bool Connected(const Shape& shape);

// Every polyomino of the given number of squares, each once in its canonical form,
// sorted: 1, 1, 2, 5, 12, 35 free ones for orders 1 to 6; 1, 1, 2, 7, 18, 60 one-sided.
std::vector<Shape> AllPolyominoes(int order, bool oneSided);

// A picture of the shape: rows of '#' and '.', joined with '/'.
std::string Picture(const Shape& shape);

// The shape of a picture: '#' squares, anything else free; rows joined by '/'.
Shape FromPicture(const std::string& picture);

}  // namespace poly
