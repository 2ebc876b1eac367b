// The terminal platform layer run for real on a pseudo-terminal: what it sends on
// start-up and exit, how it answers to the terminal's identification, the keys and
// mouse events it reads, the break key, the size notice, and the refusal without a
// terminal.
//
// Each test forks a child on a new pseudo-terminal; the child runs the layer and
// reports the keys it reads through a pipe, the parent plays the terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "screen/platform.h"

namespace {

// Longest the parent waits for anything from the child: a guard against a hung
// child, not a measure of speed.
constexpr int GuardMs = 10000;

// The exit code of the run-time error the child can be made to end with.
constexpr int RunTimeErrorCode = 5;

int KeyPipe = -1;  // the child's end of the key report pipe

// Milliseconds on the monotonic clock.
int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The child's break handler: report it and end like Ctrl-Break does.
void ChildBreak() {
    const char report[2] = {'B', 'B'};
    ssize_t ignored = write(KeyPipe, report, 2);
    (void)ignored;
    PlatformExit(255, "broken");
}

// Bytes waiting on the child's terminal input, not yet read.
int InputWaiting() {
    int n = 0;
    return ioctl(STDIN_FILENO, FIONREAD, &n) == 0 ? n : 0;
}

// The child as a busy program that looks at the keyboard once per tick, as the
// search does: it first waits until count bytes are typed ahead, then reports the
// keys it reads; a stop key (Ctrl-C, Esc) ends it with 0, no key left with 3.
[[noreturn]] void RunBusyChild(int count) {
    const int64_t guard = NowMs() + GuardMs;
    while (InputWaiting() < count && NowMs() < guard) usleep(1000);
    for (;;) {
        const uint32_t tick = PlatformTickCount();
        while (PlatformTickCount() == tick) usleep(1000);
        if (!PlatformKeyWaiting()) {
            if (InputWaiting() == 0) PlatformExit(3, "drained");
            continue;
        }
        const BiosKey key = PlatformReadKey();
        const char report[2] = {static_cast<char>(key.ch), static_cast<char>(key.scan)};
        ssize_t ignored = write(KeyPipe, report, 2);
        (void)ignored;
        if (key.ch == 3 || key.ch == 27) PlatformExit(0, "stopped");
    }
}

// The child: takes the terminal over, shows a small board, reports every key read
// as two bytes (ch, scan), a mouse event as the key ScanMouse followed by (column,
// row) and (action, 0), until Alt-X, then leaves with a console line. '?' leaves
// the way a run-time error does, with its code and message; '!' makes it crash.
// With QUADR_TEST_BUSY=N in the environment it is a busy program (RunBusyChild).
[[noreturn]] void RunChild(bool programFont) {
    for (ScreenCell& c : ScreenMem) c = ScreenCell{' ', 0x6E};
    ScreenMem[0] = ScreenCell{'Q', 0x6E};
    ScreenMem[2 * ScreenCols + 2] = ScreenCell{0xCD, 0x1A};  // a closed square at (3, 3)
    ScreenMem[2 * ScreenCols + 3] = ScreenCell{0xCE, 0x1A};
    static const uint8_t font[4096] = {};
    PlatformLoadFont(font);
    if (programFont) PlatformSelectFontBlock(FontBlockProgram);
    PlatformInit();
    if (!PlatformDisplaySupported()) PlatformExit(10, "FOR VGA CARDS ONLY !!!");
    PlatformSetBreakHandler(ChildBreak);
    if (const char* busy = std::getenv("QUADR_TEST_BUSY")) RunBusyChild(std::atoi(busy));
    for (;;) {
        const BiosKey key = PlatformReadKey();
        const MouseEvent mouse = PlatformMouse();
        const char report[6] = {static_cast<char>(key.ch),  static_cast<char>(key.scan),
                                static_cast<char>(mouse.col), static_cast<char>(mouse.row),
                                static_cast<char>(mouse.action), 0};
        ssize_t ignored = write(KeyPipe, report, key.ch == 0 && key.scan == ScanMouse ? 6 : 2);
        (void)ignored;
        if (key.ch == 0 && key.scan == 45) PlatformExit(0, "done");
        if (key.ch == '?') PlatformExit(RunTimeErrorCode, "Runtime error 5: access denied");
        if (key.ch == '!') {
            const rlimit noCore{0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            raise(SIGSEGV);
        }
    }
}

// The parent's side of one child on a pseudo-terminal.
struct Child {
    pid_t pid = -1;
    int master = -1;
    int keys = -1;
    std::string output;  // everything the child wrote to the terminal
    std::string keyBytes;
    int status = -1;
    bool masterOpen = true;
    bool keysOpen = true;

    // Starts the child on a terminal of cols x rows with the given TERM and
    // environment overrides (name=value, or name alone to remove it).
    void Start(int cols, int rows, const char* term, std::vector<std::string> env, bool programFont = true) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        pid = forkpty(&master, nullptr, nullptr, &ws);
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const rlimit noCore{0, 0};  // the signal tests end children by SIGQUIT and SIGXCPU
            setrlimit(RLIMIT_CORE, &noCore);
            close(pipeFds[0]);
            KeyPipe = pipeFds[1];
            setenv("TERM", term, 1);
            unsetenv("XTERM_VERSION");
            unsetenv("QUADR_GLYPHS");
            unsetenv("QUADR_COLORS");
            unsetenv("COLORTERM");
            for (const std::string& e : env) {
                const size_t eq = e.find('=');
                if (eq == std::string::npos)
                    unsetenv(e.c_str());
                else
                    setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
            }
            RunChild(programFont);
        }
        close(pipeFds[1]);
        keys = pipeFds[0];
    }

    // Reads what the child sent until output holds text (or the child has ended).
    bool WaitForOutput(const std::string& text) {
        const int64_t guard = NowMs() + GuardMs;
        while (output.find(text) == std::string::npos)
            if (NowMs() > guard || !Pump(10)) return output.find(text) != std::string::npos;
        return true;
    }

    // Reads until count keys have been reported.
    bool WaitForKeys(size_t count) {
        const int64_t guard = NowMs() + GuardMs;
        while (keyBytes.size() < 2 * count)
            if (NowMs() > guard || !Pump(10)) return keyBytes.size() >= 2 * count;
        return true;
    }

    // Reads terminal output and key reports for up to ms; false once both are closed.
    bool Pump(int ms) {
        pollfd fds[2] = {{masterOpen ? master : -1, POLLIN, 0}, {keysOpen ? keys : -1, POLLIN, 0}};
        if (!masterOpen && !keysOpen) return false;
        if (poll(fds, 2, ms) <= 0) return true;
        char buf[65536];
        if (fds[0].revents != 0) {
            const ssize_t n = read(master, buf, sizeof buf);
            if (n > 0)
                output.append(buf, static_cast<size_t>(n));
            else
                masterOpen = false;  // the child's side is closed
        }
        if (fds[1].revents != 0) {
            const ssize_t n = read(keys, buf, sizeof buf);
            if (n > 0)
                keyBytes.append(buf, static_cast<size_t>(n));
            else
                keysOpen = false;
        }
        return masterOpen || keysOpen;
    }

    void Send(const std::string& bytes) { ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

    // Waits until the child has read every byte sent to it.
    bool WaitUntilRead() {
        // Bytes written to the master reach the other side's input queue through the
        // kernel's flip buffer, a moment later: an empty queue right after a write may
        // only mean they have not arrived yet.
        for (const int64_t settle = NowMs() + 100; NowMs() < settle;) Pump(10);
        const int fd = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (fd < 0) return false;
        const int64_t guard = NowMs() + GuardMs;
        int n = 1;
        while (ioctl(fd, FIONREAD, &n) == 0 && n > 0 && NowMs() < guard) Pump(1);
        close(fd);
        return n == 0;
    }

    // Gives the terminal a new size (the child is sent SIGWINCH).
    void Resize(int cols, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
    }

    // Waits for the child to end, reading what it still sends; returns its exit
    // code, or -1 when it was killed or had to be.
    int Finish() {
        const int64_t guard = NowMs() + GuardMs;
        while (Pump(10) && NowMs() < guard) {
        }
        pid_t done = 0;
        while ((done = waitpid(pid, &status, WNOHANG)) == 0 && NowMs() < guard) usleep(1000);
        if (done != pid) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        close(master);
        close(keys);
        return done == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The keys reported, as (ch, scan) pairs.
    std::vector<std::pair<int, int>> Keys() const {
        std::vector<std::pair<int, int>> result;
        for (size_t i = 0; i + 1 < keyBytes.size(); i += 2)
            result.emplace_back(static_cast<uint8_t>(keyBytes[i]), static_cast<uint8_t>(keyBytes[i + 1]));
        return result;
    }
};

// Answers the identification query the way a terminal with this DA2 answer does.
void AnswerIdentification(Child& child, const std::string& secondary) {
    ASSERT_TRUE(child.WaitForOutput("\x1b[>c\x1b[c"));
    child.Send(secondary + "\x1b[?62;22c");
}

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

// ---- The mouse ---------------------------------------------------------------------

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
