// LaserJet II output: the picture of the Epson output drawn in horizontal dot rows,
// one byte per cell, sent as PCL raster rows; rows holding a run of 16 or more equal
// bytes are sent in the packed form with the terminator C.
#include <cstring>
#include <string>

#include "model/board.h"
#include "model/pieces.h"
#include "print/driver.h"
#include "print/settings.h"
#include "screen/cp437.h"

namespace {

// Bytes of one dot row in the buffer; wider pages are printed this wide.
constexpr int LaserRowMax = 256;
constexpr int HeaderTopRow = 7;
constexpr int FirstShapeRow = 24;
constexpr size_t LongRun = 16;
constexpr uint16_t RunFlag = 0x8000;

// ESC * t (resolution, digits and R follow); ESC * p 200 X; ESC * r 1 A; ESC * b
// (count and W or C follow); ESC * r B.
constexpr const char* SetResolution = "\x1B*t";
constexpr const char* CursorPosition = "\x1B*p200X";
constexpr const char* StartRaster = "\x1B*r1A";
constexpr const char* RasterRow = "\x1B*b";
constexpr const char* EndRaster = "\x1B*rB";
constexpr char PlainRow = 'W';
constexpr char PackedRow = 'C';

// A cell's dot rows by its edge mask: the first row, each of the six middle rows and
// the last. Below makes the last row solid, above the first, left sets the leftmost
// dot (80) in all rows, right the rightmost (01).
struct CellRows {
    uint8_t first, middle, last;
};
// clang-format off
constexpr CellRows LaserCells[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xFF}, {0x01, 0x01, 0x01}, {0x01, 0x01, 0xFF},
    {0xFF, 0x00, 0x00}, {0xFF, 0x00, 0xFF}, {0xFF, 0x01, 0x01}, {0xFF, 0x01, 0xFF},
    {0x80, 0x80, 0x80}, {0x80, 0x80, 0xFF}, {0x81, 0x81, 0x81}, {0x81, 0x81, 0xFF},
    {0xFF, 0x80, 0x80}, {0xFF, 0x80, 0xFF}, {0xFF, 0x81, 0x81}, {0xFF, 0x81, 0xFF},
};
// clang-format on

// The buffer's dot row, from 0 at the band's top.
uint8_t* DotRow(int row) { return PrintJob.buffer + static_cast<size_t>(row) * LaserRowMax; }

// Dot width and length at the chosen resolution, the width limited to the buffer.
void LaserSetUp() {
    const int dpi = LaserChoiceOf(PrintSettings.laserResolution).dotsPerInch;
    const int cells = PrintSettings.pageWidth * dpi / TenthsPerInch / CellDots;
    PrintJob.resolution = static_cast<uint16_t>(dpi);
    PrintJob.pageCells = static_cast<uint16_t>(cells < LaserRowMax ? cells : LaserRowMax);
    PrintJob.pageLines = static_cast<uint16_t>(PrintSettings.pageLength * dpi / TenthsPerInch / CellDots);
    PrintJob.prologueSent = false;
    PrintJob.bufferBytes = static_cast<size_t>(PrintJob.bandLines) * CellDots * LaserRowMax;
}

// Every dot blank.
void LaserClear() { std::memset(PrintJob.buffer, 0, PrintJob.bufferBytes); }

// The header's glyph rows into dot rows 7-22, then each cell's pattern (plain stores).
void LaserDraw(int x, std::string_view header) {
    for (size_t i = 0; i < header.size(); ++i) {
        const int col = x + static_cast<int>(i);
        if (col >= LaserRowMax) break;
        const uint8_t* glyph = CellFont + static_cast<uint8_t>(header[i]) * GlyphRows;
        for (int r = 0; r < GlyphRows; ++r) DotRow(HeaderTopRow + r)[col] = glyph[r];
    }
    for (int k = 0; k < BoxRows(); ++k) {
        const int top = FirstShapeRow + CellDots * k;
        for (int c = 0; c < BoxCols(); ++c) {
            const int col = x + c;
            if (col >= LaserRowMax) break;
            const CellRows& cell = LaserCells[EdgeMask(Board, BoxPosition(k, c), BoardCols)];
            DotRow(top)[col] = cell.first;
            for (int r = 1; r < CellDots - 1; ++r) DotRow(top + r)[col] = cell.middle;
            DotRow(top + CellDots - 1)[col] = cell.last;
        }
    }
}

// The prologue once per file, then every dot row plain or packed between the start
// and end raster commands.
void LaserWrite() {
    if (!PrintJob.prologueSent) {
        OutputBytes(SetResolution);
        OutputBytes(std::to_string(PrintJob.resolution) + "R");
        OutputBytes(CursorPosition);
        PrintJob.prologueSent = true;
    }
    OutputBytes(StartRaster);
    const size_t n = PrintJob.pageCells;
    const std::string count = std::to_string(n);
    uint8_t packed[LaserRowMax + 4];
    for (int row = 0; row < PrintJob.bandLines * CellDots; ++row) {
        OutputBytes(RasterRow);
        OutputBytes(count);
        const size_t length = PackRasterRow(DotRow(row), n, packed);
        if (length == 0) {
            OutputByte(PlainRow);
            OutputBytes(DotRow(row), n);
        } else {
            OutputByte(PackedRow);
            OutputBytes(packed, length);
        }
    }
    OutputBytes(EndRaster);
}

// A form feed.
void LaserPageBreak() { OutputByte(FormFeed); }

// Appends a 16-bit big-endian number.
uint8_t* PutBigEndian(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value & 0xFF);
    return out + 2;
}

}  // namespace

// One pass over the row: each run of 16 or more becomes a run record, the bytes
// between runs literal records.
size_t PackRasterRow(const uint8_t* row, size_t n, uint8_t* out) {
    uint8_t* w = out;
    size_t literalStart = 0;  // first byte of the literal stretch not yet written
    bool anyRun = false;
    size_t i = 0;
    while (i < n) {
        size_t j = i + 1;
        while (j < n && row[j] == row[i]) ++j;
        if (j - i >= LongRun) {
            if (i > literalStart) {
                w = PutBigEndian(w, static_cast<uint16_t>(i - literalStart));
                std::memcpy(w, row + literalStart, i - literalStart);
                w += i - literalStart;
            }
            w = PutBigEndian(w, static_cast<uint16_t>(RunFlag + (j - i)));
            *w++ = row[i];
            literalStart = j;
            anyRun = true;
        }
        i = j;
    }
    if (!anyRun) return 0;
    if (n > literalStart) {
        w = PutBigEndian(w, static_cast<uint16_t>(n - literalStart));
        std::memcpy(w, row + literalStart, n - literalStart);
        w += n - literalStart;
    }
    return static_cast<size_t>(w - out);
}

const BandFormat LaserFormat = {"LJ2", LaserSetUp, LaserClear, LaserDraw, LaserWrite, LaserPageBreak};
