// The board, its derived shape box and the working problem record: clearing and
// uncovering the board, centring a shape on it, and the conversions between the
// record and the board with the problem's settings.
#include "model/board.h"

#include <algorithm>
#include <cstring>

#include "model/params.h"
#include "model/pieces.h"
#include "model/symmetry.h"

uint8_t Board[BoardCells + 2];
ShapeBoxRecord ShapeBox = {1, 16, 1, 23, 0, 0, 0, 0, 64, 6};
ProblemRecord WorkingRecord;
uint8_t TargetCount;
uint16_t SolutionCount;
ProblemRedrawRecord ProblemRedraw = {nullptr, nullptr, nullptr, nullptr};

namespace {

// The edit area, the box after ClearBoard.
constexpr uint8_t EditMinCol = 1, EditMaxCol = 16, EditMinRow = 1, EditMaxRow = 23;
// The usable area of the board.
constexpr int FirstUsableCol = 1, LastUsableCol = 17, LastUsableRow = 23;
// The largest record extents the board takes: 17 columns, 23 rows.
constexpr int MaxRecordDx = LastUsableCol - FirstUsableCol, MaxRecordDy = LastUsableRow - 1;
// The solution view is 17 rows high, starting at screen row 6.
constexpr int ViewFirstRow = 6, ViewRows = 17;
// Record fields.
constexpr int RecDx = 0, RecDy = 1, RecMaskLow = 2, RecMaskHigh = 3, RecNum = 4;
// The mask bit of piece i is 12 - i.
constexpr int MaskTopBit = 12;
constexpr uint8_t PadCharacter = ' ';
constexpr uint8_t FirstBit = 0x80;

// The board position of a column and row.
constexpr int Pos(int col, int row) { return row * BoardCols + col; }

}  // namespace

// Empties the board and resets the box to the edit area and the counters shown.
void ClearBoard() {
    std::memset(Board, Outside, sizeof Board);
    ShapeBox.squareCount = 0;
    ShapeBox.minCol = EditMinCol;
    ShapeBox.maxCol = EditMaxCol;
    ShapeBox.minRow = EditMinRow;
    ShapeBox.maxRow = EditMaxRow;
    SolutionCount = 0;
    if (ProblemRedraw.boardCleared != nullptr) ProblemRedraw.boardCleared();
}

// Turns every covered square back into a free one.
void Uncover() {
    for (int p = 0; p < BoardCells; ++p)
        if (IsCovered(Board[p])) Board[p] = Free;
}

// Centres the free squares on the board as one block and derives the shape box.
void Normalise() {
    ShapeBox.squareCount = 0;
    ShapeBox.minCol = BoardCols;
    ShapeBox.maxCol = 0;
    ShapeBox.minRow = BoardRows;
    ShapeBox.maxRow = 0;
    for (int row = 0; row < BoardRows; ++row)
        for (int col = FirstUsableCol; col <= LastUsableCol; ++col) {
            if (Board[Pos(col, row)] != Free) continue;
            ShapeBox.minCol = std::min<uint8_t>(ShapeBox.minCol, static_cast<uint8_t>(col));
            ShapeBox.maxCol = std::max<uint8_t>(ShapeBox.maxCol, static_cast<uint8_t>(col));
            ShapeBox.minRow = std::min<uint8_t>(ShapeBox.minRow, static_cast<uint8_t>(row));
            ShapeBox.maxRow = std::max<uint8_t>(ShapeBox.maxRow, static_cast<uint8_t>(row));
            ++ShapeBox.squareCount;
        }
    if (ShapeBox.squareCount == 0) return;

    const int dx = ShapeBox.maxCol - ShapeBox.minCol;
    const int dy = ShapeBox.maxRow - ShapeBox.minRow;
    const int newCol = (BoardCols - dx) / 2;
    const int newRow = (BoardRows - dy) / 2;
    const int oldCorner = Pos(ShapeBox.minCol, ShapeBox.minRow);
    const int newCorner = Pos(newCol, newRow);
    const int runLength = dy * BoardCols + dx + 1;

    uint8_t saved[BoardCells];
    std::memcpy(saved, Board, BoardCells);
    std::memset(Board, Outside, BoardCells);
    std::memcpy(Board + newCorner, saved + oldCorner, static_cast<size_t>(runLength));

    int first = newCorner;
    while (Board[first] != Free) ++first;
    ShapeBox.firstFree = static_cast<uint16_t>(first);
    ShapeBox.minCol = static_cast<uint8_t>(newCol);
    ShapeBox.maxCol = static_cast<uint8_t>(newCol + dx);
    ShapeBox.minRow = static_cast<uint8_t>(newRow);
    ShapeBox.maxRow = static_cast<uint8_t>(newRow + dy);
    ShapeBox.dx = static_cast<uint16_t>(dx);
    ShapeBox.dy = static_cast<uint16_t>(dy);
    ShapeBox.rowBytes = static_cast<uint8_t>(4 * (dx + 1));
    ShapeBox.viewTop = static_cast<uint8_t>(dy > ViewRows - 1 ? ViewFirstRow : (ViewRows - 1 - dy) / 2 + ViewFirstRow);
    if (ProblemRedraw.shapeChanged != nullptr) ProblemRedraw.shapeChanged();
    AnalyseSymmetry();
}

// Unpacks the working record onto the board and into the problem settings.
void RecordToBoard() {
    const ProblemRecord& r = WorkingRecord;
    ClearBoard();
    NumLimit = r[RecNum];
    const unsigned mask = r[RecMaskLow] | (r[RecMaskHigh] << 8);
    for (int i = PieceCount - 1; i >= 0; --i) PieceTable[i].blocked = (mask >> (MaskTopBit - i)) & 1;

    // The record holds the length byte and 15 characters; the rest of a longer
    // comment is filled with spaces.
    const uint8_t length = r[RecordCommentOffset];
    Comment.assign(length, static_cast<char>(PadCharacter));
    for (int i = 0; i < length && i < RecordCommentSize - 1; ++i)
        Comment[static_cast<size_t>(i)] = static_cast<char>(r[RecordCommentOffset + 1 + i]);

    // Extents beyond the usable area are cut to it, and bits beyond the bitmap are
    // not read, so that no record can place a square on a guard cell.
    const int width = std::min<int>(r[RecDx], MaxRecordDx) + 1;
    const int height = std::min<int>(r[RecDy], MaxRecordDy) + 1;
    const int rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int byte = y * rowBytes + x / 8;
            if (byte >= RecordBitmapSize) continue;
            if (r[RecordBitmapOffset + byte] & (FirstBit >> (x % 8))) Board[Pos(x + 1, y + 1)] = Free;
        }
    Normalise();
    PermissionsChanged();
    TargetCount = static_cast<uint8_t>(std::min<int>({NumLimit, AllowedCount, ShapeBox.squareCount / 5}));
}

// Packs the board and the problem settings into the working record.
void BoardToRecord() {
    ProblemRecord& r = WorkingRecord;
    unsigned mask = 0;
    for (int i = 0; i < PieceCount; ++i) mask += (PieceTable[i].blocked != 0 ? 1u : 0u) << (MaskTopBit - i);
    r.fill(0);
    r[RecNum] = NumLimit;
    r[RecMaskLow] = static_cast<uint8_t>(mask & 0xFF);
    r[RecMaskHigh] = static_cast<uint8_t>(mask >> 8);
    r[RecDx] = static_cast<uint8_t>(ShapeBox.dx);
    r[RecDy] = static_cast<uint8_t>(ShapeBox.dy);

    r[RecordCommentOffset] = RecordCommentSize;
    for (int i = 0; i < RecordCommentSize - 1; ++i)
        r[RecordCommentOffset + 1 + i] =
            i < static_cast<int>(Comment.size()) ? static_cast<uint8_t>(Comment[static_cast<size_t>(i)]) : PadCharacter;

    // A shape too big for the bitmap (17 columns and more than 15 rows) keeps only
    // the rows that fit.
    int out = RecordBitmapOffset;
    const int end = RecordBitmapOffset + RecordBitmapSize;
    for (int row = ShapeBox.minRow; row <= ShapeBox.maxRow; ++row) {
        uint8_t byte = 0;
        uint8_t bit = FirstBit;
        for (int col = ShapeBox.minCol; col <= ShapeBox.maxCol; ++col) {
            if (IsSquare(Board[Pos(col, row)])) byte |= bit;
            bit >>= 1;
            if (bit == 0) {
                if (out < end) r[out++] = byte;
                byte = 0;
                bit = FirstBit;
            }
        }
        if (bit != FirstBit && out < end) r[out++] = byte;
    }
}
