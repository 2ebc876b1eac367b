// The binary problem-with-solutions format: the reader that refuses files which would
// place anything outside the board or the solution store, the writer, and the reading
// step of the Bin command.
#include "files/bin.h"

#include <algorithm>
#include <cstring>

#include "model/params.h"
#include "model/pieces.h"
#include "solver/store.h"

namespace {

// Record offsets of the size bytes and the Num limit.
constexpr int RecordWidthOffset = 0;
constexpr int RecordHeightOffset = 1;
constexpr int RecordNumOffset = 4;
// The largest width - 1 and height - 1 a record may give.
constexpr int MaxRecordDx = 16;
constexpr int MaxRecordDy = 22;
// Header offsets, counted from the start of the file.
constexpr size_t HeaderPiecesOffset = 67;
constexpr size_t HeaderCountOffset = 68;
// Fields of a placement word.
constexpr uint16_t AnchorMask = 511;
constexpr int PieceShift = 9;
constexpr uint16_t PieceMask = 15;
constexpr int OrientationShift = 13;
constexpr int RunLength = 5;
constexpr int CellsPerPiece = 5;

constexpr const char* Extension = ".BIN";
constexpr const char* DefaultName = "$quadr$";

// Bytes of one bitmap row of a shape with the width - 1 dx.
int BitmapRowBytes(int dx) { return (dx + 1 + 7) / 8; }

// True when a shape with these extents packs into the record's bitmap.
bool ExtentsFit(int dx, int dy) {
    return dx <= MaxRecordDx && dy <= MaxRecordDy && (dy + 1) * BitmapRowBytes(dx) <= RecordBitmapSize;
}

// The squares of the record's shape where normalisation puts them: unpacked into
// rows 1 and on and columns 1 and on, then moved so that the bounding box starts at
// column (18 - dx) div 2 and row (25 - dy) div 2. False when the shape has no square.
bool CentredSquares(const ProblemRecord& record, uint8_t (&squares)[BoardCells]) {
    uint8_t unpacked[BoardCells] = {};
    const int width = record[RecordWidthOffset] + 1;
    const int height = record[RecordHeightOffset] + 1;
    const int rowBytes = BitmapRowBytes(width - 1);
    int minCol = BoardCols, maxCol = 0, minRow = BoardRows, maxRow = 0;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const uint8_t byte = record[static_cast<size_t>(RecordBitmapOffset + r * rowBytes + c / 8)];
            if ((byte & (0x80 >> (c % 8))) == 0) continue;
            unpacked[(r + 1) * BoardCols + c + 1] = 1;
            minCol = std::min(minCol, c + 1);
            maxCol = std::max(maxCol, c + 1);
            minRow = std::min(minRow, r + 1);
            maxRow = std::max(maxRow, r + 1);
        }
    std::memset(squares, 0, sizeof squares);
    if (maxCol == 0) return false;
    const int left = (BoardCols - (maxCol - minCol)) / 2;
    const int top = (BoardRows - (maxRow - minRow)) / 2;
    for (int r = minRow; r <= maxRow; ++r)
        for (int c = minCol; c <= maxCol; ++c)
            if (unpacked[r * BoardCols + c] != 0) squares[(r - minRow + top) * BoardCols + c - minCol + left] = 1;
    return true;
}

// True when the word places a piece of the table, in one of its orientations, with
// all five cells on squares of the shape.
bool PlacementOnShape(uint16_t word, const uint8_t (&squares)[BoardCells]) {
    const int piece = (word >> PieceShift) & PieceMask;
    const int orientation = word >> OrientationShift;
    if (piece >= PieceCount || orientation >= PieceOrientationCount[piece]) return false;
    const int run = PieceOrientationStart[piece] + RunLength * orientation;
    int pos = word & AnchorMask;
    for (int cell = 0; cell < CellsPerPiece; ++cell) {
        if (cell > 0) pos += OrientationTable[static_cast<size_t>(run + cell - 1)];
        if (pos < 0 || pos >= BoardCells || squares[pos] == 0) return false;
    }
    return true;
}

}  // namespace

BinFault RecordFault(const ProblemRecord& record) {
    const uint8_t num = record[RecordNumOffset];
    if (!ExtentsFit(record[RecordWidthOffset], record[RecordHeightOffset])) return BinFault::BadExtents;
    if (num < 1 || num > PieceCount) return BinFault::BadNumLimit;
    if (record[RecordCommentOffset] > RecordCommentSize) return BinFault::BadComment;
    return BinFault::None;
}

bool ShapeFitsRecord() { return ExtentsFit(ShapeBox.dx, ShapeBox.dy); }

BinFault ParseBin(const uint8_t* data, size_t size, BinContents& contents) {
    contents.words.clear();
    contents.piecesPerSolution = 0;
    contents.solutionCount = 0;
    if (size < BinSolutionsOffset) return BinFault::Short;
    std::memcpy(contents.record.data(), data, ProblemRecordSize);
    const BinFault recordFault = RecordFault(contents.record);
    if (recordFault != BinFault::None) return recordFault;
    const uint8_t pieces = data[HeaderPiecesOffset];
    const uint16_t count = GetWord(data + HeaderCountOffset);
    if (pieces < 1 || pieces > MaxPiecesPerSolution) return BinFault::BadPieceCount;
    const size_t words = static_cast<size_t>(pieces) * count;
    const size_t expected = BinSolutionsOffset + 2 * words;
    if (size < expected) return BinFault::Short;
    if (size > expected) return BinFault::BadLength;
    uint8_t squares[BoardCells];
    const bool anySquare = CentredSquares(contents.record, squares);
    if (count > 0 && !anySquare) return BinFault::BadPlacement;
    contents.words.resize(words);
    for (size_t i = 0; i < words; ++i) {
        contents.words[i] = GetWord(data + BinSolutionsOffset + 2 * i);
        if (!PlacementOnShape(contents.words[i], squares)) return BinFault::BadPlacement;
    }
    contents.piecesPerSolution = pieces;
    contents.solutionCount = count;
    return BinFault::None;
}

const char* BinFaultText(BinFault fault) {
    switch (fault) {
        case BinFault::None: return "no fault";
        case BinFault::Short: return "the file is shorter than its header says";
        case BinFault::BadExtents: return "the problem record's shape is larger than the board";
        case BinFault::BadNumLimit: return "the problem record's Num limit lies outside 1-12";
        case BinFault::BadComment: return "the problem record's comment is longer than 16 bytes";
        case BinFault::BadPieceCount: return "the pieces per solution lie outside 1-12";
        case BinFault::BadLength: return "the file is longer than its header says";
        case BinFault::BadPlacement: return "a solution places a piece off the shape";
    }
    return "unknown fault";
}

void StoreBinContents(const BinContents& contents) {
    WorkingRecord = contents.record;
    PiecesPerSolution = contents.piecesPerSolution;
    SolutionList.nodeCount = 0;
    const uint8_t p = contents.piecesPerSolution;
    for (size_t k = 0; k < contents.solutionCount; ++k) {
        uint16_t* words = new uint16_t[p];
        std::memcpy(words, contents.words.data() + k * p, sizeof(uint16_t) * p);
        AppendSolution(words, p);
    }
    RecordToBoard();
}

Bytes FormatBin() {
    BoardToRecord();
    Bytes out(WorkingRecord.begin(), WorkingRecord.end());
    out.push_back(PiecesPerSolution);
    AppendWord(out, 0);  // the solution count, filled in below
    AppendWord(out, 0);  // reserved
    AppendWord(out, ShapeBox.dx);
    AppendWord(out, ShapeBox.dy);
    uint16_t written = 0;
    for (const SolutionNode* node = SolutionList.head; node != nullptr && written < MaxSolutions;
         node = node->next, ++written)
        for (int i = 0; i < PiecesPerSolution; ++i) AppendWord(out, i < node->size ? node->words[i] : 0);
    PutWord(out.data() + HeaderCountOffset, written);
    return out;
}

FileError WriteBinFile(uint16_t& written) {
    written = 0;
    if (SolutionList.head == nullptr) return {};
    if (FileName.empty()) FileName = DefaultName;
    if (!ShapeFitsRecord()) return {};
    const Bytes file = FormatBin();
    FileError error = SaveWholeFile(ExistingName(FileName, Extension), file);
    if (!Failed(error)) written = GetWord(file.data() + HeaderCountOffset);
    return error;
}

namespace {

// The bytes of a binary problem file; a refused file is the read error naming the fault.
FileError ParseBinFile(const std::string& name, const Bytes& data, BinContents& contents) {
    const BinFault fault = ParseBin(data.data(), data.size(), contents);
    if (fault != BinFault::None) return {ErrRead, "cannot read " + name + ": " + BinFaultText(fault)};
    return {};
}

constexpr ProblemFormat<BinContents> BinFormat = {MaxBinFileSize, ParseBinFile, StoreBinContents};

}  // namespace

FileError ReadBinFile() { return ReadBinFrom(ExistingName(FileName, Extension)); }

FileError ReadBinFrom(const std::string& name) { return ReadAndStore(BinFormat, name); }

FileError ReadBinContents(const std::string& name, BinContents& contents) {
    return ReadContents(BinFormat, name, contents);
}
