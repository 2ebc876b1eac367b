// The filter that lists only one of two coverings that are images of each other, on
// the symmetry analysis of the model (model/symmetry.h).
#pragma once

#include <cstdint>

#include "model/symmetry.h"
#include "solver/boxmoves.h"

// Whether the filter is on (Alt-I, --no-ignore-symmetric).
extern bool IgnoreSymmetric;

// True when the covering now on the board is to be listed.
bool AcceptSolution();
// True when a covering whose reference squares A and B hold these codes is listed.
bool AcceptCodes(uint8_t atA, uint8_t atB);
