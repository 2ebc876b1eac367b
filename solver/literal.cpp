// The literal covering search: the steps of the definition on a board of its own,
// with a stack of placement entries, a flag per piece and the orientation table.
#include "solver/literal.h"

#include <cstring>

#include "model/board.h"
#include "model/pieces.h"
#include "solver/run.h"
#include "solver/store.h"

namespace {

// The stack holds four words per placed piece, one level more while it is opened.
constexpr int StackWords = SearchEntryWords * (PieceCount + 1);

// The state of the literal search, as its steps name it.
struct LiteralState {
    int depth;        // the level being filled, counted from 1
    int anchor;       // the free square the current level must cover
    int piece;        // the piece tried at the current level, -1 before the first
    int cursor;       // the board position worked on
    int runPos;       // the next byte to read in the orientation table
    uint8_t letter;   // the letter of the piece placed or removed
    uint8_t board[BoardCells + 2];
    bool blocked[PieceCount];
    uint16_t stack[StackWords];
    int size;         // words in use
};
LiteralState Search;

// Pushes one word onto the stack.
void Push(int word) { Search.stack[Search.size++] = static_cast<uint16_t>(word); }

// Pops the top word of the stack.
int Pop() { return Search.stack[--Search.size]; }

// A word of the top entry of the stack.
int Top(int word) { return Search.stack[Search.size - SearchEntryWords + word]; }

// The byte of the orientation table at a position.
int RunByte(int pos) { return OrientationTable[static_cast<size_t>(pos)]; }

// The whole entries of the stack.
int Entries() { return Search.size / SearchEntryWords; }

// The board and the stack's entries as they are now, for the sink.
void PaintNow(void*, uint8_t* board, uint16_t* entries) {
    std::memcpy(board, Search.board, sizeof Search.board);
    if (entries != nullptr) std::memcpy(entries, Search.stack, sizeof(uint16_t) * SearchEntryWords * Entries());
}

SearchView Now() { return SearchView{&Search, Entries(), PaintNow}; }

// A complete covering on the board: when the filter accepts it, it is taken by its
// placement words. False when the search must stop.
bool ReportCovering() {
    const SearchProblem& problem = *Running.problem;
    if (!FilterAccepts(Search.board[problem.symmetryPair[0]], Search.board[problem.symmetryPair[1]])) return true;
    uint16_t words[PieceCount];
    const int n = problem.pieces;
    for (int i = 0; i < n; ++i) {
        const uint16_t* e = Search.stack + SearchEntryWords * i;
        words[i] = PlacementWord(e[WordPiece], e[WordRunStart], e[WordAnchor]);
    }
    return TakeCovering(words, n, Now());
}

}  // namespace

// The search as defined, step by step; the labels are the steps' names.
bool LiteralSearch(SearchView& end) {
    const SearchProblem& problem = *Running.problem;
    const int target = problem.pieces;
    // Start: an empty stack, no solutions.
    std::memcpy(Search.board, problem.board, sizeof Search.board);
    for (int p = 0; p < PieceCount; ++p) Search.blocked[p] = ((problem.blocked >> p) & 1) != 0;
    Search.size = 0;
    Search.depth = 0;
    Search.cursor = 0;
    bool whole = false;

    // Open a level: the next free square in scan order is its anchor.
OpenLevel:
    while (Search.board[Search.cursor] != Free) ++Search.cursor;
    Search.anchor = Search.cursor;
    ++Search.depth;
    Search.piece = -1;

    // Redraw and poll the keyboard when due.
CheckProgress:
    if (!PollSink(Now())) goto Stop;

    // The next piece in table order, skipping blocked ones. Past the last one the
    // level is exhausted and the piece of the level below moves on.
NextPiece:
    ++Search.piece;
    if (Search.piece >= PieceCount) {
        --Search.depth;
        if (Search.depth == 0) {
            whole = true;
            goto Stop;
        }
        Search.letter = static_cast<uint8_t>(Top(WordLetter));
        goto TakeOff;
    }
    if (Search.blocked[Search.piece]) goto NextPiece;
    Search.blocked[Search.piece] = true;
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
        Search.blocked[Search.piece] = false;
        goto CheckProgress;
    }

    // Write the letter and follow the run while its cells are free. A whole run
    // opens the next level or, at the last level, completes a covering.
Place:
    Search.board[Search.cursor] = Search.letter;
    {
        const int step = RunByte(Search.runPos++);
        if (step == End) {
            Search.cursor = Top(WordAnchor);
            if (Search.depth < target) goto OpenLevel;
            if (!ReportCovering()) goto Stop;
            goto TakeOff;
        }
        Search.cursor += step;
    }
    if (Search.board[Search.cursor] == Free) goto Place;

TakeOff:
    // Take the piece off: exactly the cells Place wrote, up to the cell that did not
    // fit or all five; then go on with its next orientation.
    Search.cursor = Top(WordAnchor);
    Search.runPos = Top(WordRunStart);
    while (Search.board[Search.cursor] == Search.letter) {
        Search.board[Search.cursor] = Free;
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

Stop:
    end = Now();
    return whole;
}
