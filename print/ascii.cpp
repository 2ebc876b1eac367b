// ASCII output: solutions as text for a printer at 12 characters and 8 lines per inch;
// every band line is written as exactly the page's width in characters.
#include <cstring>

#include "model/board.h"
#include "print/driver.h"
#include "print/settings.h"

namespace {

// The widest line a band holds; wider pages are printed this wide.
constexpr int AsciiLineMax = 160;
constexpr int CharsPerInch = 12;
constexpr int LinesPerInch = 8;
constexpr int HeaderLine = 0;
constexpr int FirstShapeLine = 2;
constexpr const char* LineEnd = "\r\n";

// The buffer's text line, from 0 at the band's top.
uint8_t* Line(int line) { return PrintJob.buffer + static_cast<size_t>(line) * AsciiLineMax; }

// Page size in characters and lines, the buffer of bandLines lines.
void AsciiSetUp() {
    const int cells = PrintSettings.pageWidth * CharsPerInch / TenthsPerInch;
    PrintJob.pageCells = static_cast<uint16_t>(cells < AsciiLineMax ? cells : AsciiLineMax);
    PrintJob.pageLines = static_cast<uint16_t>(PrintSettings.pageLength * LinesPerInch / TenthsPerInch);
    PrintJob.bufferBytes = static_cast<size_t>(PrintJob.bandLines) * AsciiLineMax;
}

// Every line becomes spaces.
void AsciiClear() { std::memset(PrintJob.buffer, ' ', PrintJob.bufferBytes); }

// Puts one character at column col of a line, dropping what falls beyond the line.
void Put(int line, int col, uint8_t ch) {
    if (col < AsciiLineMax) Line(line)[col] = ch;
}

// The header on line 1, each box row's cells on the lines from 3: a space outside the
// shape, the cell's code (letter or point) inside.
void AsciiDraw(int x, std::string_view header) {
    for (size_t i = 0; i < header.size(); ++i)
        Put(HeaderLine, x + static_cast<int>(i), static_cast<uint8_t>(header[i]));
    for (int k = 0; k < BoxRows(); ++k)
        for (int c = 0; c < BoxCols(); ++c) {
            const uint8_t code = Board[BoxPosition(k, c)];
            Put(FirstShapeLine + k, x + c, code == Outside ? ' ' : code);
        }
}

// Each line as pageCells characters and CR LF.
void AsciiWrite() {
    for (int line = 0; line < PrintJob.bandLines; ++line) {
        OutputBytes(Line(line), PrintJob.pageCells);
        OutputBytes(LineEnd);
    }
}

// A line holding a form feed.
void AsciiPageBreak() {
    OutputByte(FormFeed);
    OutputBytes(LineEnd);
}

}  // namespace

const BandFormat AsciiFormat = {"ASC", AsciiSetUp, AsciiClear, AsciiDraw, AsciiWrite, AsciiPageBreak};
