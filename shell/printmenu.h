// The print menu of Alt-P.
#pragma once

#include <cstdint>

// The highlighted item of the print menu, 1-8.
extern uint8_t PrintMenuItem;

// Alt-P: the print menu, then the chosen output.
void PrintCommand();
