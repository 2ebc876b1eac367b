// Drawing the board in the working view and the solution view, and browsing the
// solution list; the painting of a stored solution onto the board comes with it.
#pragma once

#include <cstdint>

#include "solver/paint.h"

// Rows of the shape's box hidden above the solution view.
extern uint8_t ScrollOffset;
// The 1-based position of the shown solution in the list; 0 when none is shown.
extern uint16_t CurrentSolutionNumber;

void ClearViews();
void DrawWorkingBoard();
void DrawPlainBoard();
// The solution line (with or without the number) and the solution view.
void ShowSolutionView(bool withNumber);
void ShowCurrentSolution();
void BrowseFirst();
void BrowseLast();
void BrowsePrevious();
void BrowseNext();
