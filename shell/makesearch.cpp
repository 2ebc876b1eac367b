// The Make command's search: its problem taken from the working state, and the sink
// that stores, announces and draws what the search finds and reads the keys.
#include "shell/makesearch.h"

#include <algorithm>
#include <cstring>

#include "model/board.h"
#include "model/pieces.h"
#include "screen/clock.h"
#include "screen/platform.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "shell/shell.h"
#include "shell/view.h"
#include "solver/store.h"
#include "solver/symmetry.h"
#include "solver/working.h"

MakeSearchSettings MakeSearch;
uint32_t NextCheckTime;

namespace {

// Ticks between two progress checks (about 0.22 seconds).
constexpr uint32_t CheckInterval = 4;

// The newest accepted covering, whose drawing (the count field, the working view and
// the solution view) waits until the screen is shown: its placement words.
uint16_t Newest[PieceCount];
bool NewestDue;

// Notes a stored covering as the newest one, to be drawn when the screen is shown.
void NoteNewestCovering(const uint16_t* words) {
    std::memcpy(Newest, words, sizeof(uint16_t) * TargetCount);
    NewestDue = true;
}

// The start of every search: the placement array empty, no solutions, the count
// field showing 0; the screen shows the newest covering whenever it is shown.
void StartReports() {
    std::fill(std::begin(PlacementArray), std::end(PlacementArray), 0);
    StackSize = 0;
    SolutionCount = 0;
    ShowCount();
    NewestDue = false;
    PlatformSetShowHook(ShowNewestCovering);
}

// Puts the view's position on the board and into the placement array.
void TakePosition(const SearchView& view) {
    view.paint(view.engine, Board, PlacementArray);
    StackSize = static_cast<uint16_t>(EntryWords * view.placed);
}

// An accepted covering: stored (counted only in a count, by the search), then handed
// to the request's check.
bool OnCovering(void* context, const uint16_t* words, int n, const SearchView& view) {
    const MakeRequest& request = *static_cast<const MakeRequest*>(context);
    const bool room = request.countOnly || StoreCovering(words, n);
    if (request.afterCovering != nullptr) {
        TakePosition(view);
        if (!request.afterCovering()) return false;
    }
    return room;
}

// Every 4 ticks: redraws the working board and reads a waiting key. Ctrl-C stops the
// search, Esc stops it after its next covering.
SearchPoll OnPoll(void*, const SearchView& view) {
    const uint32_t now = PlatformTickCount();
    if (now < NextCheckTime) return SearchPoll::Continue;
    view.paint(view.engine, Board, nullptr);
    ShowNewestCovering();
    DrawWorkingBoard();
    NextCheckTime = now + CheckInterval;
    if (!PlatformKeyWaiting()) return SearchPoll::Continue;
    // The search waits while the key is served (F1 shows help until it is closed);
    // the elapsed time covered by a help page is shown again at once.
    PauseSearchWorkers(true);
    const uint8_t key = GetKey();
    PauseSearchWorkers(false);
    if (SpecialKey && key == Key::AfterHelp) ShowClock(ClockElapsed);
    if (SpecialKey && key == Key::CtrlC) return SearchPoll::StopNow;
    if (SpecialKey && key == Key::Esc) return SearchPoll::StopAfterNext;
    return SearchPoll::Continue;
}

// The end: a whole search leaves the bare board drawn; one that stopped leaves the
// placements it stopped at on the board, their pieces blocked.
void OnEnd(void*, const SearchResult& result, const SearchView& view) {
    TakePosition(view);
    if (result.stop == SearchStop::Whole) {
        ShowNewestCovering();
        DrawPlainBoard();
        return;
    }
    for (int i = 0; i < view.placed; ++i) PieceTable[PlacementArray[EntryWords * i + WordPiece]].blocked = 1;
}

}  // namespace

bool StoreCovering(const uint16_t* words, int n) {
    ++SolutionCount;
    uint16_t* stored = NewSolutionWords(n);
    std::copy(words, words + n, stored);
    NoteNewestCovering(stored);
    ToneLow();
    return SolutionCount < MaxSolutions;
}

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

SearchResult CoverSearch(const MakeRequest& request) {
    SearchProblem problem = WorkingSearchProblem(TargetCount);
    problem.threads = MakeSearch.threads;
    problem.literal = MakeSearch.literal;
    problem.countOnly = request.countOnly;
    problem.handOver = MakeSearch.handOver;
    problem.classJudge = request.classJudge;
    SearchSink sink;
    sink.context = const_cast<MakeRequest*>(&request);
    sink.covering = request.countOnly && request.afterCovering == nullptr ? nullptr : OnCovering;
    sink.poll = OnPoll;
    sink.end = OnEnd;
    StartReports();
    const SearchResult result = SearchCoverings(problem, sink);
    ShowNewestCovering();
    PlatformSetShowHook(nullptr);
    return result;
}
