// The two board views of the main screen (the working view on the right, the solution
// view on the left), and browsing the solution list with Home, End, PgUp and PgDn.
#include "shell/view.h"

#include <string>

#include "model/board.h"
#include "model/params.h"
#include "model/pieces.h"
#include "screen/font.h"
#include "screen/platform.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "solver/store.h"

uint8_t ScrollOffset;
uint16_t CurrentSolutionNumber;

namespace {

// Raw attributes of the board cells.
constexpr uint8_t AttrPiece = 0x1A;    // bright green on blue
constexpr uint8_t AttrFree = 0x20;     // black on green
constexpr uint8_t AttrOutside = 0x6E;  // the screen's yellow on brown
// Glyph pairs of the plain drawing: none outside, a square framed on all sides.
constexpr uint8_t PairNone = 0;
constexpr uint8_t PairFramed = 15;

// The working view: board row y to screen row y + 1, column x to screen column 2x + 46.
constexpr int WorkingRowOffset = 1, WorkingColOffset = 46;
// The solution view: column x to screen column 2x; 17 rows from screen row 6.
constexpr int SolutionColOffset = 0;
constexpr int ViewRows = 17;
// The areas ClearViews blanks: 32 cells of rows 2-24 from column 48 and of rows 6-22
// from column 2.
constexpr int ViewWidth = 32;
constexpr int WorkingLeft = 48, WorkingTop = 2, WorkingBottom = 24;
constexpr int SolutionLeft = 2, SolutionTop = 6, SolutionBottom = 22;
// The solution line: the number in 4 characters and a space, or five spaces.
constexpr int NumberWidth = 4;
// The field's right frame, the last cell a line reaches (a number of five digits
// with five missing letters).
constexpr int SolutionLineEnd = SolutionLineCol + SolutionLineWidth;
constexpr int PiecesShownAbove = 6;

// How a board cell looks: its glyph pair and attribute.
struct CellLook {
    uint8_t pair;
    uint8_t attr;
};

// The look of a cell in the outlined drawing of both views.
CellLook OutlinedLook(int pos) {
    const uint8_t code = Board[pos];
    if (IsCovered(code)) return {EdgeMask(Board, pos, BoardCols), AttrPiece};
    if (code == Free) return {EdgeMask(Board, pos, BoardCols), AttrFree};
    return {PairNone, AttrOutside};
}

// The look of a cell in the plain drawing, every square framed on its own.
CellLook PlainLook(int pos) {
    const uint8_t code = Board[pos];
    if (IsCovered(code)) return {PairFramed, AttrOutside};
    if (code == Free) return {PairFramed, AttrFree};
    return {PairNone, AttrOutside};
}

// Writes one screen cell with a raw attribute; cells beyond the right edge of the
// screen are dropped (a 17-column shape reaches one board cell past the views).
void PutCell(int col, int row, uint8_t ch, uint8_t attr) {
    if (col < 1 || col > ScreenCols || row < 1 || row > ScreenRows) return;
    ScreenMem[(row - 1) * ScreenCols + (col - 1)] = {ch, attr};
}

// Draws board row y of the box at a screen row, board column x at screen column
// 2x + colOffset.
void DrawRow(int y, int screenRow, int colOffset, CellLook (*look)(int)) {
    for (int x = ShapeBox.minCol; x <= ShapeBox.maxCol; ++x) {
        const CellLook l = look(y * BoardCols + x);
        const GlyphPair g = CellGlyphPairs[l.pair];
        PutCell(2 * x + colOffset, screenRow, g.left, l.attr);
        PutCell(2 * x + colOffset + 1, screenRow, g.right, l.attr);
    }
}

// Draws every row of the box into the working view.
void DrawWorkingView(CellLook (*look)(int)) {
    for (int y = ShapeBox.minRow; y <= ShapeBox.maxRow; ++y) DrawRow(y, y + WorkingRowOffset, WorkingColOffset, look);
}

// Fills 32 cells of each row in a range with spaces in the screen's colour.
void BlankRows(int left, int top, int bottom) {
    const std::string blank(ViewWidth, ' ');
    for (int row = top; row <= bottom; ++row) WriteAttrAt(left, row, blank, AttrNormal);
}

// Moves to a node of the list and shows its solution.
void ShowNode(SolutionNode* node) {
    SolutionList.current = node;
    DecodeSolution(node->words, PiecesPerSolution);
    ShowCurrentSolution();
}

}  // namespace

// Blanks the working view and the solution view.
void ClearViews() {
    BlankRows(WorkingLeft, WorkingTop, WorkingBottom);
    BlankRows(SolutionLeft, SolutionTop, SolutionBottom);
}

// The board in the working view with the pieces and the free region outlined.
void DrawWorkingBoard() { DrawWorkingView(OutlinedLook); }

// The board in the working view with every square framed on its own.
void DrawPlainBoard() { DrawWorkingView(PlainLook); }

// Writes the solution line and draws the visible rows of the board in the solution view.
// Numbers from 10,000 on take five characters, so a line can be shorter than the one
// before it: the cells after it get the main screen's own characters back.
void ShowSolutionView(bool withNumber) {
    std::string text = TargetCount > PiecesShownAbove ? MissingPieces() : std::string();
    text = (withNumber ? NumText(CurrentSolutionNumber, NumberWidth) + " " : std::string(NumberWidth + 1, ' ')) + text;
    for (int col = SolutionLineCol + static_cast<int>(text.size()); col <= SolutionLineEnd; ++col)
        text += static_cast<char>(ScreenTemplate[SolutionLineRow - 1][col - 1]);
    WriteAt(SolutionLineCol, SolutionLineRow, text);

    const int first = ShapeBox.minRow + ScrollOffset;
    int last = ShapeBox.maxRow;
    if (last - first > ViewRows - 1) last = first + ViewRows - 1;
    for (int y = first; y <= last; ++y) DrawRow(y, ShapeBox.viewTop + (y - first), SolutionColOffset, OutlinedLook);
}

// Paints the decoded solution and shows it with its number and place in the list.
void ShowCurrentSolution() {
    PaintSolution();
    ShowSolutionView(true);
    ShowPosition(CurrentSolutionNumber);
}

// Home: the first solution.
void BrowseFirst() {
    if (SolutionCount == 0 || SolutionList.head == nullptr) return;
    CurrentSolutionNumber = 1;
    ShowNode(SolutionList.head);
}

// End: the last solution.
void BrowseLast() {
    CurrentSolutionNumber = SolutionCount;
    if (SolutionCount == 0 || SolutionList.tail == nullptr) return;
    ShowNode(SolutionList.tail);
}

// PgUp: the solution before the one shown.
void BrowsePrevious() {
    if (SolutionCount == 0 || CurrentSolutionNumber <= 1) return;
    SolutionNode* node = SolutionList.current != nullptr ? SolutionList.current->prev : nullptr;
    if (node == nullptr) return;
    --CurrentSolutionNumber;
    ShowNode(node);
}

// PgDn: the solution after the one shown.
void BrowseNext() {
    if (CurrentSolutionNumber >= SolutionCount) return;
    SolutionNode* node = SolutionList.current != nullptr ? SolutionList.current->next : nullptr;
    if (node == nullptr) return;
    ++CurrentSolutionNumber;
    ShowNode(node);
}
