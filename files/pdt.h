// The text problem format: a small hand-editable file with the extension ".pdt".
//
// A file is a sequence of lines ended by CR LF, CR or LF (LF CR is two line ends, as
// universal line ends are read), of which at most 255 characters count, up to the
// physical end or the first Ctrl-Z. Lines holding "~" or ":" are parameter lines (the
// prohibited letters after "~", the Num limit after ":"); before the first shape line
// a line of two or more different characters is the comment; the first line of one
// repeated character starts the shape, and every later line that is no parameter
// line is the next board row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "files/fileio.h"
#include "model/board.h"
#include "model/pieces.h"

// The shape lines a file may hold: one for each usable board row.
constexpr int MaxShapeLines = 23;
// The usable board columns a shape line reaches; further characters are ignored.
constexpr int MaxShapeColumns = 17;
// The longest text problem file read, 1 MiB: more than a thousand times what the
// program writes (a comment, a parameter line and 23 shape lines of 17 characters),
// and ample room for any hand-written one.
constexpr size_t MaxPdtFileSize = 1 << 20;

// What a text problem file holds, read without touching the working problem.
struct PdtProblem {
    std::string comment;
    bool prohibited[PieceCount];  // in table order
    uint8_t numLimit;             // 1-12
    uint8_t squares[BoardCells];  // 1 for a square, in rows 1-23 and columns 1-17 only
    uint8_t shapeLines;           // the number of shape lines read
};

enum class PdtResult : uint8_t {
    Ok,
    TooManyShapeLines,  // a 24th shape line: the program ends with exit code 1
};

// Reads the bytes of a text problem file; on TooManyShapeLines problem holds what came
// before the 24th shape line.
PdtResult ParsePdt(const uint8_t* data, size_t size, PdtProblem& problem);

// The Num limit that the text after a line's first ":" gives: the whole text as one
// number (spaces before it, a sign, decimal digits or "$" and hexadecimal digits,
// nothing after), when that lies in 1-12; 12 otherwise.
uint8_t NumLimitFromText(const std::string& text);

// Puts the problem into the working problem: comment, permissions, Num limit, the
// squares onto the (cleared) board, then Normalise and DrawPalette.
void StorePdtProblem(const PdtProblem& problem);

// The working problem as the bytes of a text problem file (CR LF line ends).
Bytes FormatPdt();

// Alt-S: writes the working problem to FileName + ".pdt" ("quadr" when no name is set).
void SaveProblemFile();
// Reads FileName + ".pdt" into the working problem; the caller has cleared the board.
void ReadProblemFile();
// Reads the named file into the working problem; the caller has cleared the board.
void ReadProblemFrom(const std::string& name);
// Reads the named file without touching the working problem; ends the program as
// ReadProblemFrom does when the file cannot be read or has a 24th shape line.
void ReadPdtFile(const std::string& name, PdtProblem& problem);
