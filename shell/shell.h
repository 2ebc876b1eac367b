// Start-up, the main command loop with its menu, the orderly way out, and the reset
// to the empty problem.
#pragma once

#include <cstdint>
#include <string>

#include "files/fileio.h"

struct MenuItem {
    uint8_t col, row;
    uint8_t hotKey;
    const char* name;
};
constexpr int MenuItemCount = 12;
extern const MenuItem MenuTable[MenuItemCount + 1];  // [0] unused; items 1-12

// The highlighted menu item, 1-12.
extern uint8_t MenuIndex;

// Exit codes.
constexpr int ExitOk = 0;
constexpr int ExitNoDisplay = 10;
constexpr int ExitBreak = 255;


// The program: start-up, the main loop until Alt-X, the normal exit. A problem file
// named (a ".pdt" or ".bin" file; empty for none) is read before the screen is taken
// and shown as Load or Bin shows a picked file.
[[noreturn]] void ProgramMain(const std::string& problemFile);

// The one orderly way out after start-up: the saved screen restored, the tick
// unhooked, the standard font selected, the process ended with the code.
[[noreturn]] void Shutdown(int code);

// Ends the program with a run-time error: the clean-up of Shutdown, then one console
// line naming the error number and what failed; the number is the exit code.
[[noreturn]] void RunError(int number, const std::string& what);

// Ends the program on a failed file operation: RunError with its number and text, or
// Shutdown with its exit code when it has no text; nothing when nothing failed.
void EndIfFailed(const FileError& error);

// Returns the problem to the empty state; with resetPermissions every piece is
// allowed again.
void ResetProblem(bool resetPermissions);

// The tones: 4000 Hz after every Print command, 2000 Hz for every solution found.
void ToneHigh();
void ToneLow();
