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
#include "screen/platform/ticks.h"

namespace {

constexpr int InputFd = STDIN_FILENO;
constexpr int OutputFd = STDOUT_FILENO;
constexpr int ConsoleFd = STDERR_FILENO;

constexpr int64_t NsPerMs = 1000000;
constexpr int64_t NsPerSecond = TickNsPerSecond;
// The tick count is read very often by the search; the clock is looked at only on
// every 64th call.
constexpr uint32_t TickClockInterval = 64;

// How long to wait for the rest of an escape sequence: a lone ESC (or ESC [ or
// ESC O) is decided quickly, a longer unfinished sequence can only be a terminal's
// answer or key split in transit, and gets more time.
constexpr int64_t ShortSequenceWaitNs = 40 * NsPerMs;
constexpr int64_t LongSequenceWaitNs = 300 * NsPerMs;
constexpr int ShortSequenceLength = 2;
// How long start-up waits for the terminal to answer the identification query.
constexpr int64_t IdentifyWaitNs = 150 * NsPerMs;

// At most one bell in this time, however many tones are asked for.
constexpr int64_t BellIntervalNs = 250 * NsPerMs;

constexpr int InputBufferSize = 512;
constexpr int KeyQueueSize = 64;
// The keys that stop a search: Ctrl-C at once, Esc after the next covering.
constexpr uint8_t CtrlCKey = 0x03;
constexpr uint8_t EscKey = 0x1B;

// The PC's cursor shape at start: scan lines 13 to 14 of the cell.
constexpr uint16_t DefaultCursorShape = 0x0D0E;
constexpr uint8_t CursorHiddenBit = 0x20;
constexpr uint8_t CursorLineMask = 0x1F;
// Shapes at least this many scan lines high show as a block, others as underline.
constexpr int BlockCursorLines = 8;
// DECSCUSR cursor styles (0, the terminal's default, is restored at exit).
constexpr int CursorStyleBlinkingBlock = 1;
constexpr int CursorStyleBlinkingUnderline = 3;

// The smallest terminal the picture fits: row 25 holds only the bottom frame line,
// which a terminal of 24 rows leaves out.
constexpr int MinimumCols = ScreenCols;
constexpr int MinimumRows = ScreenRows - 1;

// The terminals told apart by the first number of their secondary device
// attributes, for the modes that only they take.
enum class TerminalKind : uint8_t { Other, Xterm, Tmux, LinuxConsole };
struct KnownTerminal {
    int identity;
    TerminalKind kind;
};
constexpr KnownTerminal KnownTerminals[] = {
    {41, TerminalKind::Xterm},
    {84, TerminalKind::Tmux},
};

// Which terminals a mode is sent to.
enum class ModeAudience : uint8_t {
    Every,
    NotLinuxConsole,  // the Linux console has no cursor styles
    Xterm,            // xterm alone knows it; others ignore it, or log it as unknown
    XtermAndTmux,     // xterm and tmux (its extended-keys) know it
    Mouse,            // mouse reports, unless QUADR_MOUSE=0 or on the Linux console
};

// A mode set when the terminal is taken over and undone when it is given back: the
// one list of what the program changes in the terminal. Modes are set in the order
// of the list and undone in the reverse order, after the colours are reset.
struct TerminalMode {
    const char* set;    // empty when the flush sets it as needed
    const char* reset;
    ModeAudience audience;
};
// clang-format off
constexpr TerminalMode TerminalModes[] = {
    {"\x1b[?1049h", "\x1b[?1049l", ModeAudience::Every},          // the alternate screen
    {"\x1b[?25l",   "\x1b[?25h",   ModeAudience::Every},          // the cursor hidden
    {"\x1b[?7l",    "\x1b[?7h",    ModeAudience::Every},          // no automatic wrap at the right margin
    {"",            "\x1b[0 q",    ModeAudience::NotLinuxConsole},// the cursor style of the flush
    {"\x1b[?1036h", "\x1b[?1036l", ModeAudience::Xterm},          // Alt keys sent as ESC and the key
    {"\x1b[>4;1m",  "\x1b[>4m",    ModeAudience::XtermAndTmux},   // Ctrl-Enter reported apart from Enter
    // Mouse reports while a button is held (1002), in the SGR form (1006): off first
    // on every way out, so that the shell behind gets no reports.
    {"\x1b[?1002h\x1b[?1006h", "\x1b[?1006l\x1b[?1002l", ModeAudience::Mouse},
};
// clang-format on
constexpr const char* ResetColours = "\x1b[0m";
constexpr int ModeSequenceSize = 256;

constexpr const char* ClearSequence = "\x1b[0m\x1b[H\x1b[2J\x1b[?25l";
constexpr const char* IdentifyQuery = "\x1b[>c\x1b[c";  // secondary, then primary attributes
// The question to the tmux server behind the program about the terminal it shows on.
constexpr const char* TmuxOuterTypeCommand = "tmux display-message -p '#{client_termtype}' </dev/null 2>/dev/null";
constexpr int OuterTypeSize = 64;

// The layer's state.
struct TerminalState {
    bool active;       // the terminal is taken over
    bool supported;    // PlatformInit found a terminal that can show the program
    TerminalKind kind;
    bool inputClosed;  // end of input or hang-up seen
    bool mouse;        // mouse reports asked for while the terminal is taken over
    char enterModes[ModeSequenceSize];  // the modes of TerminalModes this terminal gets
    char leaveModes[ModeSequenceSize];  // and what undoes them
    termios saved;
    GlyphMapping glyphs;
    ColourMode colours;
    bool fontLoaded;
    bool programFont;
    uint16_t cursorShape = DefaultCursorShape;
    int cursorCol = 1;  // 1-based on the 80 x 25 picture
    int cursorRow = 1;
    bool cursorOnTerminal;  // the terminal shows its cursor now
    int cursorStyle = -1;   // DECSCUSR style sent last, -1 none
    bool tooSmall;
    TerminalView view;
    DisplayCell next[ScreenCellCount];
    OutBuffer out;
    uint8_t input[InputBufferSize];
    int inputLength;
    int64_t inputWaitStart;  // when the unfinished sequence in input started waiting
    bool skippingTail;       // the rest of a cut sequence is still to be dropped
    BiosKey keys[KeyQueueSize];
    MouseEvent mice[KeyQueueSize];  // the mouse event of each ScanMouse entry of keys
    MouseEvent lastMouse;           // the one PlatformReadKey reported last
    int keyHead;
    int keyCount;
    bool ticksStarted;
    int64_t startNs;
    int64_t nextTickNs;
    uint32_t ticks;
    uint32_t tickCalls;
    void (*tickHandler)();
    void (*breakHandler)();
    bool inTickHandler;
    bool inBreakHandler;
    bool breakRequested;
    bool suspendRequested;
    int64_t lastBellNs;
    bool bellSounded;
    char ownPath[PATH_MAX];
};
TerminalState State;

// Set by the signal handlers; Attention says that one of them (or a break or
// suspend key) wants looking at.
volatile sig_atomic_t Attention = 0;
volatile sig_atomic_t BreakSignal = 0;
volatile sig_atomic_t ResizeSignal = 0;
volatile sig_atomic_t StopSignal = 0;
volatile sig_atomic_t ContinueSignal = 0;
// The signal that ends the program at the next service call, 0 for none.
volatile sig_atomic_t EndSignal = 0;

// Every other signal whose default action ends the process (SIGQUIT, SIGUSR1, SIGALRM,
// SIGPIPE, SIGPROF, SIGSYS, the real-time signals, ...): the next service call ends
// the program the orderly way (the break handler), and the process then dies of the
// signal as it would have. Left out are the signals whose default action does not
// end it, SIGKILL, which cannot be caught, and those handled otherwise above and below.
constexpr int OtherSignals[] = {
    SIGCHLD, SIGURG, SIGWINCH, SIGCONT, SIGSTOP, SIGTSTP, SIGTTIN, SIGTTOU,  // ignored, stop, continue
    SIGKILL,                                                                // cannot be caught
    SIGTERM, SIGHUP, SIGINT,                                                // breaks
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT,                               // faults
};
// The classic signals are 1 to SIGSYS; the real-time ones SIGRTMIN to SIGRTMAX (the
// C library keeps the numbers between for itself).
constexpr int LastClassicSignal = SIGSYS;

// Faults, which cannot wait for a service call: their handler gives the terminal
// back at once before the process dies.
constexpr int FatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int FatalSignalCount = sizeof FatalSignals / sizeof FatalSignals[0];
struct sigaction PreviousFatalActions[FatalSignalCount];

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

// Signal handler for SIGTERM, SIGHUP and SIGINT: a break at the next service call.
void OnBreakSignal(int) {
    BreakSignal = 1;
    Attention = 1;
}

// Signal handler for the ending signals (IsEndSignal).
void OnEndSignal(int sig) {
    EndSignal = sig;
    Attention = 1;
}

// Signal handler for SIGWINCH.
void OnResizeSignal(int) {
    ResizeSignal = 1;
    Attention = 1;
}

// Signal handler for SIGTSTP.
void OnStopSignal(int) {
    StopSignal = 1;
    Attention = 1;
}

// Signal handler for SIGCONT.
void OnContinueSignal(int) {
    ContinueSignal = 1;
    Attention = 1;
}

// Signal handler for fatal signals: gives the terminal back, then lets the previous
// action have the signal.
void OnFatalSignal(int sig) {
    if (State.active) {
        LeaveTerminal();
        State.active = false;
    }
    for (int k = 0; k < FatalSignalCount; ++k)
        if (FatalSignals[k] == sig) sigaction(sig, &PreviousFatalActions[k], nullptr);
    raise(sig);
}

// The last exit handler: when an ending signal ended the program, the process
// dies of it, so that its parent sees the signal's usual status.
void DieOfEndSignal() {
    const int sig = EndSignal;
    if (sig == 0) return;
    std::fflush(nullptr);
    signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
}

// Installs handler for sig, without restarting interrupted calls.
void SetSignal(int sig, void (*handler)(int)) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(sig, &action, nullptr);
}

// True when sig ends the program through OnEndSignal.
bool IsEndSignal(int sig) {
    for (int other : OtherSignals)
        if (sig == other) return false;
    return true;
}

// Installs the layer's signal handlers. An ending signal that the program was started
// with ignored (or that it ignores itself, as SIGXFSZ) stays ignored.
void InstallSignals() {
    SetSignal(SIGTERM, OnBreakSignal);
    SetSignal(SIGHUP, OnBreakSignal);
    SetSignal(SIGINT, OnBreakSignal);
    SetSignal(SIGWINCH, OnResizeSignal);
    SetSignal(SIGTSTP, OnStopSignal);
    SetSignal(SIGCONT, OnContinueSignal);
    for (int sig = 1; sig <= SIGRTMAX; ++sig) {
        if ((sig > LastClassicSignal && sig < SIGRTMIN) || !IsEndSignal(sig)) continue;
        struct sigaction previous;
        if (sigaction(sig, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) SetSignal(sig, OnEndSignal);
    }
    std::atexit(DieOfEndSignal);
    for (int k = 0; k < FatalSignalCount; ++k) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_handler = OnFatalSignal;
        sigemptyset(&action.sa_mask);
        sigaction(FatalSignals[k], &action, &PreviousFatalActions[k]);
    }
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

// The screen cell under a terminal cell (both 1-based), through the placing of the
// picture in the terminal; false when the picture is not shown there.
bool TerminalToScreen(int termCol, int termRow, int& col, int& row) {
    if (State.tooSmall) return false;
    col = termCol - State.view.originCol;
    row = termRow - State.view.originRow;
    return col >= 1 && col <= ScreenCols && row >= 1 && row <= ScreenRows;
}

// True for the keys that stop a search, Ctrl-C and Esc.
bool IsStopKey(BiosKey key) { return key.ch == CtrlCKey || key.ch == EscKey; }

// The queue slot of the entry n places after the first.
int QueueSlot(int n) { return (State.keyHead + n) % KeyQueueSize; }

// The queued key n places after the first.
BiosKey& QueuedKey(int n) { return State.keys[QueueSlot(n)]; }

// Puts a key (with its mouse event for ScanMouse) into the queue. A full queue takes
// no more, but a stop key takes the place of the newest entry that is not one, so
// that it is never lost.
void QueueKey(BiosKey key, const MouseEvent& mouse = MouseEvent{}) {
    if (State.keyCount == KeyQueueSize) {
        if (!IsStopKey(key)) return;
        int last = State.keyCount - 1;
        while (last >= 0 && IsStopKey(QueuedKey(last))) --last;
        if (last < 0) return;
        for (int k = last; k + 1 < State.keyCount; ++k) {
            State.keys[QueueSlot(k)] = State.keys[QueueSlot(k + 1)];
            State.mice[QueueSlot(k)] = State.mice[QueueSlot(k + 1)];
        }
        --State.keyCount;
    }
    State.keys[QueueSlot(State.keyCount)] = key;
    State.mice[QueueSlot(State.keyCount)] = mouse;
    ++State.keyCount;
}

// Drops the queued keys ahead of the first stop key. The key test is how a busy
// program (the search) looks at the keyboard: it reads one key per look and drops
// all but its stop keys, so the keys typed ahead of a stop key would only be read
// and dropped one at a time before it; the stop key acts at once instead.
void DropKeysAheadOfStopKey() {
    if (State.keyCount == 0 || IsStopKey(QueuedKey(0))) return;
    for (int k = 1; k < State.keyCount; ++k) {
        if (!IsStopKey(QueuedKey(k))) continue;
        State.keyHead = (State.keyHead + k) % KeyQueueSize;
        State.keyCount -= k;
        return;
    }
}

// Puts a decoded key event into effect: keys and mouse events over the picture into
// the queue, break and suspend as flags for the next service call. Keys that come
// while the size notice hides the screen are dropped: the user cannot see what they
// would do.
void TakeEvent(const KeyEvent& event) {
    switch (event.kind) {
    case KeyEventKind::Key:
        if (!State.tooSmall) QueueKey(event.key);
        break;
    case KeyEventKind::Mouse: {
        MouseEvent mouse = event.mouse;
        if (TerminalToScreen(event.mouse.col, event.mouse.row, mouse.col, mouse.row))
            QueueKey(BiosKey{0, ScanMouse}, mouse);
        break;
    }
    case KeyEventKind::Cut: State.skippingTail = true; break;
    case KeyEventKind::Break:
        State.breakRequested = true;
        Attention = 1;
        break;
    case KeyEventKind::Suspend:
        State.suspendRequested = true;
        Attention = 1;
        break;
    case KeyEventKind::Ignored: break;
    }
}

// Decodes the bytes read so far into keys; with final the unfinished sequence at
// the end is decided as it stands.
void DecodeInput(bool final) {
    int pos = 0;
    while (pos < State.inputLength) {
        if (State.skippingTail) {
            bool ended = false;
            pos += SequenceTail(State.input + pos, State.inputLength - pos, ended);
            State.skippingTail = !ended;
            continue;
        }
        KeyEvent event;
        // A full buffer holding one unfinished sequence is decided as it stands.
        const bool full = pos == 0 && State.inputLength == InputBufferSize;
        const int used = DecodeKey(State.input + pos, State.inputLength - pos, final || full, event);
        if (used == 0) break;
        pos += used;
        TakeEvent(event);
    }
    if (pos > 0) {
        std::memmove(State.input, State.input + pos, static_cast<size_t>(State.inputLength - pos));
        State.inputLength -= pos;
    }
    State.inputWaitStart = State.inputLength > 0 ? (State.inputWaitStart != 0 ? State.inputWaitStart : NowNs()) : 0;
}

// The time at which the unfinished sequence in the input is decided as it stands.
int64_t SequenceDeadline() {
    const int64_t wait = State.inputLength <= ShortSequenceLength ? ShortSequenceWaitNs : LongSequenceWaitNs;
    return State.inputWaitStart + wait;
}

// Reads the bytes that have arrived (the caller knows there are some).
void ReadInput() {
    const int room = InputBufferSize - State.inputLength;
    if (room <= 0) return;
    const ssize_t n = read(InputFd, State.input + State.inputLength, static_cast<size_t>(room));
    if (n > 0) {
        State.inputLength += static_cast<int>(n);
        DecodeInput(false);
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // End of input or hang-up: nothing more will come.
        State.inputClosed = true;
        State.breakRequested = true;
        Attention = 1;
    }
}

// Waits for input until deadline (monotonic ns), signals cutting the wait short;
// reads and decodes what comes.
void WaitForInput(int64_t deadline) {
    const int64_t now = NowNs();
    int64_t wait = deadline - now;
    if (wait < 0) wait = 0;
    timespec timeout{static_cast<time_t>(wait / NsPerSecond), static_cast<long>(wait % NsPerSecond)};
    pollfd p{InputFd, POLLIN, 0};
    const int ready = ppoll(&p, State.inputClosed ? 0 : 1, &timeout, nullptr);
    if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadInput();
    if (State.inputLength > 0 && NowNs() >= SequenceDeadline()) DecodeInput(true);
}

// Reads whatever input is there without waiting.
void PollInput() {
    if (State.inputClosed) return;
    pollfd p{InputFd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadInput();
    if (State.inputLength > 0 && NowNs() >= SequenceDeadline()) DecodeInput(true);
}

// Runs the ticks that have come due; when any did, reads waiting input (so that the
// break key works while the program is busy) and sends the screen.
void ServiceTicks() {
    if (!RunDueTicks()) return;
    PollInput();
    if (State.active) FlushScreen();
}

// Takes the identifying answers of the terminal out of the input: the first number
// of the secondary attributes tells the terminals of KnownTerminals apart. Returns
// true once the primary answer (which every terminal gives, and gives last) is there.
bool TakeIdentification() {
    bool primarySeen = false;
    int i = 0;
    while (i + 2 < State.inputLength) {
        const uint8_t* b = State.input + i;
        if (b[0] != 0x1B || b[1] != '[' || (b[2] != '>' && b[2] != '?')) {
            ++i;
            continue;
        }
        int end = i + 3;
        while (end < State.inputLength && State.input[end] != 'c' && State.input[end] < 0x40) ++end;
        if (end >= State.inputLength) break;  // not complete yet
        if (State.input[end] == 'c') {
            if (b[2] == '>') {
                int number = 0;
                for (int k = i + 3; k < end && State.input[k] >= '0' && State.input[k] <= '9'; ++k)
                    number = number * 10 + (State.input[k] - '0');
                for (const KnownTerminal& known : KnownTerminals)
                    if (number == known.identity) State.kind = known.kind;
            } else {
                primarySeen = true;
            }
        }
        std::memmove(State.input + i, State.input + end + 1, static_cast<size_t>(State.inputLength - end - 1));
        State.inputLength -= end + 1 - i;
    }
    return primarySeen;
}

// Asks the tmux server the program runs under (TMUX names it) for the type of the
// terminal its client shows on, as that terminal told tmux ("XTerm(379)",
// "kitty(0.26.5)"; empty for some). type is left empty when there is no answer.
void AskTmuxForOuterTerminal(char (&type)[OuterTypeSize]) {
    type[0] = '\0';
    if (std::getenv("TMUX") == nullptr) return;
    FILE* answer = popen(TmuxOuterTypeCommand, "r");
    if (answer == nullptr) return;
    if (std::fgets(type, OuterTypeSize, answer) == nullptr) type[0] = '\0';
    type[std::strcspn(type, "\n")] = '\0';
    pclose(answer);
}

// Asks the terminal who it is and waits a short while for the answer; keys typed
// meanwhile stay in the input.
void IdentifyTerminal() {
    AppendText(State.out, IdentifyQuery);
    WriteOut();
    const int64_t deadline = NowNs() + IdentifyWaitNs;
    for (;;) {
        const int64_t wait = deadline - NowNs();
        if (wait <= 0) break;
        timespec timeout{static_cast<time_t>(wait / NsPerSecond), static_cast<long>(wait % NsPerSecond)};
        pollfd p{InputFd, POLLIN, 0};
        if (ppoll(&p, 1, &timeout, nullptr) <= 0) continue;
        const int room = InputBufferSize - State.inputLength;
        if (room <= 0) break;
        const ssize_t n = read(InputFd, State.input + State.inputLength, static_cast<size_t>(room));
        if (n <= 0) break;
        State.inputLength += static_cast<int>(n);
        if (TakeIdentification()) break;
    }
    DecodeInput(false);
}

}  // namespace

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
