// The covering search: the literal depth-first search over the first free square in
// scan order, and the report of each covering it finds.
#include "solver/search.h"

#include <cstring>

#include "model/board.h"
#include "model/pieces.h"
#include "screen/platform.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "shell/shell.h"
#include "solver/fastsearch.h"
#include "solver/store.h"
#include "solver/symmetry.h"
#include "solver/view.h"

uint32_t NextCheckTime;

namespace {

constexpr uint8_t KeyCtrlC = 3;
constexpr uint8_t KeyEsc = 27;
constexpr uint32_t CheckInterval = 4;

bool StopAfterNext;

// Pushes one word onto the placement array.
void Push(uint16_t w) { PlacementArray[StackSize++] = w; }
// Pops one word off the placement array.
uint16_t Pop() { return PlacementArray[--StackSize]; }

}  // namespace

bool ProgressCheck() {
    if (PlatformTickCount() > NextCheckTime) {
        DrawWorkingBoard();
        NextCheckTime = PlatformTickCount() + CheckInterval;
        if (PlatformKeyWaiting()) {
            const uint8_t key = GetKey();
            if (SpecialKey && key == KeyCtrlC) return false;
            if (SpecialKey && key == KeyEsc) StopAfterNext = true;
        }
    }
    return true;
}

bool ReportCovering() {
    if (!AcceptSolution()) return true;
    ++SolutionCount;
    ShowCount();
    DrawWorkingBoard();
    ToneLow();
    ShowSolutionView(false);
    StoreSolution(TargetCount);
    return !StopAfterNext && SolutionCount < MaxSolutions;
}

void StartReports() {
    StopAfterNext = false;
    std::memset(PlacementArray, 0, sizeof PlacementArray);
    StackSize = 0;
    SolutionCount = 0;
    ShowCount();
}

void LiteralSearch() {
    StartReports();
    int depth = 0;
    if (TargetCount == 0) return;
    int cursor = ShapeBox.firstFree;
    int anchor = 0;
    int piece = 0;
    int run = 0;
    char letter = 0;
    enum Step { Open, Check, NextPiece, TryOrientation, Place, TakeOff };
    Step step = Open;
    for (;;) {
        switch (step) {
        case Open:
            while (Board[cursor] != Free) ++cursor;
            anchor = cursor;
            ++depth;
            piece = -1;
            step = Check;
            break;
        case Check:
            if (!ProgressCheck()) return;
            step = NextPiece;
            break;
        case NextPiece:
            ++piece;
            if (piece > PieceCount - 1) {
                --depth;
                if (depth == 0) {
                    DrawPlainBoard();
                    return;
                }
                letter = static_cast<char>(PlacementArray[StackSize - 3]);
                step = TakeOff;
                break;
            }
            if (PieceTable[piece].blocked != 0) break;
            PieceTable[piece].blocked = 1;
            Push(static_cast<uint16_t>(piece));
            letter = PieceTable[piece].letter;
            Push(static_cast<uint16_t>(letter));
            run = PieceTable[piece].orientationStart;
            cursor = anchor;
            step = TryOrientation;
            break;
        case TryOrientation:
            Push(static_cast<uint16_t>(run));
            Push(static_cast<uint16_t>(cursor));
            if (OrientationTable[run] == 0) {
                anchor = Pop();
                Pop();
                Pop();
                piece = Pop();
                PieceTable[piece].blocked = 0;
                step = Check;
                break;
            }
            step = Place;
            break;
        case Place: {
            Board[cursor] = static_cast<uint8_t>(letter);
            const int8_t b = OrientationTable[run++];
            if (b == End) {
                cursor = PlacementArray[StackSize - 1];
                if (depth < TargetCount) {
                    step = Open;
                    break;
                }
                if (!ReportCovering()) return;
                step = TakeOff;
                break;
            }
            cursor += b;
            if (Board[cursor] != Free) step = TakeOff;
            break;
        }
        case TakeOff:
            cursor = PlacementArray[StackSize - 1];
            run = PlacementArray[StackSize - 2];
            while (Board[cursor] == static_cast<uint8_t>(letter) && OrientationTable[run] != End) {
                Board[cursor] = Free;
                cursor += OrientationTable[run++];
            }
            if (Board[cursor] == static_cast<uint8_t>(letter) && OrientationTable[run] == End) Board[cursor] = Free;
            cursor = Pop();
            run = Pop();
            while (OrientationTable[run] != End) ++run;
            ++run;
            step = TryOrientation;
            break;
        }
    }
}

void CoverSearch() { FastSearch(); }
