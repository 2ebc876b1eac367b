// The one working board, the geometry derived from its shape, and the 67-byte problem
// record shared by the example library, the binary problem files and the example
// database.
#pragma once

#include <array>
#include <cstdint>

// The board: 18 columns by 25 rows of one byte, position = row * 18 + column. Shapes
// live in columns 1-17 and rows 1-23; column 0 and rows 0 and 24 stay 0 as guards.
// Two spare bytes follow position 449 and count as outside.
constexpr int BoardCols = 18;
constexpr int BoardRows = 25;
constexpr int BoardCells = BoardCols * BoardRows;  // 450

// Cell codes: 0 outside the shape, Free a square still to be covered, a piece letter
// for a covered square (any code above Free as a signed byte).
constexpr uint8_t Outside = 0;
constexpr uint8_t Free = '.';

extern uint8_t Board[BoardCells + 2];

// A square of the shape: free or covered.
inline bool IsSquare(uint8_t code) { return static_cast<int8_t>(code) >= Free; }
// A covered square.
inline bool IsCovered(uint8_t code) { return static_cast<int8_t>(code) > Free; }

// What normalisation derives for the shape on the board.
struct ShapeBoxRecord {
    uint8_t minCol, maxCol;  // first and last column of the bounding box
    uint8_t minRow, maxRow;  // first and last row
    uint16_t dx, dy;         // width - 1 and height - 1
    uint16_t squareCount;    // free squares found by the last normalisation
    uint16_t firstFree;      // position of the first free square in scan order
    uint8_t rowBytes;        // bytes of one rendered board row: 4 * (dx + 1)
    uint8_t viewTop;         // first screen row of the solution view
};
extern ShapeBoxRecord ShapeBox;

// The 67-byte problem description, little-endian.
constexpr int ProblemRecordSize = 67;
constexpr int RecordCommentOffset = 5;
constexpr int RecordCommentSize = 16;  // a length byte and 15 characters
constexpr int RecordBitmapOffset = 21;
constexpr int RecordBitmapSize = 46;
using ProblemRecord = std::array<uint8_t, ProblemRecordSize>;

// The working record: loaders copy into it and call RecordToBoard; writers call
// BoardToRecord and write it out.
extern ProblemRecord WorkingRecord;

// The number of pieces the search is to place: the smallest of the Num limit, the
// allowed count and squareCount div 5 (set by RecordToBoard and by Make).
extern uint8_t TargetCount;

// The solution counter shown in the count field; 0 whenever the solution list is
// empty (ClearBoard sets it 0).
extern uint16_t SolutionCount;

// What the screen shows of the problem, redrawn where the problem changes: the
// status fields, the palette and the symmetry indicator. The interface layer fills
// it in (shell/mainscreen.cpp); an entry left empty draws nothing, so that the model
// never names the screen.
struct ProblemRedrawRecord {
    void (*boardCleared)();   // ClearBoard: the position column, the count and squares fields
    void (*shapeChanged)();   // Normalise: the squares field
    void (*piecesChanged)();  // the permissions were set: the palette
    void (*symmetryFound)();  // the symmetry analysis ran: its indicator
};
extern ProblemRedrawRecord ProblemRedraw;

// All cells 0, no squares, the box the edit area (columns 1-16, rows 1-23); the
// solution counter 0, the position column cleared, the count and squares fields
// redrawn (ProblemRedraw.boardCleared). Stored solutions are not freed.
void ClearBoard();

// Every covered square becomes free again.
void Uncover();

// Centres the shape on the board, derives ShapeBox, shows the squares field
// (ProblemRedraw.shapeChanged) and runs the symmetry analysis. An empty board changes nothing but the square count.
void Normalise();

// WorkingRecord to the board and the problem settings (permissions, Num limit,
// comment), normalised, the permissions counted and the palette redrawn
// (PermissionsChanged), TargetCount computed.
void RecordToBoard();

// The board and the problem settings to WorkingRecord.
void BoardToRecord();
