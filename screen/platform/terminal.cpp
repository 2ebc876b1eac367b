// The platform layer on a real terminal: termios raw mode, the alternate screen,
// escape sequences and UTF-8 output, keys decoded from the terminal's bytes, the
// tick from CLOCK_MONOTONIC, the bell for tones.
//
// Everything runs on the program's thread. Signal handlers only set flags; the
// flags are looked at by the next service call (key read, key test, tick count,
// flush), which then redraws, suspends or calls the break handler. The tick is run
// the same way: every service call first runs the tick handler once for each tick
// that has come due, and sends the screen to the terminal when one did.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "screen/platform.h"
#include "screen/platform/keydecode.h"
#include "screen/platform/render.h"
#include "screen/platform/terminal_state.h"
#include "screen/platform/ticks.h"

namespace term {

TerminalState State;

// The monotonic clock in nanoseconds.
int64_t NowNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * NsPerSecond + ts.tv_nsec;
}

// The monotonic time at which tick number k (counting from 1) comes due.
int64_t TickDeadline(uint32_t k) { return State.startNs + TickDueNs(k); }

// Starts the tick count at 0 now, once.
void StartTicks() {
    if (State.ticksStarted) return;
    State.ticksStarted = true;
    State.startNs = NowNs();
    State.ticks = 0;
    State.nextTickNs = TickDeadline(1);
}

// Writes all of bytes to fd, retrying after interruptions; gives up on errors.
bool WriteAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = write(fd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd p{fd, POLLOUT, 0};
            poll(&p, 1, 100);
        } else {
            return false;
        }
    }
    return true;
}

// Sends the collected output with one write().
void WriteOut() {
    if (State.out.length == 0) return;
    if (!WriteAll(OutputFd, State.out.data, static_cast<size_t>(State.out.length))) {
        // The terminal has gone away: end the program as on a hang-up.
        State.inputClosed = true;
        State.breakRequested = true;
        Attention = 1;
    }
    State.out.length = 0;
}

// Gives the terminal back as it was before EnterTerminal; output not yet sent is
// dropped. Safe in a signal handler (write, poll and tcsetattr are).
void LeaveTerminal() {
    State.out.length = 0;
    WriteAll(OutputFd, State.leaveModes, std::strlen(State.leaveModes));
    tcsetattr(InputFd, TCSADRAIN, &State.saved);
}

// True when this kind of terminal is sent a mode for the audience.
bool TakesMode(ModeAudience audience) {
    const TerminalKind kind = State.kind;
    switch (audience) {
    case ModeAudience::Every: return true;
    case ModeAudience::NotLinuxConsole: return kind != TerminalKind::LinuxConsole;
    case ModeAudience::Xterm: return kind == TerminalKind::Xterm;
    case ModeAudience::XtermAndTmux: return kind == TerminalKind::Xterm || kind == TerminalKind::Tmux;
    case ModeAudience::Mouse: return State.mouse;
    }
    return false;
}

// Appends text to a mode sequence of ModeSequenceSize bytes.
void AppendMode(char* sequence, const char* text) {
    std::strncat(sequence, text, ModeSequenceSize - 1 - std::strlen(sequence));
}

// Collects the modes of TerminalModes that this kind of terminal takes, and the
// sequence that resets the colours and undoes the modes in the reverse order.
void ChooseModes() {
    State.enterModes[0] = '\0';
    State.leaveModes[0] = '\0';
    AppendMode(State.leaveModes, ResetColours);
    constexpr int ModeCount = sizeof TerminalModes / sizeof TerminalModes[0];
    for (int k = 0; k < ModeCount; ++k)
        if (TakesMode(TerminalModes[k].audience)) AppendMode(State.enterModes, TerminalModes[k].set);
    for (int k = ModeCount - 1; k >= 0; --k)
        if (TakesMode(TerminalModes[k].audience)) AppendMode(State.leaveModes, TerminalModes[k].reset);
}

// Puts the terminal into raw mode: bytes as typed, no echo, no signal keys, no
// output processing.
void SetRawMode() {
    termios raw = State.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(InputFd, TCSADRAIN, &raw);
}

// Appends the one-line notice shown while the terminal is smaller than 80 x 24.
void AppendSizeNotice() {
    char text[128];
    const int length = std::snprintf(text, sizeof text, "Please enlarge the terminal to %d x %d (now %d x %d)",
                                     MinimumCols, MinimumRows, State.view.termCols, State.view.termRows);
    int shown = length < State.view.termCols ? length : State.view.termCols;
    if (shown < 0) shown = 0;
    const int col = (State.view.termCols - shown) / 2;
    const int row = (State.view.termRows - 1) / 2;
    MoveCursor(State.view, col, row, State.out);
    AppendBytes(State.out, text, shown);
    State.view.cursorCol = -1;
}

// Clears the terminal and forgets what it showed, so that the next flush sends
// everything (or shows the size notice).
void RedrawAll() {
    AppendText(State.out, ClearSequence);
    InvalidateView(State.view);
    State.cursorOnTerminal = false;
    State.cursorStyle = -1;
    if (State.tooSmall) AppendSizeNotice();
}

// Reads the terminal's size, centres the picture in it and redraws everything.
void UpdateSize() {
    winsize ws;
    std::memset(&ws, 0, sizeof ws);
    int cols = ScreenCols, rows = ScreenRows;
    if (ioctl(OutputFd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    }
    TerminalView& view = State.view;
    view.termCols = cols;
    view.termRows = rows;
    State.tooSmall = cols < MinimumCols || rows < MinimumRows;
    view.originCol = State.tooSmall ? 0 : (cols - ScreenCols) / 2;
    view.originRow = State.tooSmall ? 0 : (rows - PictureRows(view)) / 2;
    RedrawAll();
}

// The DECSCUSR style for a visible cursor shape.
int CursorStyleOf(uint16_t shape) {
    const int first = (shape >> 8) & CursorLineMask;
    const int last = shape & CursorLineMask;
    return last - first + 1 >= BlockCursorLines ? CursorStyleBlinkingBlock : CursorStyleBlinkingUnderline;
}

// Run before every flush of the screen.
void (*ShowHook)() = nullptr;

// Sends the screen cells that changed, then puts the cursor where it belongs.
void FlushScreen() {
    if (ShowHook != nullptr) ShowHook();
    if (State.tooSmall) {
        WriteOut();
        return;
    }
    OutBuffer& out = State.out;
    ComposeDisplay(ScreenMem, State.programFont, State.glyphs, State.next);
    // Hide the cursor while cells are drawn so that it does not run across the screen.
    const int mark = out.length;
    if (State.cursorOnTerminal) AppendText(out, "\x1b[?25l");
    const int drawStart = out.length;
    RenderChanges(State.view, State.next, out);
    if (out.length == drawStart)
        out.length = mark;
    else
        State.cursorOnTerminal = false;

    const bool visible = ((State.cursorShape >> 8) & CursorHiddenBit) == 0 && State.cursorRow <= PictureRows(State.view);
    if (visible) {
        MoveCursor(State.view, State.view.originCol + State.cursorCol - 1, State.view.originRow + State.cursorRow - 1,
                   out);
        const int style = CursorStyleOf(State.cursorShape);
        if (State.kind != TerminalKind::LinuxConsole && style != State.cursorStyle) {
            AppendText(out, style == CursorStyleBlinkingBlock ? "\x1b[1 q" : "\x1b[3 q");
            State.cursorStyle = style;
        }
        if (!State.cursorOnTerminal) AppendText(out, "\x1b[?25h");
        State.cursorOnTerminal = true;
    } else if (State.cursorOnTerminal) {
        AppendText(out, "\x1b[?25l");
        State.cursorOnTerminal = false;
    }
    WriteOut();
}

// Takes the terminal over (at start and again after the program was stopped).
void EnterTerminal() {
    SetRawMode();
    AppendText(State.out, State.enterModes);
    UpdateSize();
    FlushScreen();
}

// Gives the terminal back and stops the process group, as the shell's Ctrl-Z
// does; when the shell continues it, takes the terminal over again.
void Suspend() {
    LeaveTerminal();
    struct sigaction standard, previous;
    std::memset(&standard, 0, sizeof standard);
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGTSTP, &standard, &previous);
    kill(0, SIGTSTP);
    sigaction(SIGTSTP, &previous, nullptr);
    ContinueSignal = 0;
    EnterTerminal();
}

// Calls the break handler (or ends the program when there is none).
void CallBreak() {
    if (State.inBreakHandler) return;
    if (State.breakHandler == nullptr) PlatformExit(255, nullptr);
    State.inBreakHandler = true;
    State.breakHandler();
    State.inBreakHandler = false;
}

// Acts on what the signal handlers and the break and suspend keys have flagged.
void ServiceSignals() {
    if (Attention == 0) return;
    Attention = 0;
    if (StopSignal != 0 || State.suspendRequested) {
        StopSignal = 0;
        State.suspendRequested = false;
        if (State.active) Suspend();
    }
    if (ContinueSignal != 0) {
        ContinueSignal = 0;
        if (State.active) EnterTerminal();
    }
    if (ResizeSignal != 0) {
        ResizeSignal = 0;
        if (State.active) {
            UpdateSize();
            FlushScreen();
        }
    }
    // An ending signal ends the program as a break does; the exit handler
    // DieOfEndSignal then hands the signal on.
    if (BreakSignal != 0 || State.breakRequested || EndSignal != 0) {
        BreakSignal = 0;
        State.breakRequested = false;
        CallBreak();
    }
}

// Runs the tick handler once for every tick that has come due; true when any did.
bool RunDueTicks() {
    StartTicks();
    const int64_t now = NowNs();
    if (now < State.nextTickNs) return false;
    while (now >= State.nextTickNs) {
        ++State.ticks;
        State.nextTickNs = TickDeadline(State.ticks + 1);
        if (State.tickHandler != nullptr && !State.inTickHandler) {
            State.inTickHandler = true;
            State.tickHandler();
            State.inTickHandler = false;
        }
    }
    return true;
}

// Runs the ticks that have come due; when any did, reads waiting input (so that the
// break key works while the program is busy) and sends the screen.
void ServiceTicks() {
    if (!RunDueTicks()) return;
    PollInput();
    if (State.active) FlushScreen();
}

}  // namespace term

using namespace term;


// Takes the terminal over when there is one that can show the program.
bool PlatformInit() {
    StartTicks();
    if (State.active) return true;
    if (isatty(InputFd) == 0 || isatty(OutputFd) == 0) return false;
    const char* term = std::getenv("TERM");
    if (term == nullptr || term[0] == '\0' || std::strcmp(term, "dumb") == 0) return false;
    if (tcgetattr(InputFd, &State.saved) != 0) return false;

    State.kind = std::strcmp(term, "linux") == 0 ? TerminalKind::LinuxConsole : TerminalKind::Other;
    const char* mouseChoice = std::getenv("QUADR_MOUSE");
    State.mouse = State.kind != TerminalKind::LinuxConsole &&
                  !(mouseChoice != nullptr && std::strcmp(mouseChoice, "0") == 0);
    State.colours = ChooseColourMode(term, std::getenv("COLORTERM"), std::getenv("QUADR_COLORS"));
    State.view.colours = State.colours;

    InstallSignals();
    State.supported = true;
    State.active = true;
    SetRawMode();
    IdentifyTerminal();
    ChooseModes();

    // The outline glyphs by what the terminal draws well; behind tmux by the
    // terminal that tmux itself shows on.
    const char* glyphChoice = std::getenv("QUADR_GLYPHS");
    char outerType[OuterTypeSize] = "";
    if (glyphChoice == nullptr && State.kind == TerminalKind::Tmux) AskTmuxForOuterTerminal(outerType);
    State.glyphs = ChooseGlyphMapping(glyphChoice, State.kind == TerminalKind::Xterm, outerType,
                                      std::getenv("XTERM_VERSION"));
    EnterTerminal();
    return true;
}

// A terminal always shows the colour layout.
int PlatformVideoMode() { return VideoModeColourText; }

// True once PlatformInit has taken a terminal over.
bool PlatformDisplaySupported() { return State.supported; }

// Remembers the cursor position; the next flush puts the cursor there.
void PlatformSetCursorPos(int col, int row) {
    State.cursorCol = col < 1 ? 1 : col > ScreenCols ? ScreenCols : col;
    State.cursorRow = row < 1 ? 1 : row > ScreenRows ? ScreenRows : row;
}

// Remembers the cursor shape; the next flush hides the cursor or shows it in that style.
void PlatformSetCursorShape(uint16_t shape) { State.cursorShape = shape; }

// The cursor shape last set.
uint16_t PlatformGetCursorShape() { return State.cursorShape; }

// The terminal draws the font's special glyphs itself; only the loading is noted.
void PlatformLoadFont(const uint8_t* glyphs4096) { State.fontLoaded = glyphs4096 != nullptr; }

// Chooses between the program's glyphs and plain code page 437 for the next flush.
void PlatformSelectFontBlock(uint8_t spec) { State.programFont = spec == FontBlockProgram && State.fontLoaded; }

// Waits for a key, running the tick and sending the screen meanwhile.
BiosKey PlatformReadKey() {
    for (;;) {
        ServiceSignals();
        ServiceTicks();
        ServiceSignals();
        if (State.keyCount > 0 && !State.tooSmall) {
            const BiosKey key = State.keys[State.keyHead];
            State.lastMouse = State.mice[State.keyHead];
            State.keyHead = (State.keyHead + 1) % KeyQueueSize;
            --State.keyCount;
            return key;
        }
        if (State.active) FlushScreen();
        int64_t deadline = State.nextTickNs;
        if (State.inputLength > 0 && SequenceDeadline() < deadline) deadline = SequenceDeadline();
        WaitForInput(deadline);
    }
}

// The mouse event of the ScanMouse key read last.
MouseEvent PlatformMouse() { return State.lastMouse; }

// True when a key has arrived; reads what is there without waiting.
bool PlatformKeyWaiting() {
    ServiceSignals();
    ServiceTicks();
    if (State.keyCount == 0) PollInput();
    ServiceSignals();
    DropKeysAheadOfStopKey();
    return State.keyCount > 0 && !State.tooSmall;
}

// The tick count, running due ticks on every 64th call.
uint32_t PlatformTickCount() {
    if (Attention != 0) ServiceSignals();
    if (++State.tickCalls % TickClockInterval == 0 || !State.ticksStarted) ServiceTicks();
    return State.ticks;
}

// Sets the procedure run once per tick.
void PlatformSetTickHandler(void (*handler)()) { State.tickHandler = handler; }

void PlatformSetShowHook(void (*hook)()) { ShowHook = hook; }

// Sets the procedure run for the break key and for terminating signals.
void PlatformSetBreakHandler(void (*handler)()) { State.breakHandler = handler; }

// Rings the terminal bell, at most once in BellIntervalNs.
void PlatformTone(unsigned hz, unsigned ms) {
    (void)hz;
    (void)ms;
    if (!State.active) return;
    const int64_t now = NowNs();
    if (State.bellSounded && now - State.lastBellNs < BellIntervalNs) return;
    State.bellSounded = true;
    State.lastBellNs = now;
    AppendText(State.out, "\a");
}

// The local time of day.
void PlatformTimeOfDay(int& hours, int& minutes, int& seconds) {
    const time_t now = time(nullptr);
    tm local;
    localtime_r(&now, &local);
    hours = local.tm_hour;
    minutes = local.tm_min;
    seconds = local.tm_sec;
}

// Sends the screen cells that changed.
void PlatformFlush() {
    ServiceSignals();
    if (State.active) FlushScreen();
}

// Gives the terminal back, writes the console line on stderr and ends the process.
void PlatformExit(int code, const char* consoleLine) {
    if (State.active) {
        LeaveTerminal();
        State.active = false;
    }
    if (consoleLine != nullptr && consoleLine[0] != '\0') {
        WriteAll(ConsoleFd, consoleLine, std::strlen(consoleLine));
        WriteAll(ConsoleFd, "\n", 1);
    }
    std::exit(code);
}

// The executable's path from /proc/self/exe.
const char* PlatformOwnPath() {
    if (State.ownPath[0] == '\0') {
        const ssize_t n = readlink("/proc/self/exe", State.ownPath, sizeof State.ownPath - 1);
        State.ownPath[n > 0 ? n : 0] = '\0';
    }
    return State.ownPath;
}
