// Helpers shared by the in-process tests: the screen cells read back, and the
// toolkit's state put back to what a dialog expects at the start.
#pragma once

#include <cstdint>
#include <string>

#include "screen/toolkit.h"

// count characters of the screen from (col, row), as code page 437 bytes.
inline std::string ScreenText(int col, int row, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(ScreenMem[(row - 1) * ScreenCols + col - 1 + i].ch);
    return s;
}

inline uint8_t ScreenAttr(int col, int row) { return ScreenMem[(row - 1) * ScreenCols + col - 1].attr; }

// The colour table chosen, the screen blank in yellow on brown, the whole screen the
// window, no queued keys, no hot keys, no help hook, insert mode on.
inline void ResetToolkit() {
    InitVideo();
    for (ScreenCell& c : ScreenMem) c = {' ', 0x6E};
    SetWindow(1, 1, ScreenCols, ScreenRows);
    KeyQueue = {};
    HotKeys.reset();
    HelpHook = nullptr;
    InsertMode = true;
}
