// The line editor and the pick list (not yet built).
#include "screen/toolkit.h"

std::string EditResult;
uint8_t LastKey;
bool InsertMode = true;

void EditLine(int, int, int, const std::bitset<256>&, bool, uint8_t) {}
int PickList(const PickListSpec&) { return 1; }
