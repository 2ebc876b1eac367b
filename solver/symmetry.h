// The symmetry analysis of the shape and the filter that lists only one of two
// coverings that are images of each other.
#pragma once

#include <cstdint>

#include "solver/boxmoves.h"

extern uint8_t SymmetryCount;  // 0 or 2
extern uint16_t SymmetryPair[2];
extern bool IgnoreSymmetric;

// Finds the first of five symmetries the shape has and records its reference pair.
void AnalyseSymmetry();
// True when the covering now on the board is to be listed.
bool AcceptSolution();
// True when a covering whose reference squares A and B hold these codes is listed.
bool AcceptCodes(uint8_t atA, uint8_t atB);
