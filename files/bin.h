// The binary problem-with-solutions format (".BIN"): the 67-byte problem record, a
// 9-byte header (pieces per solution P, solution count S, a reserved word, dx, dy) and
// S solutions of P placement words, all little-endian; 76 + 2·P·S bytes in all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "model/board.h"

constexpr size_t BinHeaderSize = 9;
constexpr size_t BinSolutionsOffset = ProblemRecordSize + BinHeaderSize;  // 76
// The most pieces a solution holds.
constexpr int MaxPiecesPerSolution = 12;
// The longest file the reader can meet: 12 words for each of 65535 solutions.
constexpr size_t MaxBinFileSize = BinSolutionsOffset + 2 * MaxPiecesPerSolution * 65535;

// What a binary problem file holds, read without touching the working problem.
struct BinContents {
    ProblemRecord record;
    uint8_t piecesPerSolution;   // P
    uint16_t solutionCount;      // S
    std::vector<uint16_t> words; // S solutions of P words each, in the order stored
};

// Why a file was refused.
enum class BinFault : uint8_t {
    None,
    Short,            // shorter than its header and solutions announce
    BadExtents,       // the record's shape is larger than the board or its bitmap
    BadNumLimit,      // the record's Num limit outside 1-12
    BadComment,       // the record's comment length byte above 16
    BadPieceCount,    // P outside 1-12
    BadLength,        // longer than 76 + 2·P·S
    BadPlacement,     // a word that does not place a piece on the shape's squares
};

// Reads the bytes of a binary problem file, and tests that everything in it stays
// within the board and the solution store.
BinFault ParseBin(const uint8_t* data, size_t size, BinContents& contents);
// The console wording of a fault.
const char* BinFaultText(BinFault fault);

// What breaks the limits of the board in the record, None when nothing does: at most
// 17 columns and 23 rows, a bitmap within its 46 bytes, a Num limit of 1-12 and a
// comment of at most 16 bytes.
BinFault RecordFault(const ProblemRecord& record);
// True when the shape's box, as last normalised, packs into a record's bitmap (a
// shape of 17 columns and more than 15 rows does not).
bool ShapeFitsRecord();

// Puts the contents into the working record and the (freed) solution list, then
// RecordToBoard.
void StoreBinContents(const BinContents& contents);

// The working problem and its solutions as the bytes of a binary problem file;
// runs BoardToRecord first.
Bytes FormatBin();

// Writes the problem and every stored solution to FileName + ".BIN" ("$quadr$" when no
// name is set); nothing when no solution is stored or the shape does not fit a record.
// written is the number of solutions written.
FileError WriteBinFile(uint16_t& written);
// Reads FileName + ".BIN": the problem into the working record and its solutions
// into the solution list (the caller has freed the list and cleared the board).
FileError ReadBinFile();
// As ReadBinFile for the named file.
FileError ReadBinFrom(const std::string& name);
// Reads the named file without touching the working problem; a file that is refused
// is the read error 100 naming the fault.
FileError ReadBinContents(const std::string& name, BinContents& contents);
