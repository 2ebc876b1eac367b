// The symmetry analysis of the shape on the board: the reference pair of squares of
// the first of five symmetries the shape has.
#pragma once

#include <cstdint>

extern uint8_t SymmetryCount;  // 0 or 2
extern uint16_t SymmetryPair[2];

// Finds the first of five symmetries the shape has and records its reference pair;
// the indicator is redrawn (ProblemRedraw.symmetryFound).
void AnalyseSymmetry();
