// The main screen and its status fields. Every writer puts characters only, so the
// fields keep the screen's yellow on brown, except where a colour is given.
#include "shell/mainscreen.h"

#include "model/board.h"
#include "model/params.h"
#include "model/pieces.h"
#include "print/print.h"
#include "screen/clock.h"
#include "screen/cp437.h"
#include "screen/toolkit.h"
#include "shell/palette.h"
#include "solver/store.h"
#include "solver/symmetry.h"

namespace {

constexpr uint8_t SmilingFace = 0x01;
constexpr uint8_t OneHalf = 0xAB;
constexpr uint8_t Diamond = 0xE8;
constexpr const char* ZeroTime = "00:00:00";

}  // namespace

namespace {

// What the problem's changes redraw on the main screen.
void BoardClearedFields() {
    ShowPosition(0);
    ShowCount();
    ShowSquares();
}

void SymmetryIndicator() { ShowSymmetry(IgnoreSymmetric); }

// Filled in before the program runs, wherever the main screen is linked in, so that
// the model redraws the fields from its first change on, as it always has.
const bool ProblemRedrawFilled = [] {
    ProblemRedraw = {BoardClearedFields, ShowSquares, DrawPalette, SymmetryIndicator};
    return true;
}();

}  // namespace

void DrawMainScreen() {
    UseAttr(AttrNormal);
    SetWindow(1, 1, ScreenCols, ScreenRows);
    ClrScr();
    for (int row = 1; row <= ScreenRows; ++row) WriteRow(row, ScreenTemplate[row - 1]);
    DrawPalette();
}

// The file name as far as the screen's characters can show it (a picked name may be
// any UTF-8 name).
void ShowFileName() { WriteAt(FileNameCol, FileNameRow, PadTo(Utf8ToProgramFont(FileName), FileNameWidth)); }

void ShowPrintType() { WriteAt(PrintTypeCol, PrintTypeRow, PrintTypeNames[PrintType]); }

void ShowSquares() {
    const uint16_t squares = ShapeBox.squareCount;
    std::string text = NumText(static_cast<uint16_t>(squares / 5), 2) + "." +
                       NumText(static_cast<uint16_t>(squares % 5), 1) + "  " + NumText(NumLimit, 2);
    WriteAt(SquaresCol, SquaresRow, text);
}

void ShowCount() { WriteAt(CountCol, CountRow, NumText(SolutionCount, CountWidth)); }

void ShowComment() { WriteAt(CommentCol, CommentRow, PadTo(Comment, CommentWidth)); }

void ShowSymmetry(bool ignoreSymmetric) {
    uint8_t c = ' ';
    if (ignoreSymmetric) c = SymmetryCount == 0 ? SmilingFace : OneHalf;
    WriteAttrAt(SymmetryCol, SymmetryRow, 1, &c, AttrBright);
}

void ShowPosition(uint16_t k) {
    const uint8_t blank = ' ';
    const uint8_t attr = SolutionCount > 0 ? AttrBright : AttrNormal;
    for (int row = PositionTop; row <= PositionBottom; ++row) WriteAttrAt(PositionCol, row, 1, &blank, attr);
    if (k < 1 || k > SolutionCount) return;
    const uint32_t span = PositionBottom - PositionTop;  // 16
    uint32_t offset;
    if (SolutionCount == 1) offset = span / 2;
    else if (k == 1) offset = 0;
    else if (k == SolutionCount) offset = span;
    else offset = (uint32_t{k} - 1) * span / (uint32_t{SolutionCount} - 1);
    WriteAt(PositionCol, PositionTop + static_cast<int>(offset), 1, &Diamond);
}

void StartTimeOfDayClock() {
    int h, m, s;
    PlatformTimeOfDay(h, m, s);
    const std::string text = TimeText(h, m, s);
    WriteAt(TimeOfDayCol, TimeOfDayRow, text);
    StartClock(ClockTimeOfDay, text.c_str(), TimeOfDayCol, TimeOfDayRow);
}

void StartElapsedClock() {
    WriteAt(ElapsedCol, ElapsedRow, ZeroTime);
    StartClock(ClockElapsed, ZeroTime, ElapsedCol, ElapsedRow);
}

void BlankSolutionLine() { WriteAt(SolutionLineCol, SolutionLineRow, std::string(SolutionLineWidth, ' ')); }

void ClearRunFields() {
    BlankSolutionLine();
    WriteAt(ElapsedCol, ElapsedRow, ZeroTime);
}

std::string TimeText(int hours, int minutes, int seconds) {
    // The digits of hours + 100, minutes + 100 and seconds + 100 side by side, the
    // first digit dropped and the 3rd and 6th characters made colons.
    std::string t = std::to_string(hours + 100) + std::to_string(minutes + 100) + std::to_string(seconds + 100);
    t.erase(0, 1);
    t[2] = ':';
    t[5] = ':';
    return t;
}
