// The pseudo-terminal tests' harness: a child on a new pseudo-terminal runs the
// terminal platform layer and reports the keys it reads through a pipe; the parent
// plays the terminal.
#pragma once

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

namespace pty {

// Longest the parent waits for anything from the child: a guard against a hung
// child, not a measure of speed.
constexpr int GuardMs = 10000;

// The exit code of the run-time error the child can be made to end with.
constexpr int RunTimeErrorCode = 5;

inline int KeyPipe = -1;  // the child's end of the key report pipe

// Milliseconds on the monotonic clock.
inline int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The child's break handler: report it and end like Ctrl-Break does.
inline void ChildBreak() {
    const char report[2] = {'B', 'B'};
    ssize_t ignored = write(KeyPipe, report, 2);
    (void)ignored;
    PlatformExit(255, "broken");
}

// Bytes waiting on the child's terminal input, not yet read.
inline int InputWaiting() {
    int n = 0;
    return ioctl(STDIN_FILENO, FIONREAD, &n) == 0 ? n : 0;
}

// The child as a busy program that looks at the keyboard once per tick, as the
// search does: it first waits until count bytes are typed ahead, then reports the
// keys it reads; a stop key (Ctrl-C, Esc) ends it with 0, no key left with 3.
[[noreturn]] inline void RunBusyChild(int count) {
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
[[noreturn]] inline void RunChild(bool programFont) {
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
inline void AnswerIdentification(Child& child, const std::string& secondary) {
    ASSERT_TRUE(child.WaitForOutput("\x1b[>c\x1b[c"));
    child.Send(secondary + "\x1b[?62;22c");
}

}  // namespace pty
