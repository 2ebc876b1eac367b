// Text output through the current window: a cursor within a rectangle of the screen,
// text written at it with the current attribute, wrapping and scrolling at the
// window's edges.
#include <cstring>

#include "screen/toolkit.h"

WindowRect CurrentWindow = {0, 0, ScreenCols - 1, ScreenRows - 1};

namespace {

// The cursor within the current window, 0-based.
int CursorX = 0;
int CursorY = 0;

inline ScreenCell& AbsCell(int col0, int row0) { return ScreenMem[row0 * ScreenCols + col0]; }

int WindowWidth() { return CurrentWindow.right - CurrentWindow.left + 1; }
int WindowHeight() { return CurrentWindow.bottom - CurrentWindow.top + 1; }

void PlaceHardwareCursor() {
    PlatformSetCursorPos(CurrentWindow.left + CursorX + 1, CurrentWindow.top + CursorY + 1);
}

void BlankRow(int row0) {
    for (int c = CurrentWindow.left; c <= CurrentWindow.right; ++c) AbsCell(c, row0) = {' ', TextAttr};
}

void CopyRow(int from0, int to0) {
    for (int c = CurrentWindow.left; c <= CurrentWindow.right; ++c) AbsCell(c, to0) = AbsCell(c, from0);
}

// Moves the window's rows up by one and blanks its last row.
void ScrollUp() {
    for (int r = CurrentWindow.top; r < CurrentWindow.bottom; ++r) CopyRow(r + 1, r);
    BlankRow(CurrentWindow.bottom);
}

// Cursor to the start of the next row, scrolling at the bottom.
void NextLine() {
    CursorX = 0;
    if (CursorY + 1 < WindowHeight()) ++CursorY;
    else ScrollUp();
}

}  // namespace

void SetWindow(int left, int top, int right, int bottom) {
    CurrentWindow = {static_cast<uint8_t>(left - 1), static_cast<uint8_t>(top - 1),
                     static_cast<uint8_t>(right - 1), static_cast<uint8_t>(bottom - 1)};
    GotoXY(1, 1);
}

void GotoXY(int col, int row) {
    if (col < 1 || row < 1 || col > WindowWidth() || row > WindowHeight()) return;
    CursorX = col - 1;
    CursorY = row - 1;
    PlaceHardwareCursor();
}

int WhereX() { return CursorX + 1; }
int WhereY() { return CursorY + 1; }

void ClrScr() {
    for (int r = CurrentWindow.top; r <= CurrentWindow.bottom; ++r) BlankRow(r);
    GotoXY(1, 1);
}

void InsLine() {
    const int row0 = CurrentWindow.top + CursorY;
    for (int r = CurrentWindow.bottom; r > row0; --r) CopyRow(r - 1, r);
    BlankRow(row0);
}

void WriteText(std::string_view text) {
    for (char c : text) {
        AbsCell(CurrentWindow.left + CursorX, CurrentWindow.top + CursorY) = {static_cast<uint8_t>(c), TextAttr};
        if (++CursorX >= WindowWidth()) NextLine();
    }
    PlaceHardwareCursor();
}

void WriteLn() {
    NextLine();
    PlaceHardwareCursor();
}
