// The file picker: a drop-down list of the matching files of the current directory.
#pragma once

#include <cstdint>
#include <string>

// The remembered positions of the two lists: the entry chosen last, 1 at start.
extern uint16_t PdtPickPosition;
extern uint16_t BinPickPosition;

// The most names the list holds.
constexpr int MaxPickNames = 255;
// The characters of a name the list shows.
constexpr int PickNameWidth = 8;

// Lists the files matching pattern ("*.pdt" or "*.bin", matched in any case) under
// the title and lets the user choose one; a name is shown as far as the screen's
// characters can show it (UTF-8 names, Utf8ToProgramFont). On true FileName holds the chosen base name
// (the name without its extension, in full even when the list shows only its first 8
// characters), PickedFileName its real name, and remembered the chosen entry's
// number; on false (no matching file, or Esc) nothing changes.
bool PickFile(const char* pattern, const char* title, uint16_t& remembered);

// Makes the named file of the current directory the chosen one, as if it had been
// picked from the list for pattern: FileName its base name, PickedFileName the name,
// and remembered its entry's number when the list holds it.
void ChooseFile(const std::string& name, const char* pattern, uint16_t& remembered);
