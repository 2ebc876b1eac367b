// The file picker (not yet built).
#include "files/picker.h"

uint16_t PdtPickPosition = 1;
uint16_t BinPickPosition = 1;

bool PickFile(const char*, const char*, uint16_t&) { return false; }
