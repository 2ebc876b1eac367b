// Load and Bin cancelled: Esc in the list, a click outside it, or a folder without
// files of the kind keeps the working problem, its solutions, its file name and the
// screen; only the menu highlight may move.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "tests/harness.h"

namespace {

// A 5 x 4 rectangle for four pieces without the X: a quick search with several coverings.
const std::string FiveByFour = "Five by four\r\n~X :4\r\n.....\r\n.....\r\n.....\r\n.....\r\n";

// The screen cell by cell, characters and attributes, except the attributes of the
// menu items: the highlight is the one thing a cancelled command may change.
std::string CellsButHighlight(const Session& s) {
    std::string out;
    for (int row = 1; row <= ScreenRows; ++row)
        for (int col = 1; col <= ScreenCols; ++col) {
            out += static_cast<char>(s.Char(col, row));
            bool onItem = false;
            for (int i = 1; i <= MenuItemCount; ++i) {
                const MenuItem& m = MenuTable[i];
                const int length = static_cast<int>(std::char_traits<char>::length(m.name));
                onItem = onItem || (row == m.row && col >= m.col && col < m.col + length);
            }
            out += onItem ? ' ' : static_cast<char>(s.Attr(col, row));
        }
    return out;
}

TEST(CancelledLoad, KeepsTheProblemItsSolutionsAndTheScreen) {
    // Load five.pdt and solve it; print it as five.BIN and, for the Bin cases, load that.
    const std::vector<Step> solved = {Keys::Alt('l'), Keys::Enter, Keys::Alt('m')};
    const std::vector<Step> fromBin = {Keys::Alt('l'), Keys::Enter, Keys::Alt('m'), Keys::Alt('p'),
                                       Keys::Down,    Keys::Enter, Keys::Alt('b'), Keys::Enter};
    const struct {
        const char* what;
        std::vector<Step> setUp;
        bool removePdt;  // the folder keeps only the BIN file
        std::vector<Step> cancel;
    } cases[] = {
        {"Esc in the Load list", solved, false, {Keys::Alt('l'), Keys::Esc}},
        {"a click outside the Load list", solved, false, {Keys::Alt('l'), Step::Click(40, 20)}},
        {"Bin in a folder without BIN files", solved, false, {Keys::Alt('b')}},
        {"Esc in the Bin list", fromBin, false, {Keys::Alt('b'), Keys::Esc}},
        {"Load in a folder without text problem files", fromBin, true, {Keys::Alt('l')}},
        {"both, one after the other", fromBin, false, {Keys::Alt('l'), Keys::Esc, Keys::Alt('b'), Keys::Esc}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        s.WriteFile("five.pdt", FiveByFour);
        s.Send(c.setUp);
        if (c.removePdt) std::filesystem::remove(s.Dir() + "/five.pdt");
        ASSERT_FALSE(s.Exited()) << s.Console();
        ASSERT_EQ(s.Text(9, 4, 8), "five    ");
        ASSERT_NE(s.Text(38, 7, 6), "     0");  // the count of solutions
        const std::string before = CellsButHighlight(s);

        s.Send(c.cancel);
        ASSERT_FALSE(s.Exited()) << s.Console();
        EXPECT_EQ(CellsButHighlight(s), before);

        // The solutions are still there to browse, as in a session that never pressed the keys.
        Session reference;
        reference.WriteFile("five.pdt", FiveByFour);
        reference.Send(c.setUp);
        for (const BiosKey key : {Keys::PgUp, Keys::PgUp, Keys::Home, Keys::PgDn}) {
            s.Press(key);
            reference.Press(key);
            EXPECT_EQ(CellsButHighlight(s), CellsButHighlight(reference));
        }
    }
}

}  // namespace
