// A stored solution put onto the board: the letters of the decoded placements.
#pragma once

// Puts the decoded solution of the placement array onto the bare shape (the board
// uncovered first).
void PaintSolution();
