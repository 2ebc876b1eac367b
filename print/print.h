// The print command: the print menu and the driver that writes every stored solution
// into an output file.
#pragma once

#include <cstdint>

// The chosen output kind 1-5 and its 5-character menu text.
extern uint8_t PrintType;
extern const char* const PrintTypeNames[6];  // [0] unused

// Output kinds, the numbers of the print menu's items.
constexpr uint8_t PrintAscii = 1, PrintBin = 2, PrintEpson = 3, PrintLaser = 4, PrintConfig = 5;

// The highlighted item of the print menu, 1-5.
extern uint8_t PrintMenuItem;

// The base name of the output files when no file name is set.
inline constexpr const char* DefaultFileName = "$quadr$";

// Alt-P: the print menu, then the chosen output.
void PrintCommand();
// Writes every stored solution as output kind 1-4 into the file name with the kind's
// extension; nothing when no solution is stored.
void PrintSolutions(uint8_t kind);
