// The print command (not yet built).
#include "print/print.h"

uint8_t PrintType = 1;
const char* const PrintTypeNames[6] = {"", "ASCII", "BIN  ", "EPSON", "HPLJ2", "CONFG"};

void PrintCommand() {}
