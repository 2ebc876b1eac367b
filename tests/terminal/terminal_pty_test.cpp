// The terminal platform layer run for real on a pseudo-terminal: what it sends on
// start-up and exit, how it answers to the terminal's identification, the keys it
// reads, the break key and the ending signals, the size notice, and the refusal
// without a terminal. The mouse: terminal_mouse_test.cpp.
//
// Each test forks a child on a new pseudo-terminal (tests/terminal/pty_child.h); the
// child runs the layer and reports the keys it reads through a pipe, the parent plays
// the terminal.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "screen/platform.h"
#include "tests/terminal/pty_child.h"

namespace {

using namespace pty;

// Start-up takes the terminal over in order, exit gives everything back and the
// console line comes after the terminal is restored.
TEST(TerminalPtyTest, StartAndExitSequences) {
    Child child;
    child.Start(80, 25, "xterm-256color", {});
    AnswerIdentification(child, "\x1b[>1;4000;29c");
    ASSERT_TRUE(child.WaitForOutput("Q"));
    child.Send("\x1bx");
    EXPECT_EQ(child.Finish(), 0);
    const std::string& out = child.output;
    const size_t enter = out.find("\x1b[?1049h\x1b[?25l\x1b[?7l");
    ASSERT_NE(enter, std::string::npos);
    EXPECT_LT(out.find("\x1b[>c"), enter);
    const std::string leave = "\x1b[0m\x1b[?1006l\x1b[?1002l\x1b[0 q\x1b[?7h\x1b[?25h\x1b[?1049l";
    const size_t left = out.rfind(leave);
    ASSERT_NE(left, std::string::npos);
    EXPECT_EQ(out.substr(left + leave.size()), "done\r\n");
    // Yellow on brown in 256 colours, the first cell at the top left.
    EXPECT_NE(out.find("\x1b[1;1H\x1b[0;38;5;227;48;5;130mQ"), std::string::npos);
}

// Raw mode while running; the terminal's own settings are back after the exit.
TEST(TerminalPtyTest, TerminalModesRestored) {
    Child child;
    child.Start(80, 25, "xterm-256color", {"QUADR_GLYPHS=bn"});
    ASSERT_TRUE(child.WaitForOutput("Q"));
    termios during{};
    ASSERT_EQ(tcgetattr(child.master, &during), 0);
    EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG), 0u);
    child.Send("\x1bx");
    ASSERT_TRUE(child.WaitForKeys(1));
    ASSERT_TRUE(child.WaitForOutput("done"));
    termios after{};
    ASSERT_EQ(tcgetattr(child.master, &after), 0);
    // A new pseudo-terminal starts in the usual cooked mode.
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN));
    EXPECT_EQ(after.c_iflag & (ICRNL | IXON), static_cast<tcflag_t>(ICRNL | IXON));
    EXPECT_EQ(after.c_oflag & OPOST, static_cast<tcflag_t>(OPOST));
    EXPECT_EQ(child.Finish(), 0);
}

// xterm's identification chooses the underline outlines; others the block elements.
TEST(TerminalPtyTest, IdentificationChoosesGlyphs) {
    const struct {
        const char* answer;
        bool underline;
    } cases[] = {
        {"\x1b[>41;379;0c", true},      // xterm
        {"\x1b[>65;7000;1c", false},    // VTE
        {"\x1b[>84;0;0c", false},       // tmux
    };
    const std::string leftEighth = "\xe2\x96\x8f", legacyLeftBottom = "\xf0\x9f\xad\xbc";
    for (const auto& c : cases) {
        Child child;
        child.Start(80, 25, "xterm-256color", {});
        AnswerIdentification(child, c.answer);
        ASSERT_TRUE(child.WaitForOutput("Q"));
        child.Send("\x1bx");
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_EQ(child.output.find(leftEighth) != std::string::npos, c.underline) << c.answer;
        EXPECT_EQ(child.output.find(legacyLeftBottom) != std::string::npos, !c.underline) << c.answer;
        // Only Alt-X reached the program: the answers were not taken for keys.
        EXPECT_EQ(child.Keys(), (std::vector<std::pair<int, int>>{{0, 45}})) << c.answer;
    }
}

// XTERM_VERSION chooses the underline outlines whatever the terminal answers (tmux
// started in xterm answers as tmux); QUADR_GLYPHS overrides.
TEST(TerminalPtyTest, EnvironmentChoosesGlyphs) {
    const std::string leftEighth = "\xe2\x96\x8f";
    const struct {
        std::vector<std::string> env;
        bool underline;
    } cases[] = {
        {{"XTERM_VERSION=XTerm(379)"}, true},
        {{"XTERM_VERSION=XTerm(379)", "QUADR_GLYPHS=bn"}, false},
        {{"QUADR_GLYPHS=an"}, true},
    };
    for (const auto& c : cases) {
        Child child;
        child.Start(80, 25, "xterm-256color", c.env);
        AnswerIdentification(child, "\x1b[>84;0;0c");
        ASSERT_TRUE(child.WaitForOutput("Q"));
        child.Send("\x1bx");
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_EQ(child.output.find(leftEighth) != std::string::npos, c.underline);
    }
}

// Behind tmux the program asks tmux for the terminal that its client shows on: a
// stand-in tmux on PATH answers as tmux in xterm or in kitty does.
TEST(TerminalPtyTest, BehindTmuxTheOuterTerminalChoosesGlyphs) {
    const std::string leftEighth = "\xe2\x96\x8f";
    const struct {
        const char* answer;  // what "tmux display-message" prints
        bool underline;
    } cases[] = {
        {"XTerm(379)", true},
        {"kitty(0.26.5)", false},
        {"", false},
    };
    char dir[] = "/tmp/quadr-fake-tmux-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string script = std::string(dir) + "/tmux";
    for (const auto& c : cases) {
        {
            FILE* f = std::fopen(script.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fprintf(f, "#!/bin/sh\necho '%s'\n", c.answer);
            std::fclose(f);
            chmod(script.c_str(), 0755);
        }
        Child child;
        child.Start(80, 25, "tmux-256color",
                    {"TMUX=/tmp/none,1,0", "PATH=" + std::string(dir) + ":" + std::getenv("PATH")});
        AnswerIdentification(child, "\x1b[>84;0;0c");
        ASSERT_TRUE(child.WaitForOutput("Q"));
        child.Send("\x1bx");
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_EQ(child.output.find(leftEighth) != std::string::npos, c.underline) << c.answer;
    }
    std::remove(script.c_str());
    rmdir(dir);
}

// Keys written at once are split and decoded in order.
TEST(TerminalPtyTest, KeysInOneWrite) {
    Child child;
    child.Start(80, 25, "xterm-256color", {"QUADR_GLYPHS=bn"});
    ASSERT_TRUE(child.WaitForOutput("Q"));
    child.Send(std::string("\x1b" "e\x1bOP\x1b[21~\x1b[20;3~\x04\n\r\x7f" "a\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[2~\x1b[3~\x1b[A\x1b[27;5;13~\x03"));
    ASSERT_TRUE(child.WaitForKeys(18));
    child.Send("\x1bx");
    EXPECT_EQ(child.Finish(), 0);
    const std::vector<std::pair<int, int>> expected = {
        {0, 18}, {0, 59}, {0, 68}, {0, 112}, {4, 0}, {10, 0}, {13, 0}, {8, 0}, {'a', 0}, {0, 71},
        {0, 79}, {0, 73}, {0, 81}, {0, 82},  {0, 83}, {0, 72}, {10, 0}, {3, 0}, {0, 45}};
    EXPECT_EQ(child.Keys(), expected);
}

// xterm left in its default sends Alt with a letter as the letter with bit 7 set, in
// UTF-8 or as one byte; the key reaches the program as both the character and the Alt key.
TEST(TerminalPtyTest, EightBitAltKeysOfADefaultXterm) {
    Child child;
    child.Start(80, 25, "xterm", {"LANG=C.UTF-8"});
    AnswerIdentification(child, "\x1b[>41;379;0c");
    ASSERT_TRUE(child.WaitForOutput("Q"));
    child.Send("\xc3\xa4");  // Alt-d in UTF-8
    ASSERT_TRUE(child.WaitForKeys(1));
    child.Send("\xe4");  // Alt-d as one byte, decided after the wait for more
    ASSERT_TRUE(child.WaitForKeys(2));
    child.Send("\xc3\xb8");  // Alt-x: code page 437 has no such character, so it is the Alt key alone
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_EQ(child.Keys(), (std::vector<std::pair<int, int>>{{0x84, 32}, {0x84, 32}, {0, 45}}));
}

// Ctrl-\ calls the break handler.
TEST(TerminalPtyTest, BreakKey) {
    Child child;
    child.Start(80, 25, "xterm-256color", {"QUADR_GLYPHS=bn"});
    ASSERT_TRUE(child.WaitForOutput("Q"));
    child.Send("\x1c");
    EXPECT_EQ(child.Finish(), 255);
    EXPECT_EQ(child.keyBytes, "BB");
    EXPECT_NE(child.output.find("\x1b[?1049lbroken\r\n"), std::string::npos);
}

// SIGTERM calls the break handler too.
TEST(TerminalPtyTest, TerminateSignalBreaks) {
    Child child;
    child.Start(80, 25, "xterm-256color", {"QUADR_GLYPHS=bn"});
    ASSERT_TRUE(child.WaitForOutput("Q"));
    kill(child.pid, SIGTERM);
    EXPECT_EQ(child.Finish(), 255);
    EXPECT_EQ(child.keyBytes, "BB");
}

// A larger terminal shows the picture centred; one of fewer than 80 columns or 24
// rows a notice instead.
TEST(TerminalPtyTest, TerminalSize) {
    {
        Child child;
        child.Start(100, 31, "xterm-256color", {"QUADR_GLYPHS=bn"});
        ASSERT_TRUE(child.WaitForOutput("Q"));
        child.Send("\x1bx");
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_NE(child.output.find("\x1b[4;11H\x1b[0;38;5;227;48;5;130mQ"), std::string::npos);
    }
    for (const auto& [cols, rows] : {std::pair{70, 20}, std::pair{80, 23}, std::pair{79, 24}}) {
        const std::string size = std::to_string(cols) + " x " + std::to_string(rows);
        Child child;
        child.Start(cols, rows, "xterm-256color", {"QUADR_GLYPHS=bn"});
        ASSERT_TRUE(child.WaitForOutput("(now " + size + ")"));
        child.Send("\x1c");
        EXPECT_EQ(child.Finish(), 255);
        EXPECT_NE(child.output.find("Please enlarge the terminal to 80 x 24 (now " + size + ")"), std::string::npos);
        EXPECT_EQ(child.output.find('Q'), std::string::npos);
    }
}

// The Linux console gets 16 colours with bold for bright, and no cursor styles.
TEST(TerminalPtyTest, LinuxConsole) {
    Child child;
    child.Start(80, 25, "linux", {"QUADR_GLYPHS=bn"});
    ASSERT_TRUE(child.WaitForOutput("Q"));
    child.Send("\x1bx");
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_NE(child.output.find("\x1b[0;1;33;43mQ"), std::string::npos);
    EXPECT_EQ(child.output.find(" q"), std::string::npos);
    EXPECT_EQ(child.output.find("\x1b[>4"), std::string::npos);
}

// TERM=dumb: no display; the exit writes the console line and no escape sequence.
TEST(TerminalPtyTest, DumbTerminalRefused) {
    Child child;
    child.Start(80, 25, "dumb", {});
    EXPECT_EQ(child.Finish(), 10);
    EXPECT_EQ(child.output, "FOR VGA CARDS ONLY !!!\r\n");
}

// xterm's Alt mode (1036) goes to xterm alone and modifyOtherKeys to xterm and tmux,
// as their identification says; others (kitty logs both as unknown) get neither,
// and the exit undoes only what was set.
TEST(TerminalPtyTest, XtermModesOnlyWhereTaken) {
    const struct {
        const char* name;
        const char* answer;  // nullptr: the terminal does not answer
        bool altMode;
        bool modifyOtherKeys;
    } cases[] = {
        {"xterm", "\x1b[>41;379;0c", true, true},
        {"tmux", "\x1b[>84;0;0c", false, true},
        {"kitty", "\x1b[>1;4000;29c", false, false},
        {"VTE", "\x1b[>65;7000;1c", false, false},
        {"Konsole", "\x1b[>1;115;0c", false, false},
        {"no answer", nullptr, false, false},
    };
    for (const auto& c : cases) {
        Child child;
        child.Start(80, 25, "xterm-256color", {});
        if (c.answer != nullptr) AnswerIdentification(child, c.answer);
        ASSERT_TRUE(child.WaitForOutput("Q")) << c.name;
        child.Send("\x1bx");
        EXPECT_EQ(child.Finish(), 0) << c.name;
        const std::string& out = child.output;
        EXPECT_EQ(out.find("\x1b[?1036h") != std::string::npos, c.altMode) << c.name;
        EXPECT_EQ(out.find("\x1b[?1036l") != std::string::npos, c.altMode) << c.name;
        EXPECT_EQ(out.find("\x1b[>4;1m") != std::string::npos, c.modifyOtherKeys) << c.name;
        EXPECT_EQ(out.find("\x1b[>4m") != std::string::npos, c.modifyOtherKeys) << c.name;
        EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos) << c.name;
    }
}

// The signals whose default action ends a process, the real-time ones among them,
// give the terminal back through the break handler (the program's orderly way out),
// and the process then dies of the signal.
TEST(TerminalPtyTest, EndingSignalsRestoreTheTerminal) {
    const int signals[] = {SIGQUIT,   SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE,  SIGXCPU,      SIGVTALRM,    SIGPROF,
                           SIGIO,     SIGPWR,  SIGSTKFLT, SIGSYS, SIGTRAP, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX - 1,
                           SIGRTMAX};
    for (const int sig : signals) {
        Child child;
        child.Start(80, 25, "xterm-256color", {"QUADR_GLYPHS=bn"});
        ASSERT_TRUE(child.WaitForOutput("Q")) << sig;
        kill(child.pid, sig);
        ASSERT_TRUE(child.WaitForOutput("broken")) << sig;
        termios after{};
        ASSERT_EQ(tcgetattr(child.master, &after), 0);
        EXPECT_EQ(after.c_lflag & (ECHO | ICANON | ISIG), static_cast<tcflag_t>(ECHO | ICANON | ISIG)) << sig;
        EXPECT_EQ(child.Finish(), -1) << sig;
        EXPECT_TRUE(WIFSIGNALED(child.status) && WTERMSIG(child.status) == sig) << sig << " status " << child.status;
        EXPECT_EQ(child.keyBytes, "BB") << sig;
        const size_t left = child.output.rfind("\x1b[?1049lbroken\r\n");
        EXPECT_NE(left, std::string::npos) << sig;
        EXPECT_NE(child.output.rfind("\x1b[?25h", left), std::string::npos) << sig;
    }
}

// A fault gives the terminal back at once (there is no waiting for a service call)
// and the process then dies of a signal (its terminal is read after its end): its own, or under AddressSanitizer the
// abort of its report.
TEST(TerminalPtyTest, FaultSignalsRestoreTheTerminal) {
    for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        Child child;
        child.Start(80, 25, "xterm-256color", {"QUADR_GLYPHS=bn"});
        ASSERT_TRUE(child.WaitForOutput("Q")) << sig;
        kill(child.pid, sig);
        const int64_t guard = NowMs() + GuardMs;
        while (child.Pump(10) && NowMs() < guard) {
        }
        termios after{};
        ASSERT_EQ(tcgetattr(child.master, &after), 0);
        EXPECT_EQ(after.c_lflag & (ECHO | ICANON | ISIG), static_cast<tcflag_t>(ECHO | ICANON | ISIG)) << sig;
        EXPECT_EQ(child.Finish(), -1) << sig;
        EXPECT_TRUE(WIFSIGNALED(child.status)) << sig << " status " << child.status;
        const size_t left = child.output.rfind("\x1b[?1049l");
        EXPECT_NE(left, std::string::npos) << sig;
        EXPECT_NE(child.output.rfind("\x1b[?25h", left), std::string::npos) << sig;
        EXPECT_EQ(child.keyBytes, "") << sig;
    }
}

// A stop key typed after more keys (or mouse clicks) than the queue holds is not
// lost, and a busy program looking at the keyboard reads it before the keys typed
// ahead of it.
TEST(TerminalPtyTest, StopKeyAfterFullQueue) {
    // 48 clicks and 30 keys: more than the queue holds, in one read of the input.
    std::string clicks;
    for (int k = 0; k < 48; ++k) clicks += "\x1b[<0;5;5M";
    clicks += std::string(30, 'x');
    const struct {
        const char* name;
        std::string ahead;  // what comes before the stop key
        const char* bytes;
        std::pair<int, int> key;
    } cases[] = {
        {"Ctrl-C", std::string(200, 'x'), "\x03", {3, 0}},
        {"Esc", std::string(200, 'x'), "\x1b[27u", {27, 0}},
        {"Ctrl-C after mouse clicks and keys", clicks, "\x03", {3, 0}},
    };
    for (const auto& c : cases) {
        const std::string typed = c.ahead + c.bytes;
        Child child;
        child.Start(80, 25, "xterm-256color", {"QUADR_GLYPHS=bn", "QUADR_TEST_BUSY=" + std::to_string(typed.size())});
        ASSERT_TRUE(child.WaitForOutput("Q")) << c.name;
        child.Send(typed);
        EXPECT_EQ(child.Finish(), 0) << c.name;
        EXPECT_EQ(child.Keys(), (std::vector<std::pair<int, int>>{c.key})) << c.name;
    }
}

// A terminal of 80 x 24 shows picture rows 1 to 24 at once, without the notice.
TEST(TerminalPtyTest, TwentyFourRows) {
    Child child;
    child.Start(80, 24, "xterm-256color", {"QUADR_GLYPHS=bn"});
    ASSERT_TRUE(child.WaitForOutput("Q"));
    child.Send("\x1bx");
    EXPECT_EQ(child.Finish(), 0);
    EXPECT_NE(child.output.find("\x1b[1;1H\x1b[0;38;5;227;48;5;130mQ"), std::string::npos);
    EXPECT_EQ(child.output.find("Please enlarge"), std::string::npos);
    EXPECT_EQ(child.output.find("\x1b[25;"), std::string::npos);
}

// Keys typed while the size notice shows are dropped; the break key still acts.
TEST(TerminalPtyTest, KeysBehindTheNotice) {
    {
        Child child;
        child.Start(70, 20, "xterm-256color", {"QUADR_GLYPHS=bn"});
        ASSERT_TRUE(child.WaitForOutput("(now 70 x 20)"));
        child.Send("a\x1b" "d\x1b[27u");
        ASSERT_TRUE(child.WaitUntilRead());
        child.Resize(80, 25);
        ASSERT_TRUE(child.WaitForOutput("Q"));
        child.Send("\x1bx");
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_EQ(child.Keys(), (std::vector<std::pair<int, int>>{{0, 45}}));
    }
    {
        Child child;
        child.Start(70, 20, "xterm-256color", {"QUADR_GLYPHS=bn"});
        ASSERT_TRUE(child.WaitForOutput("(now 70 x 20)"));
        child.Send("\x1c");
        EXPECT_EQ(child.Finish(), 255);
        EXPECT_EQ(child.keyBytes, "BB");
    }
}

// The colour form: QUADR_COLORS when set, else 24-bit colour where COLORTERM says
// the terminal takes it, else 256 colours (the Linux console its own form).
TEST(TerminalPtyTest, ColourChoice) {
    const std::string yellowOnBrown256 = "\x1b[0;38;5;227;48;5;130mQ";
    const std::string yellowOnBrownRgb = "\x1b[0;38;2;255;255;85;48;2;170;85;0mQ";
    const std::string yellowOnBrown16 = "\x1b[0;93;43mQ";
    const struct {
        const char* term;
        std::vector<std::string> env;
        std::string first;
    } cases[] = {
        {"xterm-256color", {}, yellowOnBrown256},
        {"xterm-256color", {"COLORTERM=truecolor"}, yellowOnBrownRgb},
        {"xterm-256color", {"COLORTERM=24bit"}, yellowOnBrownRgb},
        {"xterm-256color", {"COLORTERM=rxvt-xpm"}, yellowOnBrown256},
        {"xterm-256color", {"COLORTERM="}, yellowOnBrown256},
        {"xterm-256color", {"COLORTERM=truecolor", "QUADR_COLORS=256"}, yellowOnBrown256},
        {"xterm-256color", {"COLORTERM=truecolor", "QUADR_COLORS=16"}, yellowOnBrown16},
        {"xterm-256color", {"QUADR_COLORS=24bit"}, yellowOnBrownRgb},
        {"xterm-256color", {"COLORTERM=truecolor", "QUADR_COLORS=bad"}, yellowOnBrownRgb},
        {"linux", {"COLORTERM=truecolor"}, "\x1b[0;1;33;43mQ"},
        {"linux", {"QUADR_COLORS=24bit"}, yellowOnBrownRgb},
    };
    for (const auto& c : cases) {
        std::vector<std::string> env = c.env;
        env.push_back("QUADR_GLYPHS=bn");
        Child child;
        child.Start(80, 25, c.term, env);
        ASSERT_TRUE(child.WaitForOutput("Q"));
        child.Send("\x1bx");
        EXPECT_EQ(child.Finish(), 0);
        EXPECT_NE(child.output.find(c.first), std::string::npos) << c.term << " " << testing::PrintToString(c.env);
    }
}

}  // namespace
