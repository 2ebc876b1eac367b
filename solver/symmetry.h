// The filter that lists only one of two coverings that are images of each other, on
// the symmetry analysis of the model (model/symmetry.h): the working state's switch,
// and the filter of a search problem applied to a covering.
#pragma once

#include <cstdint>

#include "model/symmetry.h"
#include "solver/boxmoves.h"
#include "solver/engine.h"

// Whether the working state's filter is on (Alt-I, --no-ignore-symmetric); the working
// problem takes it (solver/working.h).
extern bool IgnoreSymmetric;

// True when the problem's filter accepts the covering on the board (BoardCells + 2
// codes): unless its piece on the first reference square comes later in piece order
// than its piece on the second.
bool AcceptCovering(const SearchProblem& problem, const uint8_t* board);
