// The commands of the main loop, one procedure per key.
#pragma once

#include <cstdint>
#include <string>

// Runs the command of a special key; keys without a command do nothing.
void RunCommand(uint8_t key);

// Reads the problem file named on the command line (a ".pdt" or a ".bin" file, told
// by its extension) before start-up, and makes its folder the current directory. A
// file that cannot be read ends the program as Load or Bin ends it.
void ReadStartFile(const std::string& path);
// Shows the file that ReadStartFile read, as Load or Bin shows a file picked from its
// list; nothing when none was read.
void OpenStartFile();
