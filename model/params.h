// The problem's parameters besides its shape: piece permissions (Allow), the Num
// limit, the comment and the file name, with their commands.
#pragma once

#include <cstdint>
#include <string>

// The maximum number of pieces to place, 1-12.
extern uint8_t NumLimit;
// The comment (up to 255 characters) and the file name (a base name by convention).
extern std::string Comment;
extern std::string FileName;

// The permissions dialog's cursor: the table position of the highlighted piece.
extern uint8_t AllowCursor;

// Alt-A: prohibit and allow pieces on the palette.
void RunAllowDialog();
// Alt-N: pick the Num limit from a list.
void RunNumDialog();
// Alt-F: edit the file name in place.
void EditFileName();
// Alt-C: edit the comment in place.
void EditComment();

// "~" followed by the letters of the prohibited pieces in table order.
std::string ProhibitedLettersText();
