// The duplicate filter: of two coverings that are images of each other under the
// symmetry the analysis found (model/symmetry.cpp), only the one whose piece in A
// comes no later in table order than its piece in B is listed.
#include "solver/symmetry.h"

#include "model/board.h"
#include "solver/engine.h"

bool IgnoreSymmetric = true;

// Lists the covering on the board unless its piece in A comes later than its piece in B.
bool AcceptSolution() { return AcceptCodes(Board[SymmetryPair[0]], Board[SymmetryPair[1]]); }

// Lists a covering unless its piece in A comes later in table order than its piece in B.
bool AcceptCodes(uint8_t atA, uint8_t atB) {
    if (!IgnoreSymmetric || SymmetryCount == 0) return true;
    return CodesInFilterOrder(atA, atB);
}
