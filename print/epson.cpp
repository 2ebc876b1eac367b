// Epson output: each board cell as an 8 x 8-dot square outlined where its neighbour
// differs, the header in the program's font, sent as 8-pin bit-image lines.
#include <cstring>

#include "model/board.h"
#include "model/pieces.h"
#include "print/driver.h"
#include "print/settings.h"
#include "screen/cp437.h"

namespace {

// Dot columns of one pin line in the buffer; wider pages are printed this wide.
constexpr int EpsonLineMax = 1088;
constexpr int PinLinesPerInch = 8;
constexpr int HeaderTopLine = 0;   // glyph rows 0-7; rows 8-15 on the line below
constexpr int FirstShapeLine = 2;

// ESC 3 24 (line spacing 24/216 inch), then ESC * (bit-image mode follows).
constexpr uint8_t LineSpacing[] = {0x1B, 0x33, 0x18};
constexpr uint8_t BitImage[] = {0x1B, 0x2A};
constexpr uint8_t LineEnd[] = {0x0A, 0x0D};

// A cell's dot columns by its edge mask: the first column, each of the six middle
// ones and the last. Below sets the bottom dot (01), above the top dot (80), left
// makes the first column solid, right the last.
struct CellColumns {
    uint8_t first, middle, last;
};
// clang-format off
constexpr CellColumns EpsonCells[16] = {
    {0x00, 0x00, 0x00}, {0x01, 0x01, 0x01}, {0x00, 0x00, 0xFF}, {0x01, 0x01, 0xFF},
    {0x80, 0x80, 0x80}, {0x81, 0x81, 0x81}, {0x80, 0x80, 0xFF}, {0x81, 0x81, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x01, 0x01}, {0xFF, 0x00, 0xFF}, {0xFF, 0x01, 0xFF},
    {0xFF, 0x80, 0x80}, {0xFF, 0x81, 0x81}, {0xFF, 0x80, 0xFF}, {0xFF, 0x81, 0xFF},
};
// clang-format on

// The buffer's pin line, from 0 at the band's top.
uint8_t* PinLine(int line) { return PrintJob.buffer + static_cast<size_t>(line) * EpsonLineMax; }

// Dot width at the chosen density, limited to the buffer; 8 pin lines per inch.
void EpsonSetUp() {
    const EpsonChoice& choice = EpsonChoiceOf(PrintSettings.epsonMode);
    int dots = PrintSettings.pageWidth * choice.dotsPerInch / TenthsPerInch;
    if (dots > EpsonLineMax) dots = EpsonLineMax;
    PrintJob.modeByte = choice.modeByte;
    PrintJob.pageCells = static_cast<uint16_t>(dots / CellDots);
    PrintJob.pageLines = static_cast<uint16_t>(PrintSettings.pageLength * PinLinesPerInch / TenthsPerInch);
    PrintJob.bufferBytes = static_cast<size_t>(PrintJob.bandLines) * EpsonLineMax;
}

// Every dot blank.
void EpsonClear() { std::memset(PrintJob.buffer, 0, PrintJob.bufferBytes); }

// The header's glyphs over two pin lines (or-ed in), then each cell's pattern.
void EpsonDraw(int x, std::string_view header) {
    for (size_t i = 0; i < header.size(); ++i) {
        const int base = (x + static_cast<int>(i)) * CellDots;
        if (base + CellDots > EpsonLineMax) break;
        const uint8_t* glyph = CellFont + static_cast<uint8_t>(header[i]) * GlyphRows;
        for (int r = 0; r < GlyphRows; ++r) {
            uint8_t* line = PinLine(HeaderTopLine + r / CellDots);
            const uint8_t pin = static_cast<uint8_t>(0x80 >> (r % CellDots));
            for (int p = 0; p < CellDots; ++p)
                if (glyph[r] & (0x80 >> p)) line[base + p] |= pin;
        }
    }
    for (int k = 0; k < BoxRows(); ++k) {
        uint8_t* line = PinLine(FirstShapeLine + k);
        for (int c = 0; c < BoxCols(); ++c) {
            const int base = (x + c) * CellDots;
            if (base + CellDots > EpsonLineMax) break;
            const CellColumns& cell = EpsonCells[EdgeMask(Board, BoxPosition(k, c), BoardCols)];
            line[base] = cell.first;
            std::memset(line + base + 1, cell.middle, CellDots - 2);
            line[base + CellDots - 1] = cell.last;
        }
    }
}

// Every pin line with its spacing and bit-image commands and pageCells x 8 columns.
void EpsonWrite() {
    const uint16_t n = static_cast<uint16_t>(PrintJob.pageCells * CellDots);
    const uint8_t mode[] = {PrintJob.modeByte, static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8)};
    for (int line = 0; line < PrintJob.bandLines; ++line) {
        OutputBytes(LineSpacing, sizeof LineSpacing);
        OutputBytes(BitImage, sizeof BitImage);
        OutputBytes(mode, sizeof mode);
        OutputBytes(PinLine(line), n);
        OutputBytes(LineEnd, sizeof LineEnd);
    }
}

// A form feed.
void EpsonPageBreak() { OutputByte(FormFeed); }

}  // namespace

const BandFormat EpsonFormat = {"EPS", EpsonSetUp, EpsonClear, EpsonDraw, EpsonWrite, EpsonPageBreak};
