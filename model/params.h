// The problem's parameters besides its shape: the Num limit, the comment and the file
// name; the piece permissions are the blocked flags of the piece table. Their
// dialogs are in shell/params.h. Also the text of a number in a field of the status
// line or a printed header.
#pragma once

#include <cstdint>
#include <string>

// The highest Num limit: every piece.
constexpr uint8_t MaxNumLimit = 12;

// The maximum number of pieces to place, 1-12.
extern uint8_t NumLimit;
// The comment (up to 255 characters) and the file name (a base name by convention).
extern std::string Comment;
extern std::string FileName;

// "~" followed by the letters of the prohibited pieces in table order.
std::string ProhibitedLettersText();

// The decimal digits of n right-aligned in width (a longer number is not cut), as the
// status fields and the printed headers show the piece counts, the Num limit and the
// solution numbers.
std::string NumText(uint16_t n, int width);
