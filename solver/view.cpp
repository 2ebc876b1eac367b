// Board views and browsing (not yet built).
#include "solver/view.h"

uint8_t ScrollOffset;
uint16_t CurrentSolutionNumber;

void ClearViews() {}
void DrawWorkingBoard() {}
void DrawPlainBoard() {}
void ShowSolutionView(bool) {}
void PaintSolution() {}
void ShowCurrentSolution() {}
void BrowseFirst() {}
void BrowseLast() {}
void BrowsePrevious() {}
void BrowseNext() {}
