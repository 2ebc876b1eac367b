// The mouse through the whole program: menu items clicked, the wheel over the
// solutions, the palette of the permissions dialog, the Num list, the print menu,
// the file picker and the help screen. The mouse stands in for keys, so most cases
// compare with what the same keys do.
#include <gtest/gtest.h>

#include <dirent.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "screen/toolkit.h"
#include "tests/harness.h"

namespace {

constexpr uint8_t Highlight = 0x71;
constexpr uint8_t ListHighlight = 0x1A;
constexpr uint8_t TopLeftCorner = 0xDA;

// The menu item whose name is drawn in the highlight colour.
std::string Highlighted(const Session& s) {
    struct Item {
        int col, row;
        const char* name;
    };
    static constexpr Item Items[] = {{3, 2, "Edit"},   {8, 2, "Save"},  {13, 2, "Load"},  {18, 2, "Bin"},
                                     {22, 2, "Allow"}, {28, 2, "Num"},  {32, 2, "Make"},  {37, 2, "Data"},
                                     {42, 2, "eXit"},  {3, 4, "File"},  {21, 4, "Print"}, {3, 24, "Comment"}};
    std::string found;
    for (const Item& i : Items)
        if (s.Attr(i.col, i.row) == Highlight) found += i.name;
    return found;
}

// ---- The main screen ---------------------------------------------------------------

// A click on a menu item is the same as moving the highlight there and pressing
// Enter; Esc then ends whatever dialog the command opened.
TEST(MouseMainScreen, AClickOnAMenuItemRunsItAsEnterThereDoes) {
    const struct {
        const char* what;
        int col, row;
        int rights;  // Right presses from "Edit" to the item
    } cases[] = {
        {"Edit, on its first letter", 3, 2, 0},    {"Save", 9, 2, 1},          {"Load", 14, 2, 2},
        {"Bin", 20, 2, 3},                         {"Allow", 26, 2, 4},        {"Num", 28, 2, 5},
        {"Make", 33, 2, 6},                        {"Data", 40, 2, 7},         {"File", 5, 4, 9},
        {"Print", 22, 4, 10},  {"Comment, on its last letter", 9, 24, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session clicked;
        clicked.Click(c.col, c.row);
        Session typed;
        std::vector<Step> keys(static_cast<size_t>(c.rights), Keys::Right);
        keys.push_back(Keys::Enter);
        typed.Send(keys);
        EXPECT_EQ(clicked.Dump(), typed.Dump());
        EXPECT_EQ(clicked.CursorShape(), typed.CursorShape());
        clicked.Press(Keys::Esc);
        typed.Press(Keys::Esc);
        EXPECT_EQ(clicked.Dump(), typed.Dump());
        EXPECT_EQ(Highlighted(clicked), Highlighted(typed));
    }
}

TEST(MouseMainScreen, TheClickedItemIsHighlightedAndRun) {
    Session s;
    s.Click(29, 2);
    EXPECT_EQ(s.Char(28, 5), TopLeftCorner);  // the Num list
    s.Press(Keys::Esc);
    EXPECT_EQ(Highlighted(s), "Num");
    s.Click(38, 2);
    EXPECT_EQ(Highlighted(s), "Data");
    EXPECT_EQ(s.Text(12, 24, 10), "6x10/1 389");
    s.Click(44, 2);
    EXPECT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitCode(), 0);
}

// Clicks beside the items, the wheel off the solutions and drags do nothing.
TEST(MouseMainScreen, ClicksBesideTheItemsDoNothing) {
    Session s;
    s.Press(Keys::Alt('d'));
    const std::string before = s.Dump();
    for (const Step& nothing : {Step::Click(7, 2), Step::Click(2, 2), Step::Click(46, 2), Step::Click(8, 4),
                                Step::Click(26, 4), Step::Click(11, 24), Step::Click(60, 12), Step::Click(40, 15),
                                Step::Drag(28, 2), Step::WheelUp(28, 2), Step::WheelDown(40, 15)}) {
        s.Send({nothing});
        EXPECT_EQ(s.Dump(), before);
        EXPECT_EQ(Highlighted(s), "Data");
    }
}

// The number shown in the solution line.
std::string SolutionNumber(const Session& s) { return s.Text(37, 9, 4); }

TEST(MouseMainScreen, TheWheelOverTheSolutionsStepsThroughThem) {
    Session s;
    s.Send({Keys::CtrlD, Keys::CtrlD, Keys::CtrlD, Keys::Alt('m')});
    ASSERT_EQ(SolutionNumber(s), "   5");
    const struct {
        Step wheel;
        const char* number;
    } steps[] = {
        {Step::WheelUp(10, 10), "   4"},   // the solution view
        {Step::WheelUp(60, 10), "   3"},   // the working board
        {Step::WheelDown(35, 20), "   4"},  // the position column
        {Step::WheelDown(20, 22), "   5"},
        {Step::WheelDown(20, 22), "   5"},  // no solution after the last
        {Step::WheelUp(40, 15), "   5"},    // the palette is no view
    };
    for (const auto& st : steps) {
        s.Send({st.wheel});
        EXPECT_EQ(SolutionNumber(s), st.number);
    }
    // The same as PgUp does.
    Session keys;
    keys.Send({Keys::CtrlD, Keys::CtrlD, Keys::CtrlD, Keys::Alt('m')});
    keys.Press(Keys::PgUp);
    s.Send({Step::WheelUp(10, 10)});
    EXPECT_EQ(s.Dump(), keys.Dump());
}

TEST(MouseMainScreen, TheWheelScrollsATallSolution) {
    // A shape 3 wide and 20 tall drawn with the mouse: three drags down.
    Session s;
    std::vector<Step> draw = {Keys::Alt('e')};
    for (int x = 1; x <= 3; ++x) draw.insert(draw.end(), {Step::Click(2 * x + 46, 2), Step::Drag(2 * x + 46, 21)});
    draw.push_back(Step::Click(20, 20));
    s.Send(draw);
    ASSERT_EQ(s.Text(38, 6, 4), "12.0");
    s.Send({Keys::Alt('m'), Step::Ticks(4), Keys::Esc});
    ASSERT_EQ(SolutionNumber(s), "   1");
    const std::string top = s.Dump();
    s.Send({Step::WheelDown(10, 10)});
    EXPECT_NE(s.Dump(), top);
    EXPECT_EQ(SolutionNumber(s), "    ");  // as after Down: the view scrolled, no number
    EXPECT_EQ(Highlighted(s), "Data");
    s.Send({Step::WheelUp(10, 10)});
    // Back at the top, as Up shows it.
    Session keys;
    keys.Send(draw);
    keys.Send({Keys::Alt('m'), Step::Ticks(4), Keys::Esc});
    keys.Send({Keys::Down, Keys::Up});
    EXPECT_EQ(s.Dump(), keys.Dump());
}

// ---- Dialogs -------------------------------------------------------------------------

TEST(MouseAllow, AClickOnAPieceTogglesItAndAClickElsewhereLeaves) {
    Session s;
    s.Press(Keys::Alt('a'));
    // P's squares start at row 11, column 37; X's at row 18, columns 43-44.
    s.Click(37, 11);
    EXPECT_EQ(s.Attr(37, 11), 0x21);  // prohibited, highlighted
    s.Click(44, 18);
    EXPECT_EQ(s.Attr(43, 18), 0x21);
    EXPECT_EQ(s.Attr(37, 11), 0x2E);  // prohibited
    s.Click(44, 18);
    EXPECT_EQ(s.Attr(43, 18), 0x71);  // allowed again, highlighted
    s.Click(60, 12);
    EXPECT_EQ(s.Attr(43, 18), 0x7E);  // the dialog has ended
    EXPECT_EQ(s.Attr(37, 11), 0x2E);
    EXPECT_EQ(Highlighted(s), "Allow");
    // The highlight stays where the last click put it, as with keys.
    s.Press(Keys::Alt('a'));
    EXPECT_EQ(s.Attr(43, 18), 0x71);
    s.Send({Step::WheelDown(60, 12)});
    EXPECT_EQ(s.Attr(43, 18), 0x7E);
    EXPECT_EQ(s.Attr(37, 19), 0x71);  // T, the piece after X
}

TEST(MouseAllow, TheDialogStaysWhileEveryPieceIsProhibited) {
    Session s;
    s.Send({Keys::Alt('a'), Keys::F(10)});
    std::vector<Step> all;
    for (int k = 0; k < 12; ++k) all.insert(all.end(), {Keys::Space, Keys::Right});
    s.Send(all);
    s.Click(60, 12);
    EXPECT_EQ(s.Attr(37, 11), 0x21);  // still highlighted: the dialog runs
    s.Click(37, 11);
    s.Click(60, 12);
    EXPECT_EQ(s.Attr(37, 11), 0x7E);
}

// The Num list: its item n stands on row 5 + n, columns 29-30.
TEST(MousePickList, NumIsChosenByTwoClicksOrTheWheel) {
    Session s;
    s.Press(Keys::Alt('n'));
    s.Click(29, 12);
    EXPECT_EQ(s.Attr(29, 12), ListHighlight);
    EXPECT_EQ(s.Char(28, 5), TopLeftCorner);  // one click only highlights
    s.Click(30, 12);
    EXPECT_NE(s.Char(28, 5), TopLeftCorner);
    EXPECT_EQ(s.Text(38, 6, 8), " 0.0   7");
    // A double click on another item: press, release (dropped), press.
    s.Send({Keys::Alt('n'), Step::Click(29, 8), Step::Click(29, 8)});
    EXPECT_EQ(s.Text(38, 6, 8), " 0.0   3");
    // The wheel moves the highlight; a click outside is Esc, which keeps it.
    s.Send({Keys::Alt('n'), Step::WheelDown(60, 20), Step::WheelDown(29, 6), Step::WheelUp(29, 6)});
    EXPECT_EQ(s.Attr(29, 9), ListHighlight);
    s.Click(60, 20);
    EXPECT_NE(s.Char(28, 5), TopLeftCorner);
    EXPECT_EQ(s.Text(38, 6, 8), " 0.0   4");
}

// The print menu shows four of its eight items: the wheel scrolls it to CONFG.
TEST(MousePickList, ThePrintMenuScrollsAndRunsWhatIsClickedTwice) {
    Session s;
    s.Send({Keys::Alt('p'), Step::Click(29, 5), Step::Click(29, 5)});
    EXPECT_EQ(s.Text(28, 4, 5), "BIN  ");
    s.Send({Keys::Alt('p'), Step::Click(70, 20)});
    EXPECT_EQ(s.Text(28, 4, 5), "BIN  ");  // Esc: the kind as it was
    s.Send({Keys::Alt('p')});
    for (int k = 0; k < 3; ++k) s.Send({Step::WheelDown(29, 5)});
    EXPECT_EQ(s.Text(28, 7, 5), "CONFG");
    EXPECT_EQ(s.Attr(28, 7), ListHighlight);
    s.Send({Step::Click(28, 7), Step::Click(28, 7)});
    EXPECT_EQ(s.Text(29, 5, 9), " Setting ");
    s.Click(70, 20);
    EXPECT_NE(s.Text(29, 5, 9), " Setting ");
    EXPECT_EQ(s.Text(28, 4, 5), "BIN  ");
}

// The names of the directory ending in .pdt, in directory order.
std::vector<std::string> PdtNames(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (HasExtension(n, ".pdt")) names.push_back(n);
    }
    closedir(d);
    return names;
}

// The picker's entry k stands on row 5 + k, columns 9-16.
TEST(MousePickList, TheFilePickerLoadsTheFileClickedTwice) {
    Session s;
    for (const char* name : {"a.pdt", "b.pdt", "c.pdt"}) s.WriteFile(name, ".....\r\n");
    const std::vector<std::string> order = PdtNames(s.Dir());
    ASSERT_EQ(order.size(), 3u);
    s.Send({Keys::Alt('l'), Step::Click(12, 8), Step::Click(12, 8)});
    EXPECT_EQ(s.Text(9, 4, 8), PadTo(BaseName(order[2], ".pdt"), 8));
    EXPECT_EQ(s.Text(38, 6, 4), " 1.0");
    // A click outside is Esc: the loaded file stays.
    const std::string loaded = s.Dump();
    s.Send({Keys::Alt('l'), Step::Click(12, 15)});
    EXPECT_EQ(s.Text(9, 4, 8), PadTo(BaseName(order[2], ".pdt"), 8));
    EXPECT_EQ(s.Dump(), loaded);
}

// ---- Help ----------------------------------------------------------------------------

TEST(MouseHelp, AnyClickClosesHelpAndGoesNoFurther) {
    Session s;
    const std::string before = s.Dump();
    s.Press(Keys::F(1));
    ASSERT_EQ(s.Text(35, 4, 9), " H E L P ");
    s.Send({Step::WheelDown(40, 10), Step::Drag(40, 10)});
    EXPECT_EQ(s.Text(35, 4, 9), " H E L P ");  // the wheel and drags are no keys
    s.Click(28, 2);  // on "Num", outside the help window
    EXPECT_EQ(s.Dump(), before);
    s.Send({Keys::F(1), Step::Click(40, 10)});
    EXPECT_EQ(s.Dump(), before);
    // Inside a dialog the dialog goes on with the same highlight.
    s.Send({Keys::Alt('n'), Keys::Up});
    const std::string list = s.Dump();
    s.Send({Keys::F(1), Step::Click(29, 12)});
    EXPECT_EQ(s.Dump(), list);
}

}  // namespace
