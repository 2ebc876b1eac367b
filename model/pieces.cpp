// The piece table with its blocked flags, the bookkeeping of prohibited pieces, the
// edge mask that outlines regions of equal codes, and the piece palette of the side
// panel.
#include "model/pieces.h"

#include "screen/font.h"
#include "screen/platform.h"
#include "shell/mainscreen.h"

PieceEntry PieceTable[PieceCount] = {
    {0, 'P', 0},   {41, 'F', 0},  {82, 'U', 0},  {103, 'Y', 0}, {144, 'I', 0}, {155, 'L', 0},
    {196, 'Z', 0}, {217, 'W', 0}, {238, 'X', 0}, {244, 'T', 0}, {265, 'V', 0}, {286, 'N', 0},
};
std::string ProhibitedLetters;
std::string HighlightLetters;
uint8_t AllowedCount = PieceCount;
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

// Edge bits of EdgeMask.
constexpr uint8_t EdgeBelow = 1, EdgeRight = 2, EdgeAbove = 4, EdgeLeft = 8;

// True when the letter is in the set.
bool Contains(const std::string& set, char c) { return set.find(c) != std::string::npos; }

// Writes one screen cell with a raw attribute byte.
void PutCell(int col, int row, uint8_t ch, uint8_t attr) {
    ScreenMem[(row - 1) * ScreenCols + (col - 1)] = {ch, attr};
}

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
