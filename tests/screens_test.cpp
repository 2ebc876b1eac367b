// Every window and dialog of the program over a board: row 25 holds nothing but the
// bottom frame line (a terminal of 24 rows leaves it out), and the underline outlines
// of xterm draw on no text and no frame line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "screen/platform/render.h"
#include "tests/harness.h"

namespace {

using namespace Keys;

// One state of the program: how it is reached from the start with an example shown.
struct State {
    const char* name;
    std::vector<Step> keys;
};

// Row 25 of the main screen: the bottom frame line, joints under the panels.
std::string BottomFrameLine() {
    std::string line = "\xC0" + std::string(32, '\xC4') + "\xC1\xC4\xC1" + std::string(10, '\xC4') + "\xC1";
    return line + std::string(32, '\xC4') + "\xD9";
}

// True for the cells of the three boards: the solution view, the palette and the
// working view.
bool InBoardArea(int col, int row) {
    return (col >= 2 && col <= 33 && row >= 6 && row <= 22) || (col >= 37 && col <= 46 && row >= 11 && row <= 22) ||
           (col >= 48 && col <= 79 && row >= 2 && row <= 24);
}

// The cells of the session's screen that the underline mapping underlines and
// should not: anything but a square-edge cell or a blank cell of a board.
std::vector<std::string> StrayUnderlines(const Session& s) {
    ScreenCell cells[ScreenCellCount];
    for (int row = 1; row <= ScreenRows; ++row)
        for (int col = 1; col <= ScreenCols; ++col)
            cells[(row - 1) * ScreenCols + col - 1] = ScreenCell{s.Char(col, row), s.Attr(col, row)};
    auto shown = std::make_unique<DisplayCell[]>(ScreenCellCount);
    ComposeDisplay(cells, true, GlyphMapping::Underline, shown.get());
    std::vector<std::string> stray;
    for (int row = 1; row <= ScreenRows; ++row)
        for (int col = 1; col <= ScreenCols; ++col) {
            const int i = (row - 1) * ScreenCols + col - 1;
            if ((shown[i].style & StyleUnderline) == 0 || IsEdgeGlyph(cells[i].ch)) continue;
            if (cells[i].ch == ' ' && InBoardArea(col, row)) continue;
            stray.push_back(std::to_string(col) + "," + std::to_string(row));
        }
    return stray;
}

TEST(Screens, RowTwentyFiveAndUnderlineOutlinesInEveryWindow) {
    const std::vector<State> states = {
        {"main screen", {}},
        {"help of the main screen", {F(1)}},
        {"solutions", {Alt('m')}},
        {"help while browsing", {Alt('m'), F(1)}},
        {"shape editor", {Alt('e')}},
        {"help of the shape editor", {Alt('e'), F(1)}},
        {"allowing pieces", {Alt('a'), Down, Down, Down}},
        {"help of the palette", {Alt('a'), F(1)}},
        {"number of pieces", {Alt('n')}},
        {"help of the number of pieces", {Alt('n'), F(1)}},
        {"file name", {Alt('f')}},
        {"help of the file name", {Alt('f'), F(1)}},
        {"comment", {Alt('c')}},
        {"help of the comment", {Alt('c'), F(1)}},
        {"load picker", {Alt('l')}},
        {"help of the load picker", {Alt('l'), F(1)}},
        {"bin picker", {Alt('b')}},
        {"help of the bin picker", {Alt('b'), F(1)}},
        {"print menu", {Alt('p')}},
        {"help of the print menu", {Alt('p'), F(1)}},
        {"printer settings", {Alt('p'), Down, Down, Down, Down, Enter}},
        {"help of the printer settings", {Alt('p'), Down, Down, Down, Down, Enter, F(1)}},
        {"a page size edited", {Alt('p'), Down, Down, Down, Down, Enter, Enter}},
        {"saved", {Alt('s')}},
        {"next example", {Alt('d')}},
    };
    for (const State& state : states) {
        Session s;
        for (const char* name : {"one.pdt", "two.pdt"}) s.WriteFile(name, "......\r\n");
        s.WriteFile("three.BIN", "");
        s.Send({Alt('d'), Alt('d')});
        if (!state.keys.empty()) s.Send(state.keys);
        ASSERT_FALSE(s.Exited()) << state.name << ": " << s.Console();
        if (std::getenv("SCREENS_DUMP")) std::printf("== %s\n%s\n", state.name, s.Dump().c_str());
        EXPECT_EQ(s.Row(25), BottomFrameLine()) << state.name << "\n" << s.Dump();
        for (int col = 1; col <= ScreenCols; ++col) EXPECT_EQ(s.Attr(col, 25), 0x6E) << state.name << " " << col;
        EXPECT_TRUE(s.CursorRow() < ScreenRows || s.CursorShape() == CursorHidden) << state.name;
        EXPECT_EQ(StrayUnderlines(s), std::vector<std::string>{}) << state.name << "\n" << s.Dump();
    }
}

// Text of unknown bytes for pages: UTF-8 characters stay, control characters and
// bytes of other encodings become '?'.
TEST(Screens, PrintableUtf8KeepsUtf8AndShowsOtherBytesAsQuestionMarks) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"L\xc3\xb6sung \xe2\x82\xac \xf0\x9f\x99\x82", "L\xc3\xb6sung \xe2\x82\xac \xf0\x9f\x99\x82"},
        {"L\xf6sung", "L?sung"},                // Latin-1
        {"a\x01" "b\x1b[2J\x7f", "a?b?[2J?"},  // C0 controls and DEL
        {"c\xc2\x9b" "1m", "c?1m"},            // a C1 control, written as UTF-8
        {"\xc0\xaf \xed\xa0\x80 \xe2\x82", "?? ??? ??"},  // overlong, surrogate, cut short
    };
    for (const auto& c : cases) EXPECT_EQ(PrintableUtf8(c.in), c.out) << c.in;
}

}  // namespace
