// A stored solution put onto the board, for the views, the printouts and the pages.
#include "solver/paint.h"

#include "model/board.h"
#include "model/pieces.h"
#include "solver/store.h"

void PaintSolution() {
    Uncover();
    for (int i = 0; i < PiecesPerSolution; ++i) {
        const uint16_t* e = PlacementArray + EntryWords * i;
        const uint8_t letter = static_cast<uint8_t>(e[WordLetter]);
        if (letter == 0) continue;
        int pos = e[WordAnchor];
        if (pos < BoardCells) Board[pos] = letter;
        for (int k = 0; k < RunLength - 1; ++k) {
            pos += OrientationTable[static_cast<size_t>(e[WordRunStart] + k)];
            if (pos >= 0 && pos < BoardCells) Board[pos] = letter;
        }
    }
}
