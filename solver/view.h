// Drawing the board in the working view and the solution view, painting a stored
// solution onto the board, and browsing the solution list.
#pragma once

#include <cstdint>

// Rows of the shape's box hidden above the solution view.
extern uint8_t ScrollOffset;
// The 1-based position of the shown solution in the list; 0 when none is shown.
extern uint16_t CurrentSolutionNumber;

void ClearViews();
void DrawWorkingBoard();
void DrawPlainBoard();
// The solution line (with or without the number) and the solution view.
void ShowSolutionView(bool withNumber);
// Puts the decoded solution of the placement array onto the board.
void PaintSolution();
void ShowCurrentSolution();
void BrowseFirst();
void BrowseLast();
void BrowsePrevious();
void BrowseNext();
