// The commands of the problem's parameters (model/params.h): the permissions dialog,
// the Num list, and the file name and comment edited in their status fields.
#pragma once

#include <cstdint>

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
