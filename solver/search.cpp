// The covering search: the literal step-by-step search, the reporting path that every
// engine shares (filter, count, display, tone, store) and the progress check that
// paces the redraws and key polls by the timer tick.
#include "solver/search.h"

#include <algorithm>
#include <cstring>

#include "model/board.h"
#include "model/pieces.h"
#include "screen/clock.h"
#include "screen/platform.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "shell/shell.h"
#include "solver/fastsearch.h"
#include "solver/store.h"
#include "solver/symmetry.h"
#include "solver/view.h"

uint32_t NextCheckTime;
bool StopAfterNext;
bool ForceLiteralSearch;
int SearchThreads;
bool (*CoveringHook)();
bool CountOnly;
uint64_t CoveringsCounted;
bool (*ClassHook)(const uint16_t* words, int n);
uint64_t ClassesCounted;

namespace {

// Ticks between two progress checks (about 0.22 seconds).
constexpr uint32_t CheckInterval = 4;

// The newest accepted covering, whose drawing (the count field, the working view and
// the solution view) waits until the screen is shown: its placement words.
uint16_t Newest[PieceCount];
bool NewestDue;

// The state of the literal search, as its steps name it.
struct LiteralState {
    int depth;        // the level being filled, counted from 1
    int anchor;       // the free square the current level must cover
    int piece;        // the piece tried at the current level, -1 before the first
    int cursor;       // the board position worked on
    int runPos;       // the next byte to read in the orientation table
    uint8_t letter;   // the letter of the piece placed or removed
};
LiteralState Search;

// Pushes one word onto the placement array.
void Push(int word) { PlacementArray[StackSize++] = static_cast<uint16_t>(word); }

// Pops the top word of the placement array.
int Pop() { return PlacementArray[--StackSize]; }

// A word of the top entry of the placement array.
int Top(int word) { return PlacementArray[StackSize - EntryWords + word]; }

// The byte of the orientation table at a position.
int RunByte(int pos) { return OrientationTable[static_cast<size_t>(pos)]; }

}  // namespace

// Draws the newest covering as its report would have, leaving the board and the
// placement array as they are.
void ShowNewestCovering() {
    if (!NewestDue) return;
    NewestDue = false;
    ShowCount();
    uint8_t board[sizeof Board];
    uint16_t entries[EntryWords * PieceCount];
    const size_t words = sizeof(uint16_t) * EntryWords * PiecesPerSolution;
    const uint16_t stackSize = StackSize;
    std::memcpy(board, Board, sizeof Board);
    std::memcpy(entries, PlacementArray, words);
    DecodeSolution(Newest, PiecesPerSolution);
    PaintSolution();
    DrawWorkingBoard();
    ShowSolutionView(false);
    std::memcpy(PlacementArray, entries, words);
    std::memcpy(Board, board, sizeof Board);
    StackSize = stackSize;
}

void NoteNewestCovering(const uint16_t* words) {
    std::memcpy(Newest, words, sizeof(uint16_t) * TargetCount);
    NewestDue = true;
}

// The start of every search: no stop asked for, the placement array empty, no
// solutions yet; the screen shows the newest covering whenever it is shown.
void StartReports() {
    StopAfterNext = false;
    std::fill(std::begin(PlacementArray), std::end(PlacementArray), 0);
    StackSize = 0;
    SolutionCount = 0;
    ShowCount();
    NewestDue = false;
    PlatformSetShowHook(ShowNewestCovering);
}

// Runs the fast search, or the literal one when it is forced, and draws its newest
// covering if that is still due.
void CoverSearch() {
    CoveringsCounted = 0;
    ClassesCounted = 0;
    if (ForceLiteralSearch) LiteralSearch();
    else FastSearch();
    ShowNewestCovering();
    PlatformSetShowHook(nullptr);
}

// Counts, shows, announces and stores an accepted covering (only counts it with
// CountOnly); false when the search must stop.
bool ReportCovering() {
    if (!AcceptSolution()) return true;
    if (CountOnly) {
        ++CoveringsCounted;
        if (ClassHook != nullptr) {
            uint16_t words[PieceCount];
            for (int i = 0; i < TargetCount; ++i) words[i] = EncodePlacement(i);
            ClassesCounted += ClassHook(words, TargetCount) ? 1 : 0;
        }
        return (CoveringHook == nullptr || CoveringHook()) && !StopAfterNext;
    }
    ++SolutionCount;
    StoreSolution(TargetCount);
    NoteNewestCovering(SolutionList.tail->words);
    ToneLow();
    if (CoveringHook != nullptr && !CoveringHook()) return false;
    return !StopAfterNext && SolutionCount < MaxSolutions;
}

// Every 4 ticks: redraws the working board and reads a waiting key; false on Ctrl-C.
bool ProgressCheck() {
    const uint32_t now = PlatformTickCount();
    if (now < NextCheckTime) return true;
    ShowNewestCovering();
    DrawWorkingBoard();
    NextCheckTime = now + CheckInterval;
    if (!PlatformKeyWaiting()) return true;
    // The search waits while the key is served (F1 shows help until it is closed);
    // the elapsed time covered by a help page is shown again at once.
    PauseSearchWorkers(true);
    const uint8_t key = GetKey();
    PauseSearchWorkers(false);
    if (SpecialKey && key == Key::AfterHelp) ShowClock(ClockElapsed);
    if (SpecialKey && key == Key::CtrlC) return false;
    if (SpecialKey && key == Key::Esc) StopAfterNext = true;
    return true;
}

// The search as defined, step by step; the labels are the steps' names.
void LiteralSearch() {
    // Start: an empty stack, no solutions.
    StartReports();
    Search.depth = 0;
    if (TargetCount == 0) return;
    Search.cursor = ShapeBox.firstFree;

    // Open a level: the next free square in scan order is its anchor.
OpenLevel:
    while (Board[Search.cursor] != Free) ++Search.cursor;
    Search.anchor = Search.cursor;
    ++Search.depth;
    Search.piece = -1;

    // Redraw and poll the keyboard when due.
CheckProgress:
    if (!ProgressCheck()) return;

    // The next piece in table order, skipping blocked ones. Past the last one the
    // level is exhausted and the piece of the level below moves on.
NextPiece:
    ++Search.piece;
    if (Search.piece >= PieceCount) {
        --Search.depth;
        if (Search.depth == 0) {
            ShowNewestCovering();
            DrawPlainBoard();
            return;
        }
        Search.letter = static_cast<uint8_t>(Top(WordLetter));
        goto TakeOff;
    }
    if (PieceTable[Search.piece].blocked != 0) goto NextPiece;
    PieceTable[Search.piece].blocked = 1;
    Push(Search.piece);
    Push(PieceTable[Search.piece].letter);
    Search.letter = static_cast<uint8_t>(PieceTable[Search.piece].letter);
    Search.runPos = PieceTable[Search.piece].orientationStart;
    Search.cursor = Search.anchor;

    // The next orientation of the piece; after the last one the piece is taken back
    // and the next piece is tried.
TryOrientation:
    Push(Search.runPos);
    Push(Search.cursor);
    if (RunByte(Search.runPos) == 0) {
        Search.anchor = Pop();
        Pop();
        Search.letter = static_cast<uint8_t>(Pop());
        Search.piece = Pop();
        PieceTable[Search.piece].blocked = 0;
        goto CheckProgress;
    }

    // Write the letter and follow the run while its cells are free. A whole run
    // opens the next level or, at the last level, completes a covering.
Place:
    Board[Search.cursor] = Search.letter;
    {
        const int step = RunByte(Search.runPos++);
        if (step == End) {
            Search.cursor = Top(WordAnchor);
            if (Search.depth < TargetCount) goto OpenLevel;
            if (!ReportCovering()) return;
            goto TakeOff;
        }
        Search.cursor += step;
    }
    if (Board[Search.cursor] == Free) goto Place;

TakeOff:
    // Take the piece off: exactly the cells Place wrote, up to the cell that did not
    // fit or all five; then go on with its next orientation.
    Search.cursor = Top(WordAnchor);
    Search.runPos = Top(WordRunStart);
    while (Board[Search.cursor] == Search.letter) {
        Board[Search.cursor] = Free;
        const int step = RunByte(Search.runPos);
        if (step == End) break;
        Search.cursor += step;
        ++Search.runPos;
    }
    Search.cursor = Pop();
    Search.runPos = Pop();
    while (RunByte(Search.runPos) != End) ++Search.runPos;
    ++Search.runPos;
    goto TryOrientation;
}
