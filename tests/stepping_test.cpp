// Stepping through the built-in examples from the main loop, and solving them.
#include <gtest/gtest.h>

#include "tests/harness.h"

namespace {

using namespace Keys;

std::string CommentField(const Session& s) { return s.Text(12, 24, 16); }
std::string PaddedComment(const std::string& c) { return c + std::string(16 - c.size(), ' '); }

TEST(Stepping, FirstStepsAndWrapAround) {
    {
        Session s;
        s.Press(Alt('d'));
        EXPECT_EQ(CommentField(s), PaddedComment("6x10/1 389"));
        EXPECT_EQ(s.Text(9, 4, 8), "$quadr$ ");
        EXPECT_EQ(s.Text(38, 7, 6), "     0");
        s.Press(CtrlD);  // from entry 1 back to the last one
        EXPECT_EQ(CommentField(s), PaddedComment("umbrella"));
        s.Press(Alt('d'));  // and forward again to the first
        EXPECT_EQ(CommentField(s), PaddedComment("6x10/1 389"));
    }
    {
        Session s;
        s.Press(CtrlD);
        EXPECT_EQ(CommentField(s), PaddedComment("umbrella"));
    }
}

TEST(Stepping, EnterAndCtrlEnterOnData) {
    Session s;
    // Right seven times from Edit reaches Data.
    s.Send({Right, Right, Right, Right, Right, Right, Right, Enter});
    EXPECT_EQ(CommentField(s), PaddedComment("6x10/1 389"));
    s.Press(CtrlEnter);
    EXPECT_EQ(CommentField(s), PaddedComment("umbrella"));
    s.Send({Left, CtrlEnter});  // on Make: nothing happens
    EXPECT_EQ(CommentField(s), PaddedComment("umbrella"));
}

TEST(Stepping, TheExampleNumberSurvivesOtherCommands) {
    Session s;
    s.Send({Alt('d'), Alt('d'), F(10)});
    EXPECT_EQ(CommentField(s), PaddedComment(""));
    s.Send({Alt('e'), Esc, Alt('d')});
    EXPECT_EQ(CommentField(s), PaddedComment("6x10/3 291"));
}

TEST(Stepping, MakeSolvesTheShownExampleAndLeavesTheHighlightOnData) {
    // Entries 1-7: the X-shaped hole at seven places; the comments carry the counts.
    const char* counts[] = {"   389", "   342", "   291", "   262", "   276", "   337", "   442"};
    for (int n = 1; n <= 7; ++n) {
        Session s;
        std::vector<Step> steps(static_cast<size_t>(n), Step(Alt('d')));
        steps.emplace_back(Alt('m'));
        s.Send(steps);
        EXPECT_EQ(s.Text(38, 7, 6), counts[n - 1]) << "entry " << n;
        EXPECT_EQ(s.Attr(37, 2), 0x71) << "Data highlighted after Make";
    }
}

}  // namespace
