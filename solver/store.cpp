// The solution store (not yet built).
#include "solver/store.h"

uint16_t PlacementArray[PlacementWords];
uint16_t StackSize;
SolutionListRecord SolutionList;
uint8_t PiecesPerSolution;
uint16_t SolutionCount;

uint16_t EncodePlacement(int) { return 0; }
void StoreSolution(int) {}
void AppendSolution(uint16_t* words, uint8_t) { delete[] words; }
void FreeSolutions() {}
void DecodeSolution(const uint16_t*, int) {}
std::string MissingPieces() { return {}; }
