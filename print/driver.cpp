// The print driver's common part: the output file under a temporary name, the walk
// over the stored solutions, the band and page arithmetic, the header text, and the
// box geometry the outputs draw from.
#include "print/driver.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "model/board.h"
#include "model/params.h"
#include "screen/platform.h"
#include "solver/paint.h"
#include "solver/store.h"

OutputFileRecord OutputFile = {{}, {}, 0, {}};
PrintJobRecord PrintJob;

namespace {

// Solutions of more than this many pieces get the missing letters in their header.
constexpr int PlainHeaderPieces = 6;
// Header: the number in this many characters, then the point.
constexpr int NumberWidth = 5;
constexpr int HeaderBase = 18;     // slot width for headers with letters: 18 - pieces
constexpr int MinSlotWidth = 8;    // slot width for headers without letters
constexpr int SlotMargin = 2;      // cells beside the shape's columns
constexpr int BandExtraLines = 3;  // header, blank or lower header half, blank

// A band buffer from the heap, null when the heap has no room.
uint8_t* NewBandBuffer(size_t bytes) { return new (std::nothrow) uint8_t[bytes]; }

// The output kind of the run in progress.
const BandFormat* CurrentFormat = nullptr;

// The stream the output goes to in place of a file (standard output), or -1.
int OutputStream = -1;

// Writes the buffered bytes to the file, or to the stream; a failed write of the
// stream is the run-time error of a failed write of a file. After the first failure
// nothing more is written.
void DrainOutput() {
    if (Failed(OutputFile.error)) {
        OutputFile.used = 0;
        return;
    }
    if (OutputStream < 0) {
        OutputFile.error = SaveBytes(OutputFile.save, OutputFile.buffer, OutputFile.used);
        OutputFile.used = 0;
        return;
    }
    const uint8_t* data = OutputFile.buffer;
    size_t left = OutputFile.used;
    OutputFile.used = 0;
    while (left > 0) {
        const ssize_t put = write(OutputStream, data, left);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            const int err = put < 0 ? errno : ENOSPC;
            OutputFile.error = {IoErrorNumber(err, true), std::string("cannot write standard output: ") + std::strerror(err)};
            return;
        }
        data += put;
        left -= static_cast<size_t>(put);
    }
}

}  // namespace

// The band buffer comes from the heap unless a test says otherwise.
uint8_t* (*ReserveBandBuffer)(size_t bytes) = NewBandBuffer;

// Creates the temporary file beside the final name; a failure on the way out removes it.
FileError OpenOutput(const std::string& finalName) {
    OutputFile.used = 0;
    OutputStream = -1;
    OutputFile.error = BeginSave(finalName, OutputFile.save);
    if (!Failed(OutputFile.error)) TrackSave(OutputFile.save);
    return OutputFile.error;
}

// Adds bytes to the buffer, writing it out whenever it is full.
void OutputBytes(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const size_t room = sizeof OutputFile.buffer - OutputFile.used;
        const size_t part = count < room ? count : room;
        std::memcpy(OutputFile.buffer + OutputFile.used, bytes, part);
        OutputFile.used += part;
        bytes += part;
        count -= part;
        if (OutputFile.used == sizeof OutputFile.buffer) DrainOutput();
    }
}

// Adds the bytes of a text.
void OutputBytes(std::string_view bytes) {
    OutputBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Adds one byte.
void OutputByte(uint8_t byte) { OutputBytes(&byte, 1); }

void OpenOutputStream(int fd) {
    OutputFile.used = 0;
    OutputFile.error = {};
    OutputStream = fd;
}

const FileError& OutputError() { return OutputFile.error; }

// Writes the rest and gives the file its final name.
FileError CommitOutput() {
    DrainOutput();
    if (OutputStream >= 0) {
        OutputStream = -1;
        return OutputFile.error;
    }
    if (!Failed(OutputFile.error)) OutputFile.error = CommitSave(OutputFile.save);
    return OutputFile.error;
}

// Drops the unfinished file.
void DiscardOutput() {
    OutputFile.used = 0;
    if (OutputStream >= 0) {
        OutputStream = -1;
        return;
    }
    AbandonSave(OutputFile.save);
}

// The shape box's height, width and the board position of one of its cells.
int BoxRows() { return ShapeBox.dy + 1; }
int BoxCols() { return ShapeBox.dx + 1; }
int BoxPosition(int k, int c) { return (ShapeBox.minRow + k) * BoardCols + ShapeBox.minCol + c; }

// The solution's number, a point and, for more than 6 pieces, the missing letters.
std::string HeaderText(uint16_t n, std::string_view missing) {
    std::string text = NumText(n, NumberWidth) + ".";
    if (PiecesPerSolution > PlainHeaderPieces) text += missing;
    return text;
}

// Slot width and band height, the counters and the format's page size.
void StartBands(const BandFormat& format) {
    CurrentFormat = &format;
    const int cols = BoxCols();
    const int minSlot = PiecesPerSolution > PlainHeaderPieces ? HeaderBase - PiecesPerSolution : MinSlotWidth;
    PrintJob.slotWidth = static_cast<uint16_t>(std::max(cols + SlotMargin, minSlot));
    PrintJob.bandLines = static_cast<uint16_t>(BoxRows() + BandExtraLines);
    PrintJob.bandSolutions = 0;
    PrintJob.pageBand = 1;
    PrintJob.prologueSent = false;
    format.setUp();
}

// The run started, the file created and the format's buffer reserved.
FileError BeginBands(const BandFormat& format, const std::string& finalName) {
    StartBands(format);
    FileError error = OpenOutput(finalName);
    if (Failed(error)) return error;
    PrintJob.buffer = ReserveBandBuffer(PrintJob.bufferBytes);
    if (PrintJob.buffer == nullptr) {
        DiscardOutput();
        return {ExitNoBandBuffer, ""};
    }
    return {};
}

// Each stored solution in list order: decoded, painted onto the board, banded.
void BandEverySolution() {
    for (const SolutionNode* node = SolutionList.head; node != nullptr && !Failed(OutputFile.error); node = node->next) {
        // Reading the tick keeps the clocks running and lets a break end the program
        // at once (the unfinished file is dropped), however long the print.
        PlatformTickCount();
        ++PrintJob.solutionNumber;
        DecodeSolution(node->words, PiecesPerSolution);
        PaintSolution();
        AddToBand(HeaderText(PrintJob.solutionNumber, MissingPieces()));
    }
}

// Places the board's solution in the next slot, starting a new band first when the
// slot would reach the page's edge.
void AddToBand(std::string_view header) {
    if ((PrintJob.bandSolutions + 1) * PrintJob.slotWidth >= PrintJob.pageCells) FlushBand();
    if (PrintJob.bandSolutions == 0) CurrentFormat->clearBand();
    CurrentFormat->drawSolution(PrintJob.bandSolutions * PrintJob.slotWidth, header);
    ++PrintJob.bandSolutions;
}

// Writes a band that holds solutions and breaks the page when another band would not fit.
void FlushBand() {
    if (PrintJob.bandSolutions == 0) return;
    CurrentFormat->writeBand();
    PrintJob.bandSolutions = 0;
    ++PrintJob.pageBand;
    if (PrintJob.pageBand * PrintJob.bandLines > PrintJob.pageLines) {
        CurrentFormat->pageBreak();
        PrintJob.pageBand = 1;
    }
}

// The last band out, the file complete, the buffer released.
FileError EndBands() {
    FlushBand();
    FileError error = CommitOutput();
    delete[] PrintJob.buffer;
    PrintJob.buffer = nullptr;
    return error;
}

// The first solution of a band always goes in; each further one while the end of its
// slot stays inside the page.
int SolutionsPerBand() {
    int n = 1;
    while ((n + 1) * PrintJob.slotWidth < PrintJob.pageCells) ++n;
    return n;
}

// At least one band a page; more while the next one still fits.
int BandsPerPage() {
    const int bands = PrintJob.pageLines / PrintJob.bandLines;
    return bands > 1 ? bands : 1;
}
