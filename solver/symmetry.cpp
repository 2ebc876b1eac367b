// Symmetry analysis (not yet built).
#include "solver/symmetry.h"

#include "model/board.h"
#include "model/pieces.h"

uint8_t SymmetryCount;
uint16_t SymmetryPair[2];
bool IgnoreSymmetric = true;

void AnalyseSymmetry() {}
bool AcceptSolution() {
    if (!IgnoreSymmetric || SymmetryCount == 0) return true;
    return PieceIndexOf(static_cast<char>(Board[SymmetryPair[0]])) <= PieceIndexOf(static_cast<char>(Board[SymmetryPair[1]]));
}
