// The covering search.
#pragma once

#include <cstdint>

// The timer tick at which the next progress redraw and key poll are due.
extern uint32_t NextCheckTime;

// Covers the board with TargetCount distinct allowed pieces, reporting every
// accepted covering in the literal order.
void CoverSearch();
