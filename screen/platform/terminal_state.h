// The terminal platform's own state and the procedures its files share
// (terminal.cpp: taking the terminal over, the screen, ticks and the platform calls;
// terminal_signals.cpp: the signal handlers; terminal_input.cpp: keys, mouse and
// the terminal's identification). Nothing outside screen/platform/ includes it.
#pragma once

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>

#include "screen/platform.h"
#include "screen/platform/keydecode.h"
#include "screen/platform/render.h"
#include "screen/platform/ticks.h"

namespace term {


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
extern TerminalState State;

// Set by the signal handlers (terminal_signals.cpp); Attention says that one of them
// (or a break or suspend key) wants looking at.
extern volatile sig_atomic_t Attention;
extern volatile sig_atomic_t BreakSignal;
extern volatile sig_atomic_t ResizeSignal;
extern volatile sig_atomic_t StopSignal;
extern volatile sig_atomic_t ContinueSignal;
extern volatile sig_atomic_t EndSignal;

// Run before every flush of the screen.
extern void (*ShowHook)();

// The procedures the files share, under the file that defines them, where each is
// described.

// terminal.cpp
int64_t NowNs();
int64_t TickDeadline(uint32_t k);
void StartTicks();
bool WriteAll(int fd, const char* bytes, size_t count);
void WriteOut();
void LeaveTerminal();
bool TakesMode(ModeAudience audience);
void AppendMode(char* sequence, const char* text);
void ChooseModes();
void SetRawMode();
void AppendSizeNotice();
void RedrawAll();
void UpdateSize();
int CursorStyleOf(uint16_t shape);
void FlushScreen();
void EnterTerminal();
void Suspend();
void CallBreak();
void ServiceSignals();
bool RunDueTicks();
void ServiceTicks();

// terminal_signals.cpp
void OnBreakSignal(int);
void OnEndSignal(int sig);
void OnResizeSignal(int);
void OnStopSignal(int);
void OnContinueSignal(int);
void OnFatalSignal(int sig);
void DieOfEndSignal();
void SetSignal(int sig, void (*handler)(int));
bool IsEndSignal(int sig);
void InstallSignals();

// terminal_input.cpp
bool TerminalToScreen(int termCol, int termRow, int& col, int& row);
bool IsStopKey(BiosKey key);
int QueueSlot(int n);
BiosKey& QueuedKey(int n);
void QueueKey(BiosKey key, const MouseEvent& mouse = MouseEvent{});
void DropKeysAheadOfStopKey();
void TakeEvent(const KeyEvent& event);
void DecodeInput(bool final);
int64_t SequenceDeadline();
void ReadInput();
void WaitForInput(int64_t deadline);
void PollInput();
bool TakeIdentification();
void AskTmuxForOuterTerminal(char (&type)[OuterTypeSize]);
void IdentifyTerminal();

}  // namespace term
