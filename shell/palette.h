// The piece palette of the side panel, drawn from the piece table's permissions.
#pragma once

#include <cstdint>

// The 5-by-12 picture of the twelve pieces in the side panel: 14 rows of 6 bytes
// (row 0, row 13 and column 0 are 0 borders), position = row * 6 + column.
constexpr int PaletteCols = 6;
constexpr int PaletteRows = 14;
extern uint8_t PaletteGrid[PaletteRows * PaletteCols + 1];

// Fills PaletteGrid from the screen template's picture of the pieces (once, at start).
void InitPalette();

// RecountAllowed, then draws the palette into the side panel (rows 11-22, columns
// 37-46): prohibited pieces on green, allowed ones on light grey, the highlighted
// piece with blue outlines.
void DrawPalette();

// The index of the piece whose square the palette draws at the screen cell (1-based
// column and row), or -1 when the cell is not in the palette.
int PalettePieceAt(int col, int row);
