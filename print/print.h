// The print command: the print menu and the driver that writes every stored solution
// into an output file.
#pragma once

#include <cstdint>

// The chosen output kind 1-5 and its 5-character menu text.
extern uint8_t PrintType;
extern const char* const PrintTypeNames[6];  // [0] unused

// Alt-P: the print menu, then the chosen output.
void PrintCommand();
