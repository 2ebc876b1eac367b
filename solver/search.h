// The covering search.
#pragma once

#include <cstdint>

// The timer tick at which the next progress redraw and key poll are due.
extern uint32_t NextCheckTime;

// Covers the board with TargetCount distinct allowed pieces, reporting every
// accepted covering in the literal order.
void CoverSearch();

// The reference search: covers the first free square in scan order, pieces in table
// order, orientations in table order.
void LiteralSearch();

// Starts the reports of a search: no stop requested, the placement array empty, the
// solution count 0 and shown.
void StartReports();

// Hands the complete covering now on the board (its pieces in entries 0 to N-1 of the
// placement array) to the filter, the count, the views and the store; false when the
// search must stop.
bool ReportCovering();

// Redraws the working board and polls the keys when 4 ticks have passed; false on
// Ctrl-C.
bool ProgressCheck();
