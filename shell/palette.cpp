// The piece palette of the side panel: the twelve pieces drawn from the screen
// template's picture in their permission colours.
#include "shell/palette.h"

#include <string>

#include "model/pieces.h"
#include "screen/font.h"
#include "screen/platform.h"
#include "shell/mainscreen.h"

uint8_t PaletteGrid[PaletteRows * PaletteCols + 1];

namespace {

// Where the palette sits on the screen and in the screen template.
constexpr int PaletteScreenCol = 37;
constexpr int PaletteScreenRowOffset = 10;  // palette row i is screen row i + 10
constexpr int TemplateLetterCol = 36;       // template column 36 + 2j holds letter j

// The palette's colours: yellow on green for prohibited pieces, yellow on light grey
// for allowed ones; the highlighted piece gets a blue foreground.
constexpr uint8_t AttrProhibited = 0x2E;
constexpr uint8_t AttrAllowed = 0x7E;
constexpr uint8_t BlueForeground = 0x01;
constexpr uint8_t BackgroundBits = 0xF0;

// True when the letter is in the set.
bool Contains(const std::string& set, char c) { return set.find(c) != std::string::npos; }

// Writes one screen cell with a raw attribute byte.
void PutCell(int col, int row, uint8_t ch, uint8_t attr) {
    ScreenMem[(row - 1) * ScreenCols + (col - 1)] = {ch, attr};
}

}  // namespace

// Fills the palette grid with the letters of the screen template's piece picture.
void InitPalette() {
    for (uint8_t& b : PaletteGrid) b = 0;
    for (int i = 1; i <= PieceCount; ++i)
        for (int j = 1; j <= 5; ++j)
            PaletteGrid[i * PaletteCols + j] = ScreenTemplate[i + PaletteScreenRowOffset - 1][TemplateLetterCol + 2 * j - 1];
}

// Draws the twelve palette rows as outlined pieces in their permission colours.
void DrawPalette() {
    RecountAllowed();
    for (int i = 1; i <= PieceCount; ++i) {
        const int row = i + PaletteScreenRowOffset;
        for (int j = 1; j <= 5; ++j) {
            const int pos = i * PaletteCols + j;
            const char letter = static_cast<char>(PaletteGrid[pos]);
            uint8_t attr = Contains(ProhibitedLetters, letter) ? AttrProhibited : AttrAllowed;
            if (Contains(HighlightLetters, letter)) attr = static_cast<uint8_t>((attr & BackgroundBits) | BlueForeground);
            const GlyphPair pair = CellGlyphPairs[EdgeMask(PaletteGrid, pos, PaletteCols)];
            const int col = PaletteScreenCol + 2 * (j - 1);
            PutCell(col, row, pair.left, attr);
            PutCell(col + 1, row, pair.right, attr);
        }
    }
}

// The piece whose square the palette draws at the screen cell.
int PalettePieceAt(int col, int row) {
    const int i = row - PaletteScreenRowOffset;
    const int j = (col - PaletteScreenCol) / 2 + 1;
    if (i < 1 || i > PieceCount || col < PaletteScreenCol || j >= PaletteCols) return -1;
    return PieceIndexOf(static_cast<char>(PaletteGrid[i * PaletteCols + j]));
}
