// The file picker: a drop-down list of the matching files of the current directory.
#pragma once

#include <cstdint>
#include <string>

// The remembered positions of the two lists.
extern uint16_t PdtPickPosition;
extern uint16_t BinPickPosition;

// Lists the files matching pattern ("*.pdt" or "*.bin") under the title and lets
// the user choose one. On true FileName holds the chosen base name and remembered
// the chosen entry's number; on false neither changes.
bool PickFile(const char* pattern, const char* title, uint16_t& remembered);
