// The shapes of the pages: pieces, the problem and the boards as outlined cells, each
// piece as it lies drawn once as a stamp and placed wherever it recurs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "print/pages.h"

namespace pages {

// A piece as it lies, drawn from its mask.
// bit 5 * row + column.
constexpr int StampSize = 5;
using StampMask = uint32_t;
// The drawing of a set of squares in cells from a corner: the squares, and a line
// along every side between a square of the set and one outside it (with grid, along
// every side of a square of the set), one line per run of sides. Pieces side by side
// draw their common sides on the same line. A letter, when there is one, goes into
// the square nearest the squares' centre.
struct StampShape {
    std::vector<std::array<int, 2>> squares;  // column, row
    std::vector<std::array<int, 4>> lines;    // from column, row to column, row
    std::string letter;
    std::array<int, 2> letterAt;
};

// The square of the set nearest its centre, the first in scan order among equals.
std::array<int, 2> CentreSquare(const std::vector<std::array<int, 2>>& squares);
// The squares of a list (column, row), outlined as a piece.
StampShape CellsShape(const std::vector<std::array<int, 2>>& cells);
// The shape's squares, each outlined: what shows of an uncovered square.
StampShape BoardShape();

// SVG path data of squares in cells from a corner (column, row each), and of lines
// between cell corners (from column, row to column, row), appended to out.
void AppendSvgSquares(std::string& out, const std::vector<std::array<int, 2>>& squares, double left, double top,
                      double cell);
void AppendSvgLines(std::string& out, const std::vector<std::array<int, 4>>& lines, double left, double top,
                    double cell);

// The drawings of the pieces placed so far dropped: at the end of a document, and of
// every SVG page file, which holds the drawings it uses.
void ReleaseStamps();
// A shape drawn once, in place: cells of the size, the grid's corner at (left, top).
void DrawShapeOnce(const StampShape& shape, const PieceColour& colour, double left, double top, double cell);
// The shape's squares white and outlined, then every piece of the solution on the
// board in its colour, outlined, with the box's top-left corner at (left, top).
void DrawBoard(double left, double top);

}  // namespace pages
