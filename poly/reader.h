// The reader of .poly problem files: a text that names the pieces and draws the board.
//
//   # a comment, from '#' to the end of a line outside pictures
//   one-sided                 pieces turn but are not mirrored
//   pieces: 5, O4*2, L4*0-1, MINE
//   piece MINE:               a piece of the user's own, its picture below
//   ##
//   #.
//   board:                    the board's picture below: '+' a square that may stay
//   ########                  empty, ' ' and '.' no square, anything else a square
//
// A picture runs from the line after its heading to the next blank line, the next
// heading or the end of the file. Lines end in LF or CR LF.
#pragma once

#include <string>

#include "poly/problem.h"

namespace poly {

// The largest board box side and picture sizes the reader takes.
constexpr int MaxBoardSide = 128;
constexpr int MaxPieceSide = 32;
constexpr int MaxCopies = 65536;
constexpr int MaxKinds = 256;
// The largest file read, 4 MiB: more than ten times the largest board and every kind
// drawn at the largest piece size, with room for comments.
constexpr size_t MaxFileBytes = size_t{4} << 20;

// What reading gave: the problem, or the fault as "FILE:LINE: what is wrong".
struct ReadResult {
    bool ok = false;
    bool unreadable = false;  // the file could not be read at all (the error says why)
    Problem problem;
    std::string error;
};

// Reads the text of a problem file; fileName only names it in errors.
ReadResult ReadPolyText(const std::string& text, const std::string& fileName);

// Reads the file at path.
ReadResult ReadPolyFile(const std::string& path);

}  // namespace poly
