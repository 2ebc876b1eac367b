// The print driver shared by the band outputs (ASCII, Epson, LaserJet and the PDF, SVG
// and PNG pages): the state of one print run, the output file written under a
// temporary name, the procedure table by which each output kind clears, draws and
// writes its band, and the band and page arithmetic that places solutions side by
// side in bands and bands on pages.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/fileio.h"

// ---- The output file ----------------------------------------------------------------

// An output file being written: bytes go through a fixed buffer into the safe save of
// files/fileio.h, a temporary file beside the final one that replaces it only when
// complete. Every failure ends the program with the run-time error of the operation.
struct OutputFileRecord {
    SaveFile save;
    size_t used;
    uint8_t buffer[8192];
};
extern OutputFileRecord OutputFile;

// Starts the file of that name (a run-time error when it cannot be created).
void OpenOutput(const std::string& finalName);
// Starts the output on an open stream (standard output) in place of a file: written
// as it comes, nothing renamed, the stream left open at the end.
void OpenOutputStream(int fd);
void OutputBytes(const uint8_t* bytes, size_t count);
void OutputBytes(std::string_view bytes);
void OutputByte(uint8_t byte);
// Writes what is buffered and puts the file in place of the old one.
void CommitOutput();
// Drops the unfinished file; a file of the final name is left as it was.
void DiscardOutput();

// ---- One print run ------------------------------------------------------------------

// The state of one run of the print driver.
struct PrintJobRecord {
    uint16_t solutionNumber;  // the solution being printed, from 1 in list order
    uint16_t pageCells;       // usable page width in cells
    uint16_t pageLines;       // usable page length in band lines
    uint16_t slotWidth;       // cells one solution takes in a band
    uint16_t bandLines;       // lines of one band
    uint16_t bandSolutions;   // solutions already placed in the current band
    uint16_t pageBand;        // the band that comes next on the page, from 1
    uint8_t* buffer;          // the band buffer
    size_t bufferBytes;
    // Format-specific values fixed at set-up.
    uint8_t modeByte;         // Epson bit-image mode
    uint16_t resolution;      // LaserJet dots per inch
    bool prologueSent;        // LaserJet: the resolution and cursor commands are out
};
extern PrintJobRecord PrintJob;

// The steps of one output kind.
struct BandFormat {
    const char* extension;
    // Sets pageCells, pageLines and bufferBytes (and the kind's own values) from the
    // settings and bandLines.
    void (*setUp)();
    // Empties the band buffer.
    void (*clearBand)();
    // Draws the header and the shape's box from the board at cell column x.
    void (*drawSolution)(int x, std::string_view header);
    // Writes the band's lines to the output file.
    void (*writeBand)();
    // Writes a page break.
    void (*pageBreak)();
};
extern const BandFormat AsciiFormat;
extern const BandFormat EpsonFormat;
extern const BandFormat LaserFormat;

// Reserves the band buffer; null when it cannot be had. Tests may replace it.
extern uint8_t* (*ReserveBandBuffer)(size_t bytes);

// Starts a run of the format without a file or a buffer: the slot width and band
// height from the shape's box and the pieces per solution, the counters, the format
// set up.
void StartBands(const BandFormat& format);
// StartBands, then the file created and the buffer reserved (exit 11 when it cannot
// be had).
void BeginBands(const BandFormat& format, const std::string& finalName);
// Paints each stored solution onto the board in list order, counting solutionNumber
// from 1, and adds it to the band.
void BandEverySolution();
// Adds the solution now on the board to the band under the header text.
void AddToBand(std::string_view header);
// Writes the band (when it holds a solution) and, when a further band would not fit
// on the page, a page break.
void FlushBand();
// Flushes the last band, completes the file and releases the buffer.
void EndBands();

// The solutions a band holds and the bands a page holds, as AddToBand and FlushBand
// place them in the run started.
int SolutionsPerBand();
int BandsPerPage();

// The header of the solution numbered n: the number in 5 characters, a point, and
// the missing pieces' letters when solutions place more than 6 pieces.
std::string HeaderText(uint16_t n, std::string_view missing);

// ---- Shared by the raster outputs ----------------------------------------------------

// Board position of row k, column c of the shape's box.
int BoxPosition(int k, int c);
// Rows and columns of the shape's box.
int BoxRows();
int BoxCols();

// The LaserJet packing of a row of n bytes into out (room for n + 4 bytes): returns
// the packed length, or 0 when the row holds no run of 16 equal bytes and is sent as
// it is.
size_t PackRasterRow(const uint8_t* row, size_t n, uint8_t* out);
