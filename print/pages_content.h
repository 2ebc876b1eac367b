// What a page holds: the running header and the foot line; for the stored solutions
// the problem on page 1 with the allowed pieces, and each solution's board under its
// caption.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "print/pages.h"

namespace pages {

// A piece as the pages show it: its name, its colour and its squares (column, row) in
// the orientation its drawing on page 1 uses.
struct PagePiece {
    std::string name;
    PieceColour colour;
    std::vector<std::array<int, 2>> cells;
};

// The allowed pieces in table order, each in its flattest orientation.
std::vector<PagePiece> AllowedPieces();
// How many allowed pieces a caption names as left out (0: none named).
int LeftOutCount();
// The height of page 1's problem block of the stored solutions.
double ProblemHeight(const std::vector<PagePiece>& pieces);

// The running header and the footer of the page being drawn.
void DrawHeaderAndFooter();
// Page 1's problem block of the stored solutions.
void DrawProblem();
// The solution now on the board at the place, under its number.
void DrawSolution(const BoardPlaceRecord& place);

}  // namespace pages
