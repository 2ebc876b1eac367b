// The piece table with its blocked flags, the bookkeeping of prohibited pieces and
// the edge mask that outlines regions of equal codes (the palette that shows them is
// in shell/palette.cpp).
#include "model/pieces.h"

#include "model/board.h"

PieceEntry PieceTable[PieceCount] = {
    {0, 'P', 0},   {41, 'F', 0},  {82, 'U', 0},  {103, 'Y', 0}, {144, 'I', 0}, {155, 'L', 0},
    {196, 'Z', 0}, {217, 'W', 0}, {238, 'X', 0}, {244, 'T', 0}, {265, 'V', 0}, {286, 'N', 0},
};
std::string ProhibitedLetters;
std::string HighlightLetters;
uint8_t AllowedCount = PieceCount;

namespace {

// True when the letter is in the set.
bool Contains(const std::string& set, char c) { return set.find(c) != std::string::npos; }

// Edge bits of EdgeMask.
constexpr uint8_t EdgeBelow = 1, EdgeRight = 2, EdgeAbove = 4, EdgeLeft = 8;

}  // namespace

// Sets each blocked flag from the prohibited-letter set.
void RestoreFlags() {
    for (PieceEntry& p : PieceTable) p.blocked = Contains(ProhibitedLetters, p.letter) ? 1 : 0;
}

// Allows every piece and empties both letter sets.
void ResetPermissions() {
    for (PieceEntry& p : PieceTable) p.blocked = 0;
    ProhibitedLetters.clear();
    HighlightLetters.clear();
}

// Rebuilds the allowed count and the prohibited-letter set from the blocked flags.
void RecountAllowed() {
    AllowedCount = PieceCount;
    ProhibitedLetters.clear();
    for (const PieceEntry& p : PieceTable)
        if (p.blocked != 0) {
            ProhibitedLetters += p.letter;
            --AllowedCount;
        }
}

// The index of the first table entry with the letter, -1 when there is none.
int PieceIndexOf(char letter) {
    for (int i = 0; i < PieceCount; ++i)
        if (PieceTable[i].letter == letter) return i;
    return -1;
}

void PermissionsChanged() {
    RecountAllowed();
    if (ProblemRedraw.piecesChanged != nullptr) ProblemRedraw.piecesChanged();
}

// The sides of a cell whose neighbour holds a different code.
uint8_t EdgeMask(const uint8_t* grid, int pos, int rowLength) {
    const uint8_t code = grid[pos];
    if (static_cast<int8_t>(code) <= 0) return 0;
    uint8_t mask = 0;
    if (grid[pos + rowLength] != code) mask |= EdgeBelow;
    if (grid[pos + 1] != code) mask |= EdgeRight;
    if (grid[pos - rowLength] != code) mask |= EdgeAbove;
    if (grid[pos - 1] != code) mask |= EdgeLeft;
    return mask;
}
