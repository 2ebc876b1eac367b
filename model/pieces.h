// The twelve five-square pieces: their table, every orientation as a path of board
// offsets, the permissions (blocked flags) and the edge mask; the palette that
// shows them is in shell/palette.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int PieceCount = 12;
constexpr int OrientationRunCount = 63;
constexpr int OrientationTableSize = 328;

// The end marker of an orientation run (-128 as a signed byte).
constexpr int8_t End = -128;
// The bytes of one run: four offsets and the end marker.
constexpr int RunLength = 5;

// One entry of the piece table. blocked is 1 while the piece may not be placed: at
// rest for a prohibited piece, during a search also for every piece on the board.
struct PieceEntry {
    uint16_t orientationStart;  // index in OrientationTable of the piece's first run
    char letter;                // the code that marks the piece's squares on the board
    uint8_t blocked;
};

// The piece table in its fixed order P F U Y I L Z W X T V N (the piece index 0-11).
extern PieceEntry PieceTable[PieceCount];

// The piece letters in table order.
inline constexpr char PieceLetters[PieceCount + 1] = "PFUYILZWXTVN";

// The number of orientations of each piece, in table order.
inline constexpr uint8_t PieceOrientationCount[PieceCount] = {8, 8, 4, 8, 2, 8, 4, 4, 1, 4, 4, 8};

// Every orientation of every piece as a run of four signed offsets on the 18-column
// board (one row down is +18), leading from the anchor (the orientation's first cell
// in scan order) from cell to cell, closed by End. Each piece's runs end with 0 and
// one more 0 ends the table. The comments give the run start and the cells visited,
// as (rows down, columns right) of the anchor.
// clang-format off
inline constexpr std::array<int8_t, OrientationTableSize> OrientationTable = {
     +1, +19,  -1,  -1,  End,  // P0   0: (0,0) (0,1) (1,2) (1,1) (1,0)
     +1, +18,  -1, +18,  End,  // P1   5: (0,0) (0,1) (1,1) (1,0) (2,0)
    +18, +18,  -1, -18,  End,  // P2  10: (0,0) (1,0) (2,0) (2,-1) (1,-1)
     +1,  +1, +18,  -1,  End,  // P3  15: (0,0) (0,1) (0,2) (1,2) (1,1)
     +1, +18,  -1,  -1,  End,  // P4  20: (0,0) (0,1) (1,1) (1,0) (1,-1)
    +18, +18,  +1, -18,  End,  // P5  25: (0,0) (1,0) (2,0) (2,1) (1,1)
     +1, +18, +18, -19,  End,  // P6  30: (0,0) (0,1) (1,1) (2,1) (1,0)
     +1,  +1, +17,  -1,  End,  // P7  35: (0,0) (0,1) (0,2) (1,1) (1,0)
    0,  // end of P
     +1, +18, +18, -17,  End,  // F0  41: (0,0) (0,1) (1,1) (2,1) (1,2)
    +18,  +1,  +1, +17,  End,  // F1  46: (0,0) (1,0) (1,1) (1,2) (2,1)
    +18,  -1,  -1, +19,  End,  // F2  51: (0,0) (1,0) (1,-1) (1,-2) (2,-1)
     +1, +17,  -1, +19,  End,  // F3  56: (0,0) (0,1) (1,0) (1,-1) (2,0)
    +19,  -1,  -1, +18,  End,  // F4  61: (0,0) (1,1) (1,0) (1,-1) (2,-1)
    +19,  -1, +18,  -1,  End,  // F5  66: (0,0) (1,1) (1,0) (2,0) (2,-1)
    +17,  +1,  +1, +18,  End,  // F6  71: (0,0) (1,-1) (1,0) (1,1) (2,1)
    +17,  +1, +18,  +1,  End,  // F7  76: (0,0) (1,-1) (1,0) (2,0) (2,1)
    0,  // end of F
    +18,  +1,  +1, -18,  End,  // U0  82: (0,0) (1,0) (1,1) (1,2) (0,2)
     +1, +17, +18,  +1,  End,  // U1  87: (0,0) (0,1) (1,0) (2,0) (2,1)
     +1, +18, +18,  -1,  End,  // U2  92: (0,0) (0,1) (1,1) (2,1) (2,0)
    +18, -17,  +1, +18,  End,  // U3  97: (0,0) (1,0) (0,1) (0,2) (1,2)
    0,  // end of U
     +1, +18, -17,  +1,  End,  // Y0 103: (0,0) (0,1) (1,1) (0,2) (0,3)
    +17,  +1,  +1,  +1,  End,  // Y1 108: (0,0) (1,-1) (1,0) (1,1) (1,2)
    +19,  -1,  -1,  -1,  End,  // Y2 113: (0,0) (1,1) (1,0) (1,-1) (1,-2)
    +18, +18, +18, -19,  End,  // Y3 118: (0,0) (1,0) (2,0) (3,0) (2,-1)
    +18, +18, +18, -17,  End,  // Y4 123: (0,0) (1,0) (2,0) (3,0) (2,1)
     +1,  +1, +18, -17,  End,  // Y5 128: (0,0) (0,1) (0,2) (1,2) (0,3)
    +18,  -1, +19, +18,  End,  // Y6 133: (0,0) (1,0) (1,-1) (2,0) (3,0)
    +18,  +1, +17, +18,  End,  // Y7 138: (0,0) (1,0) (1,1) (2,0) (3,0)
    0,  // end of Y
    +18, +18, +18, +18,  End,  // I0 144: (0,0) (1,0) (2,0) (3,0) (4,0)
     +1,  +1,  +1,  +1,  End,  // I1 149: (0,0) (0,1) (0,2) (0,3) (0,4)
    0,  // end of I
     +1,  +1,  +1, +18,  End,  // L0 155: (0,0) (0,1) (0,2) (0,3) (1,3)
    +18, -17,  +1,  +1,  End,  // L1 160: (0,0) (1,0) (0,1) (0,2) (0,3)
    +18,  +1,  +1,  +1,  End,  // L2 165: (0,0) (1,0) (1,1) (1,2) (1,3)
    +18,  -1,  -1,  -1,  End,  // L3 170: (0,0) (1,0) (1,-1) (1,-2) (1,-3)
     +1, +18, +18, +18,  End,  // L4 175: (0,0) (0,1) (1,1) (2,1) (3,1)
    +18, +18, +18,  +1,  End,  // L5 180: (0,0) (1,0) (2,0) (3,0) (3,1)
    +18, +18, +18,  -1,  End,  // L6 185: (0,0) (1,0) (2,0) (3,0) (3,-1)
     +1, +17, +18, +18,  End,  // L7 190: (0,0) (0,1) (1,0) (2,0) (3,0)
    0,  // end of L
    +18,  +1,  +1, +18,  End,  // Z0 196: (0,0) (1,0) (1,1) (1,2) (2,2)
     +1, +17, +18,  -1,  End,  // Z1 201: (0,0) (0,1) (1,0) (2,0) (2,-1)
    +18,  -1,  -1, +18,  End,  // Z2 206: (0,0) (1,0) (1,-1) (1,-2) (2,-2)
     +1, +18, +18,  +1,  End,  // Z3 211: (0,0) (0,1) (1,1) (2,1) (2,2)
    0,  // end of Z
     +1, +18,  +1, +18,  End,  // W0 217: (0,0) (0,1) (1,1) (1,2) (2,2)
     +1, +17,  -1, +18,  End,  // W1 222: (0,0) (0,1) (1,0) (1,-1) (2,-1)
    +18,  -1, +18,  -1,  End,  // W2 227: (0,0) (1,0) (1,-1) (2,-1) (2,-2)
    +18,  +1, +18,  +1,  End,  // W3 232: (0,0) (1,0) (1,1) (2,1) (2,2)
    0,  // end of W
    +17, +19, -17,  -1,  End,  // X0 238: (0,0) (1,-1) (2,0) (1,1) (1,0)
    0,  // end of X
    +18, +18, -17,  +1,  End,  // T0 244: (0,0) (1,0) (2,0) (1,1) (1,2)
    +18, +17,  +1,  +1,  End,  // T1 249: (0,0) (1,0) (2,-1) (2,0) (2,1)
    +18, +18, -19,  -1,  End,  // T2 254: (0,0) (1,0) (2,0) (1,-1) (1,-2)
     +1,  +1, +17, +18,  End,  // T3 259: (0,0) (0,1) (0,2) (1,1) (2,1)
    0,  // end of T
    +18, +18,  +1,  +1,  End,  // V0 265: (0,0) (1,0) (2,0) (2,1) (2,2)
    +18, +18,  -1,  -1,  End,  // V1 270: (0,0) (1,0) (2,0) (2,-1) (2,-2)
     +1,  +1, +18, +18,  End,  // V2 275: (0,0) (0,1) (0,2) (1,2) (2,2)
     +1,  +1, +16, +18,  End,  // V3 280: (0,0) (0,1) (0,2) (1,0) (2,0)
    0,  // end of V
    +18,  +1, +18, +18,  End,  // N0 286: (0,0) (1,0) (1,1) (2,1) (3,1)
     +1, +18,  +1,  +1,  End,  // N1 291: (0,0) (0,1) (1,1) (1,2) (1,3)
    +18,  -1, +18, +18,  End,  // N2 296: (0,0) (1,0) (1,-1) (2,-1) (3,-1)
     +1,  +1, +18,  +1,  End,  // N3 301: (0,0) (0,1) (0,2) (1,2) (1,3)
    +18, +18,  -1, +18,  End,  // N4 306: (0,0) (1,0) (2,0) (2,-1) (3,-1)
     +1, +17,  -1,  -1,  End,  // N5 311: (0,0) (0,1) (1,0) (1,-1) (1,-2)
    +17,  +1, -17,  +1,  End,  // N6 316: (0,0) (1,-1) (1,0) (0,1) (0,2)
    +18, +18,  +1, +18,  End,  // N7 321: (0,0) (1,0) (2,0) (2,1) (3,1)
    0,  // end of N
    0,  // end of the table
};
// clang-format on

// The index of the first run of each piece, in table order.
inline constexpr uint16_t PieceOrientationStart[PieceCount] = {0,   41,  82,  103, 144, 155,
                                                               196, 217, 238, 244, 265, 286};

// The letters of the prohibited pieces, rebuilt by RecountAllowed; the source from
// which RestoreFlags sets the blocked flags back after a search.
extern std::string ProhibitedLetters;

// At most the letter of the piece under the cursor of the permissions dialog (drawn
// by the palette, shell/palette.h).
extern std::string HighlightLetters;

// The number of pieces that are not prohibited.
extern uint8_t AllowedCount;

// Blocked flag := 1 for the pieces whose letters are in ProhibitedLetters, else 0.
void RestoreFlags();

// Every piece allowed; ProhibitedLetters and HighlightLetters empty.
void ResetPermissions();

// AllowedCount and ProhibitedLetters from the blocked flags.
void RecountAllowed();

// The piece index of a letter, or -1 for a code that is no piece letter.
int PieceIndexOf(char letter);

// RecountAllowed, then the palette redrawn (ProblemRedraw.piecesChanged): what every
// change of the permissions by a record or a file ends with.
void PermissionsChanged();

// The 4-bit mask of a cell's sides whose neighbour holds a different code (1 below,
// 2 right, 4 above, 8 left); 0 for a cell whose code is 0 or less as a signed byte.
// grid is a row-major array of cells with the given row length.
uint8_t EdgeMask(const uint8_t* grid, int pos, int rowLength);
