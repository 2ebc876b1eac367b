// The print command's driver, which writes every stored solution into an output file
// (its menu is in shell/printmenu.h).
#pragma once

#include <cstdint>

#include "files/fileio.h"

// Output kinds, the numbers of the print menu's items.
constexpr uint8_t PrintAscii = 1, PrintBin = 2, PrintEpson = 3, PrintLaser = 4, PrintConfig = 5;
constexpr uint8_t PrintPdf = 6, PrintSvg = 7, PrintPng = 8;
constexpr int PrintKindCount = 8;

// The chosen output kind 1-8 and its 5-character menu text.
extern uint8_t PrintType;
extern const char* const PrintTypeNames[PrintKindCount + 1];  // [0] unused

// The base name of the output files when no file name is set.
inline constexpr const char* DefaultFileName = "$quadr$";

// Writes every stored solution as output kind 1-4 or 6-8 into the file name with the
// kind's extension (NAME-1.png, NAME-2.png, ... for PNG pages); nothing when no
// solution is stored. The error of the first failed write, if any (the unfinished file
// dropped).
FileError PrintSolutions(uint8_t kind);
