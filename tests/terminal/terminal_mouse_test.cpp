// The mouse through the terminal platform layer on a pseudo-terminal: reporting
// switched on only while the program runs, left off where it must be, and the
// reports decoded among the keys.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <utility>
#include <vector>

#include "screen/platform.h"
#include "tests/terminal/pty_child.h"

namespace {

using namespace pty;

constexpr const char* MouseOn = "\x1b[?1002h\x1b[?1006h";
constexpr const char* MouseOff = "\x1b[?1006l\x1b[?1002l";

// How often the text occurs in the output.
int Count(const std::string& output, const std::string& text) {
    int n = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++n;
    return n;
}

// Mouse reporting is on while the program runs and off again on every way out: the
// reports asked for last are switched off, whichever way the program ended.
TEST(TerminalPtyTest, MouseReportingOnlyWhileRunning) {
    const struct {
        const char* what;
        std::string bytes;  // what ends the program
        int status;         // the exit code, or -1 for the crash
    } endings[] = {
        {"Alt-X", "\x1bx", 0},
        {"the break key", "\x1c", 255},
        {"a run-time error", "?", RunTimeErrorCode},
        {"a crash", "!", -1},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.what);
        Child child;
        child.Start(80, 25, "xterm-256color", {"QUADR_GLYPHS=bn"});
        ASSERT_TRUE(child.WaitForOutput(MouseOn));
        child.Send(e.bytes);
        child.Finish();
        if (e.status >= 0) {
            ASSERT_TRUE(WIFEXITED(child.status));
            EXPECT_EQ(WEXITSTATUS(child.status), e.status);
        } else {
            EXPECT_TRUE(WIFSIGNALED(child.status));
        }
        const size_t off = child.output.rfind(MouseOff);
        ASSERT_NE(off, std::string::npos);
        EXPECT_GT(off, child.output.rfind(MouseOn));
        EXPECT_LT(off, child.output.rfind("\x1b[?1049l"));
    }
    // SIGTERM, and Ctrl-Z with the way back (a process without a job-control shell
    // is not stopped, so it comes back at once).
    Child child;
    child.Start(80, 25, "xterm-256color", {"QUADR_GLYPHS=bn"});
    ASSERT_TRUE(child.WaitForOutput(MouseOn));
    child.Send("\x1a");
    const int64_t guard = NowMs() + GuardMs;
    while (Count(child.output, MouseOn) < 2 && NowMs() < guard) child.Pump(10);
    const size_t off = child.output.find(MouseOff);
    ASSERT_NE(off, std::string::npos);
    EXPECT_LT(off, child.output.find("\x1b[?1049l"));
    EXPECT_GT(child.output.rfind(MouseOn), off);
    kill(child.pid, SIGTERM);
    EXPECT_EQ(child.Finish(), 255);
    EXPECT_EQ(Count(child.output, MouseOn), 2);
    EXPECT_EQ(Count(child.output, MouseOff), 2);
    EXPECT_GT(child.output.rfind(MouseOff), child.output.rfind(MouseOn));
}

// QUADR_MOUSE=0 and the Linux console leave mouse reporting alone.
TEST(TerminalPtyTest, MouseReportingLeftOff) {
    const struct {
        const char* term;
        std::vector<std::string> env;
    } cases[] = {
        {"xterm-256color", {"QUADR_GLYPHS=bn", "QUADR_MOUSE=0"}},
        {"linux", {"QUADR_GLYPHS=bn"}},
    };
    for (const auto& c : cases) {
        Child child;
        child.Start(80, 25, c.term, c.env);
        ASSERT_TRUE(child.WaitForOutput("Q"));
        child.Send("\x1bx");
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_EQ(child.output.find("\x1b[?100"), std::string::npos) << c.term;
    }
}

using KeyReports = std::vector<std::pair<int, int>>;

// A mouse event as the child reports it: (0, ScanMouse), then the screen cell and
// the action.
KeyReports MouseReport(int col, int row, MouseAction action) {
    return {{0, ScanMouse}, {col, row}, {static_cast<int>(action), 0}};
}

KeyReports Then(KeyReports a, const KeyReports& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reports arrive among the keys at the screen cell under the terminal cell; those
// off the picture, those of no use, the X10 form and a report too long to be one are
// dropped without a trace.
TEST(TerminalPtyTest, MouseEventsAmongTheKeys) {
    const KeyReports z = {{'z', 0}};
    const struct {
        const char* what;
        int cols, rows;
        std::string bytes;
        KeyReports keys;  // then Alt-X
    } cases[] = {
        {"a click between keys", 80, 25, "a\x1b[<0;10;5Mb",
         Then(Then({{'a', 0}}, MouseReport(10, 5, MouseAction::Click)), {{'b', 0}})},
        {"a larger terminal: the picture is centred in columns 11-90, rows 4-28", 100, 31,
         "\x1b[<0;20;9M\x1b[<64;11;4M",
         Then(MouseReport(10, 6, MouseAction::Click), MouseReport(1, 1, MouseAction::WheelUp))},
        {"off the picture", 100, 31, "\x1b[<0;10;5M\x1b[<0;91;5M\x1b[<0;20;29Mz", z},
        {"releases, sideways wheels, motion without a button, the X10 form", 80, 25,
         "\x1b[<0;10;5m\x1b[<66;1;1M\x1b[<35;4;4M\x1b[M !!z", z},
        {"a report longer than the input holds", 80, 25, "\x1b[<0;" + std::string(700, '0') + "1;5Mz", z},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Child child;
        child.Start(c.cols, c.rows, "xterm-256color", {"QUADR_GLYPHS=bn"});
        ASSERT_TRUE(child.WaitForOutput(MouseOn));
        child.Send(c.bytes);
        child.Send("\x1bx");
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_EQ(child.Keys(), Then(c.keys, {{0, 45}}));
    }
}

}  // namespace
