// The turns and mirrors of a rectangular box of squares.
#include "solver/boxmoves.h"

void MoveInBox(int g, int dx, int dy, int r, int c, int& r2, int& c2) {
    switch (g) {
    case 0: r2 = r; c2 = c; break;
    case 1: r2 = r; c2 = dx - c; break;
    case 2: r2 = dy - r; c2 = c; break;
    case 3: r2 = dy - r; c2 = dx - c; break;
    case 4: r2 = c; c2 = r; break;
    case 5: r2 = dx - c; c2 = dx - r; break;
    case 6: r2 = c; c2 = dx - r; break;
    default: r2 = dx - c; c2 = r; break;
    }
}
