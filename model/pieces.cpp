// Piece permissions and the piece palette (not yet drawn).
#include "model/pieces.h"

PieceEntry PieceTable[PieceCount] = {
    {0, 'P', 0},   {41, 'F', 0},  {82, 'U', 0},  {103, 'Y', 0}, {144, 'I', 0}, {155, 'L', 0},
    {196, 'Z', 0}, {217, 'W', 0}, {238, 'X', 0}, {244, 'T', 0}, {265, 'V', 0}, {286, 'N', 0},
};
std::string ProhibitedLetters;
std::string HighlightLetters;
uint8_t AllowedCount = PieceCount;
uint8_t PaletteGrid[PaletteRows * PaletteCols + 1];

void RestoreFlags() {}
void ResetPermissions() {}
void RecountAllowed() {}
int PieceIndexOf(char) { return -1; }
void InitPalette() {}
void DrawPalette() {}
uint8_t EdgeMask(const uint8_t*, int, int) { return 0; }
