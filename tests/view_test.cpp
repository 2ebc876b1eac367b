// The board views, painting a solution and browsing the solutions: drawn in-process
// for the cell rules and the scrolling of tall shapes, and through whole sessions
// for Make and the browsing keys.
#include <gtest/gtest.h>

#include <algorithm>

#include "screen/font.h"
#include "shell/commands.h"
#include "shell/mainscreen.h"
#include "shell/shell.h"
#include "solver/engine.h"
#include "tests/harness.h"
#include "tests/solver_fixture.h"

namespace {

using fixture::BoxPos;
using fixture::Cell;

// Each test starts from a fresh start's state.
class ViewTest : public fixture::SolverTest {};

// Expects the two screen cells of a board cell to hold a glyph pair and attribute.
void ExpectCell(int col, int row, int pair, uint8_t attr, const char* what) {
    EXPECT_EQ(Cell(col, row).ch, CellGlyphPairs[static_cast<size_t>(pair)].left) << what;
    EXPECT_EQ(Cell(col + 1, row).ch, CellGlyphPairs[static_cast<size_t>(pair)].right) << what;
    EXPECT_EQ(Cell(col, row).attr, attr) << what;
    EXPECT_EQ(Cell(col + 1, row).attr, attr) << what;
}

TEST_F(ViewTest, CellsAreDrawnByTheirCodeInBothAppearances) {
    ClearViews();
    fixture::Shape({".. ", "...", " . "});
    for (auto [r, c] : {std::pair{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}}) Board[BoxPos(r, c)] = 'P';
    TargetCount = 12;
    DrawWorkingBoard();
    ShowSolutionView(false);
    // Cell, glyph pair and attribute outlined, glyph pair and attribute plain.
    const struct {
        int r, c;
        int pair;
        uint8_t attr;
        int plainPair;
        uint8_t plainAttr;
        const char* what;
    } cases[] = {
        {0, 0, 12, 0x1A, 15, 0x6E, "P top-left"},
        {0, 1, 6, 0x1A, 15, 0x6E, "P top-right"},
        {1, 2, 7, 0x1A, 15, 0x6E, "P right end"},
        {2, 1, 15, 0x20, 15, 0x20, "free square"},
        {0, 2, 0, 0x6E, 0, 0x6E, "outside"},
        {2, 0, 0, 0x6E, 0, 0x6E, "outside"},
    };
    const int y0 = ShapeBox.minRow, x0 = ShapeBox.minCol;
    ASSERT_EQ(ShapeBox.viewTop, 13);
    for (const auto& c : cases) {
        ExpectCell(2 * (x0 + c.c) + 46, y0 + c.r + 1, c.pair, c.attr, c.what);
        ExpectCell(2 * (x0 + c.c), 13 + c.r, c.pair, c.attr, c.what);
    }
    DrawPlainBoard();
    for (const auto& c : cases) ExpectCell(2 * (x0 + c.c) + 46, y0 + c.r + 1, c.plainPair, c.plainAttr, c.what);
    // Only the box is drawn: the cells beside it keep what they had.
    EXPECT_EQ(Cell(2 * x0 + 44, y0 + 1).ch, ' ');
    EXPECT_EQ(Cell(2 * x0 + 44, y0 + 1).attr, 0x6E);
    EXPECT_EQ(Cell(2 * (x0 + 3) + 46, y0 + 1).ch, ' ');
    ClearViews();
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(fixture::Text(48, row, 32), std::string(32, ' '));
    for (int row = 6; row <= 22; ++row) EXPECT_EQ(fixture::Text(2, row, 32), std::string(32, ' '));
    EXPECT_EQ(Cell(60, 12).attr, 0x6E);
}

TEST_F(ViewTest, TheSolutionLineShowsTheNumberAndForMoreThanSixPiecesTheMissingOnes) {
    // Target count, pieces placed, with the number, the line.
    const struct {
        uint8_t target;
        const char* used;
        bool withNumber;
        const char* line;
    } cases[] = {
        {7, "PFUYILZ", true, "   2 WXTVN"},
        {7, "PFUYILZ", false, "     WXTVN"},
        {12, "PFUYILZWXTVN", true, "   2 "},
        {6, "PFUYIL", true, "   2 "},
        {5, "PFUYI", false, "     "},
    };
    fixture::Shape({"....."});
    for (const auto& c : cases) {
        // The field and its frame are filled with a mark first: the line covers the
        // whole field, blank after its text, and leaves the frame as the screen has it.
        WriteAt(37, 9, std::string(11, '#'));
        TargetCount = PiecesPerSolution = c.target;
        for (int k = 0; c.used[k] != '\0'; ++k) PlacementArray[4 * k] = static_cast<uint16_t>(PieceIndexOf(c.used[k]));
        CurrentSolutionNumber = 2;
        ShowSolutionView(c.withNumber);
        const std::string line = c.line;
        EXPECT_EQ(fixture::Text(37, 9, 10), line + std::string(10 - line.size(), ' '));
        EXPECT_EQ(fixture::Cell(47, 9).ch, ScreenTemplate[8][46]);
    }
}

TEST_F(ViewTest, AShorterSolutionLineLeavesNothingOfTheLongerOneBefore) {
    // A 10-piece list at the cap: End shows a five-digit number, Home then one digit.
    fixture::Shape(std::vector<std::string>(6, ".........."));
    NumLimit = 10;
    PieceTable[PieceIndexOf('W')].blocked = 1;
    PieceTable[PieceIndexOf('X')].blocked = 1;
    MakeRequest request;
    request.afterCovering = [] { return false; };
    ASSERT_EQ(fixture::Solve(nullptr, request), 1);
    const SolutionNode* first = SolutionList.head;
    while (SolutionCount < MaxSolutions) {
        uint16_t* words = new uint16_t[first->size];
        std::copy(first->words, first->words + first->size, words);
        AppendSolution(words, first->size);
        ++SolutionCount;
    }
    ASSERT_EQ(SolutionCount, MaxSolutions);
    BrowseLast();
    EXPECT_EQ(fixture::Text(37, 9, 10), "65535 WX  ");
    BrowseFirst();
    EXPECT_EQ(fixture::Text(37, 9, 10), "   1 WX   ");
}

// Expects screen row 6 of the solution view to show a board row of the box.
void ExpectTopViewRow(int boardRow) {
    for (int x = ShapeBox.minCol; x <= ShapeBox.maxCol; ++x) {
        const int pos = boardRow * BoardCols + x;
        const int pair = EdgeMask(Board, pos, BoardCols);
        ExpectCell(2 * x, 6, pair, 0x1A, "top row of the view");
    }
}

TEST_F(ViewTest, ATallSolutionScrollsWithUpAndDown) {
    fixture::Shape(std::vector<std::string>(20, "..."));
    const int top = ShapeBox.minRow;
    // Make, stopped by Esc after its first covering.
    HeadlessPushTicks(4);
    HeadlessPushKey({27, 1});
    RunCommand(Key::AltM);
    ASSERT_EQ(SolutionCount, 1);
    EXPECT_EQ(CurrentSolutionNumber, 1);
    EXPECT_EQ(fixture::Text(37, 9, 5), "   1 ");
    ExpectTopViewRow(top);
    // Row 22 shows the 17th row; nothing below it.
    EXPECT_EQ(Cell(2 * ShapeBox.minCol, 22).attr, 0x1A);
    // Key, scroll offset after it, the first row shown.
    const struct {
        uint8_t key;
        int offset;
    } steps[] = {{Key::Down, 1}, {Key::Down, 2}, {Key::Down, 3}, {Key::Down, 3}, {Key::Up, 2},
                 {Key::Up, 1},   {Key::Up, 0},   {Key::Up, 0},   {Key::Down, 1}};
    const uint8_t menu = MenuIndex;
    for (const auto& s : steps) {
        RunCommand(s.key);
        EXPECT_EQ(ScrollOffset, s.offset);
        ExpectTopViewRow(top + s.offset);
        EXPECT_EQ(fixture::Text(37, 9, 5), "     ");
    }
    EXPECT_EQ(MenuIndex, menu);
}

TEST_F(ViewTest, AShapeOfSeventeenRowsNeverScrolls) {
    fixture::Shape(std::vector<std::string>(17, "..."));
    EXPECT_EQ(ShapeBox.viewTop, 6);
    HeadlessPushTicks(4);
    HeadlessPushKey({27, 1});
    RunCommand(Key::AltM);
    ASSERT_EQ(SolutionCount, 1);
    MenuIndex = 1;
    RunCommand(Key::Down);
    EXPECT_EQ(ScrollOffset, 0);
    EXPECT_EQ(MenuIndex, 10);
}

// ---- Whole sessions -------------------------------------------------------------


// The rows of the position column that hold the diamond.
std::vector<int> DiamondRows(const Session& s) {
    std::vector<int> rows;
    for (int row = 6; row <= 22; ++row)
        if (s.Char(35, row) == 0xE8) rows.push_back(row);
    return rows;
}

TEST(Browsing, PagesThroughTheSolutionsOfEntry122) {
    Session s;
    s.Send({Keys::CtrlD, Keys::CtrlD, Keys::CtrlD});
    ASSERT_EQ(s.Text(12, 24, 11), "TRAVEL OF F");
    s.Press(Keys::Alt('m'));
    EXPECT_EQ(s.Text(38, 7, 6), "     5");
    // The last solution is shown: five pieces, so only its number.
    EXPECT_EQ(s.Text(37, 9, 10), "   5      ");
    EXPECT_EQ(DiamondRows(s), std::vector<int>{22});
    EXPECT_EQ(s.Attr(35, 6), 0x6F);
    // Key, number shown, diamond row.
    const struct {
        BiosKey key;
        const char* line;
        int diamond;
    } steps[] = {
        {Keys::Home, "   1", 6}, {Keys::PgUp, "   1", 6}, {Keys::PgDn, "   2", 10}, {Keys::PgDn, "   3", 14},
        {Keys::PgDn, "   4", 18}, {Keys::PgDn, "   5", 22}, {Keys::PgDn, "   5", 22}, {Keys::PgUp, "   4", 18}, {Keys::End, "   5", 22},
    };
    std::string previousView;
    for (const auto& st : steps) {
        s.Press(st.key);
        EXPECT_EQ(s.Text(37, 9, 4), st.line);
        EXPECT_EQ(DiamondRows(s), std::vector<int>{st.diamond}) << st.line;
    }
    // Two different solutions look different in the solution view.
    s.Press(Keys::Home);
    const std::string first = s.Dump();
    s.Press(Keys::PgDn);
    EXPECT_NE(s.Dump(), first);
}

TEST(Browsing, MakeDrawsThePlainShapeAndTheLastSolution) {
    Session s;
    s.Press(Keys::Alt('d'));
    const unsigned tones = s.Tones();
    // A second of ticks passes during the search: the elapsed clock shows it.
    s.Send({Keys::Alt('m'), Step::Ticks(19), Keys::Esc});
    EXPECT_EQ(s.Text(38, 8, 8), "00:00:01");
    EXPECT_EQ(s.Tones(), tones + 1);
    EXPECT_EQ(s.Text(38, 7, 6), "     1");
    EXPECT_EQ(s.Text(37, 9, 10), "   1 X    ");
    EXPECT_EQ(DiamondRows(s), std::vector<int>{14});
    // Entry 1 lies in board columns 6-11 and rows 8-17: its first square is drawn
    // plain in the working view at screen column 58, row 9, and in colour in the
    // solution view at column 12, row 9.
    EXPECT_EQ(s.Char(58, 9), CellGlyphPairs[15].left);
    EXPECT_EQ(s.Attr(58, 9), 0x20);
    EXPECT_EQ(s.Attr(12, 9), 0x1A);
    // With one solution Home and End show it, PgUp and PgDn do nothing.
    for (BiosKey k : {Keys::Home, Keys::End, Keys::PgUp, Keys::PgDn}) {
        s.Press(k);
        EXPECT_EQ(s.Text(37, 9, 6), "   1 X");
        EXPECT_EQ(DiamondRows(s), std::vector<int>{14});
    }
    EXPECT_EQ(s.Text(3, 2, 43).substr(34, 4), "Data");
    EXPECT_EQ(s.Attr(37, 2), 0x71);
}

TEST(Browsing, CtrlCLeavesNothingToBrowse) {
    Session s;
    s.Press(Keys::Alt('d'));
    s.Send({Keys::Alt('m'), Step::Ticks(4), Keys::CtrlC});
    EXPECT_EQ(s.Text(38, 7, 6), "     0");
    for (BiosKey k : {Keys::Home, Keys::End, Keys::PgUp, Keys::PgDn}) {
        s.Press(k);
        EXPECT_EQ(s.Text(37, 9, 10), std::string(10, ' '));
        EXPECT_TRUE(DiamondRows(s).empty());
    }
    // The board is bare again: the working view shows the plain shape.
    EXPECT_EQ(s.Attr(58, 9), 0x20);
    EXPECT_EQ(s.Char(58, 9), CellGlyphPairs[15].left);
}

TEST(Browsing, IgnoreSymmetricSwitchesOnlyWithoutSolutionsAndResetKeepsPermissions) {
    Session s;
    s.Press(Keys::Alt('d'));  // entry 1: prohibits X, no symmetry
    EXPECT_EQ(s.Char(35, 24), 0x01);
    s.Press(Keys::Alt('i'));
    EXPECT_EQ(s.Char(35, 24), ' ');
    s.Press(Keys::Alt('i'));
    EXPECT_EQ(s.Char(35, 24), 0x01);
    s.Send({Keys::Alt('m'), Step::Ticks(4), Keys::Esc});
    s.Press(Keys::Alt('i'));
    EXPECT_EQ(s.Char(35, 24), 0x01);
    // F10: the problem goes, the permissions stay (X still on green).
    s.Press(Keys::F(10));
    EXPECT_EQ(s.Text(38, 7, 6), "     0");
    EXPECT_EQ(s.Text(37, 9, 10), std::string(10, ' '));
    EXPECT_EQ(s.Text(48, 9, 32), std::string(32, ' '));
    s.Press(Keys::PgUp);
    EXPECT_EQ(s.Text(37, 9, 10), std::string(10, ' '));
    // X is the palette cell at row 8, column 4 (screen row 18, columns 43-44).
    EXPECT_EQ(s.Attr(43, 18), 0x2E);
    EXPECT_EQ(s.Attr(37, 11), 0x7E);
}

// Every cell, character and attribute, of the screen a session shows.
std::string Screen(const Session& s) {
    std::string out;
    for (int row = 1; row <= ScreenRows; ++row)
        for (int col = 1; col <= ScreenCols; ++col) {
            out += static_cast<char>(s.Char(col, row));
            out += static_cast<char>(s.Attr(col, row));
        }
    return out;
}

TEST(Browsing, EveryEngineShowsTheScreensOfTheLiteralSearch) {
    // Scripts, each sent as its steps: a whole search and browsing after it, Esc and
    // Ctrl-C at the first check (a prefix of one covering, and none), a partial cover.
    const std::vector<std::vector<Step>> scripts[] = {
        {{Keys::Alt('d'), Keys::Alt('m')}, {Keys::Home}, {Keys::PgDn}, {Keys::End}},
        {{Keys::Alt('d'), Keys::Alt('m'), Step::Ticks(4), Keys::Esc}, {Keys::Home}},
        {{Keys::Alt('d'), Keys::Alt('m'), Step::Ticks(4), Keys::CtrlC}, {Keys::End}},
        {{Keys::CtrlD, Keys::CtrlD, Keys::CtrlD, Keys::Alt('m')}, {Keys::PgUp}, {Keys::PgUp}},
        {{Keys::Alt('d'), Keys::Alt('n'), Keys::Up, Keys::Up, Keys::Up, Keys::Up, Keys::Enter, Keys::Alt('m')},
         {Keys::Home}},
    };
    const struct {
        bool literal;
        int threads;
    } engines[] = {{true, 1}, {false, 1}, {false, 2}, {false, 8}};
    for (size_t k = 0; k < std::size(scripts); ++k) {
        std::vector<std::string> literal;
        for (const auto& e : engines) {
            SessionOptions o;
            o.literalSearch = e.literal;
            o.threads = e.threads;
            Session s(o);
            for (size_t i = 0; i < scripts[k].size(); ++i) {
                s.Send(scripts[k][i]);
                if (e.literal) literal.push_back(Screen(s));
                else EXPECT_TRUE(Screen(s) == literal[i]) << "script " << k << ", step " << i << ", threads " << e.threads;
            }
        }
    }
}

}  // namespace
