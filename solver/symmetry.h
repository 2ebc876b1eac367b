// The symmetry analysis of the shape and the filter that lists only one of two
// coverings that are images of each other.
#pragma once

#include <cstdint>

extern uint8_t SymmetryCount;  // 0 or 2
extern uint16_t SymmetryPair[2];
extern bool IgnoreSymmetric;

// Finds the first of five symmetries the shape has and records its reference pair.
void AnalyseSymmetry();
// True when the covering now on the board is to be listed.
bool AcceptSolution();
// True when a covering whose reference squares A and B hold these codes is listed.
bool AcceptCodes(uint8_t atA, uint8_t atB);
// True when the piece (or free square) coded atA comes no later in piece order than
// the one coded atB: the order of the pair that the filter lists, whatever its setting.
bool CodesInFilterOrder(uint8_t atA, uint8_t atB);

// The eight turns and mirrors of a box whose last row is dy and last column dx (from
// 0): move g takes the square (r, c) to (r2, c2). Moves 0-3 keep rows as rows; moves
// 4-7 exchange rows and columns and need a square box (dx == dy).
constexpr int BoxMoves = 8;
void MoveInBox(int g, int dx, int dy, int r, int c, int& r2, int& c2);
