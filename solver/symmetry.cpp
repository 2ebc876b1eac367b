// Symmetry analysis (not yet built).
#include "solver/symmetry.h"

uint8_t SymmetryCount;
uint16_t SymmetryPair[2];
bool IgnoreSymmetric = true;

void AnalyseSymmetry() {}
bool AcceptSolution() { return true; }
