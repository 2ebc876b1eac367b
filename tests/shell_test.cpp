// The main screen and the main loop, driven key by key.
#include <gtest/gtest.h>

#include "tests/harness.h"

namespace {

// Runs the main screen and main loop inside a Session, which takes keys and timer ticks and lets
// the test read back cells, attributes, cursor shape, console text and exit code. Most tests start
// a fresh session, send input and compare the screen or the way the program ended. SessionOptions
// sets the starting clock or takes the display away before the session is built.
constexpr uint8_t Normal = 0x6E;

TEST(MainScreen, ShowsTheTemplateInItsColours) {
    Session s;
    EXPECT_EQ(s.Text(51, 1, 9), "QUADRELLO");
    EXPECT_EQ(s.Text(3, 2, 43), "Edit Save Load Bin Allow Num Make Data eXit");
    EXPECT_EQ(s.Text(3, 4, 5), "File:");
    EXPECT_EQ(s.Text(21, 4, 6), "Print:");
    EXPECT_EQ(s.Text(28, 4, 5), "ASCII");
    EXPECT_EQ(s.Text(37, 4, 9), "F1 - Help");
    EXPECT_EQ(s.Text(3, 24, 8), "Comment:");
    EXPECT_EQ(s.Text(38, 7, 6), "     0");
    EXPECT_EQ(s.Text(38, 8, 8), "00:00:00");
    EXPECT_EQ(s.Text(38, 24, 8), "12:00:00");
    // Corners and joints of the frame in code page 437.
    EXPECT_EQ(s.Char(1, 1), 0xDA);
    EXPECT_EQ(s.Char(80, 1), 0xBF);
    EXPECT_EQ(s.Char(47, 1), 0xC2);
    EXPECT_EQ(s.Char(34, 23), 0xC5);
    EXPECT_EQ(s.Char(1, 25), 0xC0);
    EXPECT_EQ(s.Char(80, 25), 0xD9);
    EXPECT_EQ(s.Char(36, 10), 0xC3);
    EXPECT_EQ(s.Attr(60, 12), Normal);
    EXPECT_EQ(HighlightedMenuItem(s), "Edit");
    EXPECT_EQ(s.CursorShape(), 0x2020);
}

TEST(MainScreen, TimeOfDayClockTicks) {
    SessionOptions o;
    o.hours = 23;
    o.minutes = 59;
    o.seconds = 58;
    Session s(o);
    EXPECT_EQ(s.Text(38, 24, 8), "23:59:58");
    // The PC timer ticks about 18.2 times a second, so 18 ticks fall just short of a second and
    // the 19th completes it. The next 18 make 37 in all, or 2.03 seconds, enough for the second
    // step, which also wraps past midnight.
    s.Tick(18);
    EXPECT_EQ(s.Text(38, 24, 8), "23:59:58");
    s.Tick(1);
    EXPECT_EQ(s.Text(38, 24, 8), "23:59:59");
    s.Tick(18);
    EXPECT_EQ(s.Text(38, 24, 8), "00:00:00");
}

// Each row: the item highlighted before, the key, the item highlighted after.
struct NavCase {
    const char* from;
    BiosKey key;
    const char* to;
};

TEST(MainLoop, ArrowKeysMoveTheHighlightAsTheTableSays) {
    using namespace Keys;
    // Reach every item from "Edit" with Right presses, then apply the key.
    static const char* Order[] = {"Edit", "Save", "Load", "Bin",  "Allow", "Num",
                                  "Make", "Data", "eXit", "File", "Print", "Comment"};
    const NavCase cases[] = {
        {"Edit", Left, "Comment"},  {"Comment", Right, "Edit"}, {"Print", Up, "eXit"},
        {"eXit", Down, "Print"},    {"Load", Down, "File"},     {"Edit", Down, "File"},
        {"Bin", Down, "Print"},     {"File", Up, "Edit"},       {"Comment", Up, "File"},
        {"Data", Up, "Comment"},    {"Comment", Down, "Edit"},  {"File", Down, "Comment"},
        {"Print", Down, "Comment"}, {"Save", Right, "Load"},    {"Save", Left, "Edit"},
    };
    // Each row gets its own session, so the count of Right presses always starts from "Edit".
    // "Load" is at index 2 and takes two presses. A name in the table must also be in Order, or
    // the search runs past its end.
    for (const NavCase& c : cases) {
        Session s;
        int index = 0;
        while (std::string(Order[index]) != c.from) ++index;
        std::vector<Step> steps(static_cast<size_t>(index), Step(Right));
        steps.emplace_back(c.key);
        s.Send(steps);
        EXPECT_EQ(HighlightedMenuItem(s), c.to) << c.from << " then key " << int(c.key.scan);
    }
}

TEST(MainLoop, OrdinaryLettersDoNothing) {
    Session s;
    const std::string before = s.Dump();
    // Without Alt, even the menu's own capital letters M and A leave the screen as it was.
    s.Type("xyzMAKE q");
    EXPECT_EQ(s.Dump(), before);
    EXPECT_FALSE(s.Exited());
}

TEST(MainLoop, AltXLeavesWithExitCodeZero) {
    Session s;
    s.Press(Keys::Alt('x'));
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitCode(), 0);
    EXPECT_EQ(s.Console(), "");
}

TEST(MainLoop, EnterOnExitLeaves) {
    using namespace Keys;
    Session s;
    s.Send({Left, Left, Left, Left, Enter});  // Comment, Print, File, eXit
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitCode(), 0);
}

TEST(MainLoop, BreakKeyEndsWithExitCode255) {
    Session s;
    s.Break();
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitCode(), 255);
}

TEST(StartUp, WithoutAUsableDisplayTheProgramRefuses) {
    SessionOptions o;
    o.displaySupported = false;
    Session s(o);
    ASSERT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitCode(), 10);
    // The refusal ends with the bell character, and exit code 10 sets it apart from a normal end
    // with 0 and a break with 255.
    EXPECT_EQ(s.Console(), "FOR VGA CARDS ONLY !!!\a");
}

}  // namespace
