// The turns and mirrors of a rectangular box of squares.
#pragma once

// The eight turns and mirrors of a box whose last row is dy and last column dx (from
// 0): move g takes the square (r, c) to (r2, c2). Moves 0-3 keep rows as rows; moves
// 4-7 exchange rows and columns and need a square box (dx == dy).
constexpr int BoxMoves = 8;
void MoveInBox(int g, int dx, int dy, int r, int c, int& r2, int& c2);
