// The program's font and the glyph pairs that draw a board square with its edges.
#pragma once

#include <array>
#include <cstdint>

#include "screen/cp437.h"

// The two characters of one board square, chosen by its edge mask (1 bottom,
// 2 right, 4 top, 8 left): the left character carries the left edge, the right
// character the right edge, both carry the top and bottom edges.
struct GlyphPair {
    uint8_t left, right;
};

// clang-format off
inline constexpr std::array<GlyphPair, 16> CellGlyphPairs = {{
    {0x20, 0x20},  //  0 none
    {0xC7, 0xC7},  //  1 bottom
    {0x20, 0xD0},  //  2 right
    {0xC7, 0xCC},  //  3 bottom, right
    {0xC6, 0xC6},  //  4 top
    {0xC8, 0xC8},  //  5 top, bottom
    {0xC6, 0xCA},  //  6 top, right
    {0xC8, 0xCE},  //  7 top, bottom, right
    {0xCF, 0x20},  //  8 left
    {0xCB, 0xC7},  //  9 left, bottom
    {0xCF, 0xD0},  // 10 left, right
    {0xCB, 0xCC},  // 11 left, bottom, right
    {0xC9, 0xC6},  // 12 left, top
    {0xCD, 0xC8},  // 13 left, top, bottom
    {0xC9, 0xCA},  // 14 left, top, right
    {0xCD, 0xCE},  // 15 all four
}};
// clang-format on

// Puts the program's font in place and shows it.
void LoadCellFont();
// Selects the font blocks (0 shows the display's standard font again).
void SelectFontBlock(uint8_t spec);
