// The solution store (not yet built).
#include "solver/store.h"

#include "model/pieces.h"

uint16_t PlacementArray[PlacementWords];
uint16_t StackSize;
SolutionListRecord SolutionList;
uint8_t PiecesPerSolution;
uint16_t SolutionCount;

uint16_t EncodePlacement(int entry) {
    const uint16_t* e = PlacementArray + 4 * entry;
    const int orientation = (e[2] - PieceTable[e[0]].orientationStart) / 5;
    return static_cast<uint16_t>(e[3] + 512 * e[0] + 8192 * orientation);
}
void StoreSolution(int n) {
    uint16_t* words = new uint16_t[n];
    AppendSolution(words, static_cast<uint8_t>(n));
    for (int i = 0; i < n; ++i) words[i] = EncodePlacement(i);
}
void AppendSolution(uint16_t* words, uint8_t size) {
    SolutionNode* node = new SolutionNode{SolutionList.tail, nullptr, words, size};
    if (SolutionList.tail == nullptr) SolutionList.head = node;
    else SolutionList.tail->next = node;
    SolutionList.tail = node;
    SolutionList.current = node;
    ++SolutionList.nodeCount;
}
void FreeSolutions() {
    for (SolutionNode* n = SolutionList.head; n != nullptr;) {
        SolutionNode* next = n->next;
        delete[] n->words;
        delete n;
        n = next;
    }
    SolutionList = {nullptr, nullptr, nullptr, 0};
}
void DecodeSolution(const uint16_t*, int) {}
std::string MissingPieces() { return {}; }
