// The covering search: the literal step-by-step search, the reporting path that every
// engine shares (filter, count, display, tone, store) and the progress check that
// paces the redraws and key polls by the timer tick.
#include "solver/search.h"

#include "model/board.h"
#include "model/pieces.h"
#include "screen/platform.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "shell/shell.h"
#include "solver/store.h"
#include "solver/symmetry.h"
#include "solver/view.h"

uint32_t NextCheckTime;
bool StopAfterNext;
bool ForceLiteralSearch;
int SearchThreads;
bool (*CoveringHook)();

namespace {

// Ticks between two progress checks (about 0.22 seconds).
constexpr uint32_t CheckInterval = 4;
// The words of one entry of the placement array.
constexpr int WordLetter = 1, WordRunStart = 2, WordAnchor = 3;
constexpr int EntryWords = 4;

// The state of the literal search, as its steps name it.
struct LiteralState {
    int depth;        // the level being filled, counted from 1
    int anchor;       // the free square the current level must cover
    int piece;        // the piece tried at the current level, -1 before the first
    int cursor;       // the board position worked on
    int runPos;       // the next byte to read in the orientation table
    uint8_t letter;   // the letter of the piece placed or removed
};
LiteralState S;

// Pushes one word onto the placement array.
void Push(int word) { PlacementArray[StackSize++] = static_cast<uint16_t>(word); }

// Pops the top word of the placement array.
int Pop() { return PlacementArray[--StackSize]; }

// A word of the top entry of the placement array.
int Top(int word) { return PlacementArray[StackSize - EntryWords + word]; }

// The byte of the orientation table at a position.
int RunByte(int pos) { return OrientationTable[static_cast<size_t>(pos)]; }

}  // namespace

// Runs the one engine there is: the literal search.
void CoverSearch() { LiteralSearch(); }

// Counts, shows, announces and stores an accepted covering; false when the search must stop.
bool ReportCovering() {
    if (!AcceptSolution()) return true;
    ++SolutionCount;
    ShowCount();
    DrawWorkingBoard();
    ToneLow();
    ShowSolutionView(false);
    StoreSolution(TargetCount);
    if (CoveringHook != nullptr && !CoveringHook()) return false;
    return !StopAfterNext && SolutionCount < MaxSolutions;
}

// Every 4 ticks: redraws the working board and reads a waiting key; false on Ctrl-C.
bool ProgressCheck() {
    const uint32_t now = PlatformTickCount();
    if (now < NextCheckTime) return true;
    DrawWorkingBoard();
    NextCheckTime = now + CheckInterval;
    if (!PlatformKeyWaiting()) return true;
    const uint8_t key = GetKey();
    if (SpecialKey && key == Key::CtrlC) return false;
    if (SpecialKey && key == Key::Esc) StopAfterNext = true;
    return true;
}

// The search as defined, step by step; the labels are the steps' names.
void LiteralSearch() {
    // Start.
    StopAfterNext = false;
    for (uint16_t& w : PlacementArray) w = 0;
    StackSize = 0;
    SolutionCount = 0;
    ShowCount();
    S.depth = 0;
    if (TargetCount == 0) return;
    S.cursor = ShapeBox.firstFree;

OpenLevel:
    while (Board[S.cursor] != Free) ++S.cursor;
    S.anchor = S.cursor;
    ++S.depth;
    S.piece = -1;

CheckProgress:
    if (!ProgressCheck()) return;

NextPiece:
    ++S.piece;
    if (S.piece >= PieceCount) {
        --S.depth;
        if (S.depth == 0) {
            DrawPlainBoard();
            return;
        }
        S.letter = static_cast<uint8_t>(Top(WordLetter));
        goto TakeOff;
    }
    if (PieceTable[S.piece].blocked != 0) goto NextPiece;
    PieceTable[S.piece].blocked = 1;
    Push(S.piece);
    Push(PieceTable[S.piece].letter);
    S.letter = static_cast<uint8_t>(PieceTable[S.piece].letter);
    S.runPos = PieceTable[S.piece].orientationStart;
    S.cursor = S.anchor;

TryOrientation:
    Push(S.runPos);
    Push(S.cursor);
    if (RunByte(S.runPos) == 0) {
        S.anchor = Pop();
        Pop();
        S.letter = static_cast<uint8_t>(Pop());
        S.piece = Pop();
        PieceTable[S.piece].blocked = 0;
        goto CheckProgress;
    }

Place:
    Board[S.cursor] = S.letter;
    {
        const int step = RunByte(S.runPos++);
        if (step == End) {
            S.cursor = Top(WordAnchor);
            if (S.depth < TargetCount) goto OpenLevel;
            if (!ReportCovering()) return;
            goto TakeOff;
        }
        S.cursor += step;
    }
    if (Board[S.cursor] == Free) goto Place;

TakeOff:
    // Clears exactly the cells Place wrote: up to the cell that did not fit, or all
    // five.
    S.cursor = Top(WordAnchor);
    S.runPos = Top(WordRunStart);
    while (Board[S.cursor] == S.letter) {
        Board[S.cursor] = Free;
        const int step = RunByte(S.runPos);
        if (step == End) break;
        S.cursor += step;
        ++S.runPos;
    }
    S.cursor = Pop();
    S.runPos = Pop();
    while (RunByte(S.runPos) != End) ++S.runPos;
    ++S.runPos;
    goto TryOrientation;
}
