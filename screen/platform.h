// The platform layer: everything the program needs from the machine it runs on.
//
// The program was laid out for a PC text display: an 80 x 25 grid of character and
// attribute bytes written directly, a keyboard read one key at a time, a periodic
// tick of about 18.2 per second, a tone generator and a font of its own. This header
// provides those services as plain procedures. Two implementations exist and one is
// chosen when linking: platform/terminal.cpp drives a real terminal (termios, escape
// sequences, UTF-8), platform/headless.cpp keeps everything in memory for tests and
// for the batch solver. Only the terminal implementation touches the terminal.
//
// Everything runs on the program's one thread. The tick is delivered synchronously:
// whenever the program reads the tick count, tests for a key or waits for one, the
// layer first runs the tick handler once for every tick that has come due since the
// last time. Clock writes into screen memory therefore never race with the program.
#pragma once

#include <cstdint>

// One cell of the text screen: a character byte (code page 437 numbering, with the
// program's own glyphs where its font replaces them) and an attribute byte (bits 0-3
// foreground, 4-6 background, 7 blink, in the 16-colour text palette).
struct ScreenCell {
    uint8_t ch;
    uint8_t attr;
};

constexpr int ScreenCols = 80;
constexpr int ScreenRows = 25;

// The screen memory, row after row: the cell at 1-based (column x, row y) is
// ScreenMem[(y - 1) * ScreenCols + (x - 1)]. Writes show on the next flush.
extern ScreenCell ScreenMem[ScreenRows * ScreenCols];

// A key as the keyboard reports it: an ordinary character (ch != 0, scan ignored),
// or an extended key (ch == 0) with its scan code (Alt-E 18, F1 59, Home 71, ...).
// One exception: a character of 80h or above with a scan code is a key that the
// terminal sends both for that character and for Alt with a letter (xterm's 8-bit
// Alt); the toolkit takes it as the character where text is typed and as the Alt key
// everywhere else.
struct BiosKey {
    uint8_t ch;
    uint8_t scan;
};

// Video mode numbers returned by PlatformVideoMode.
constexpr int VideoModeColourText = 3;
constexpr int VideoModeMonochrome = 7;

// Font block specifiers for PlatformSelectFontBlock.
constexpr uint8_t FontBlockStandard = 0x00;  // the display's own characters
constexpr uint8_t FontBlockProgram = 0x05;   // the font given to PlatformLoadFont

// Cursor shape words: high byte first scan line, low byte last; bit 5 of the first
// line set hides the cursor.
constexpr uint16_t CursorHidden = 0x2020;

// Takes over the display: raw keyboard, full-screen output. Called once at start-up.
// Returns false when there is no display to take over (output is not a terminal);
// the program then refuses to run, as it would on a display it cannot use.
bool PlatformInit();

// The current video mode: VideoModeColourText for a display that can show the
// program's colours, VideoModeMonochrome for one that cannot.
int PlatformVideoMode();

// The display test of start-up: true when the display can show what the program
// draws (colours and the cell glyphs).
bool PlatformDisplaySupported();

// Hardware cursor: position (1-based absolute column and row) and shape word.
void PlatformSetCursorPos(int col, int row);
void PlatformSetCursorShape(uint16_t shape);
uint16_t PlatformGetCursorShape();

// The program's font: 256 glyphs of 16 bytes. Loading it makes its glyphs available;
// selecting FontBlockProgram shows them (the square-edge glyphs C6h-D0h and the
// diamond E8h draw as the program's shapes), FontBlockStandard shows the display's
// own characters again.
void PlatformLoadFont(const uint8_t* glyphs4096);
void PlatformSelectFontBlock(uint8_t spec);

// Keyboard. PlatformReadKey waits for a key (sending pending screen changes first and
// running the tick meanwhile); PlatformKeyWaiting tells whether one can be read now.
// Only a busy program (the search) tests for a key, and it acts on nothing but Ctrl-C
// and Esc: the test drops the keys typed ahead of a waiting Ctrl-C or Esc, and a full
// queue still takes those two, so that they act at once however much was typed.
// While the terminal is too small to show the screen no key is read.
BiosKey PlatformReadKey();
bool PlatformKeyWaiting();

// The mouse, where the display reports it: a button pressed (Click), the pointer
// moved with a button held (Drag), or the wheel turned, over the cell at 1-based
// (col, row) of the 80 x 25 screen. PlatformReadKey reports a mouse event among the
// keys, in the order they came, as the extended key ScanMouse (a scan code no
// keyboard sends); PlatformMouse then tells which event it was.
enum class MouseAction : uint8_t { Click, Drag, WheelUp, WheelDown };
struct MouseEvent {
    MouseAction action;
    int col, row;
};
// The make code of the left Shift: the BIOS never reports it as a key of its own,
// and 128 + it is no program key code either (Alt-7, 126, is a key).
constexpr uint8_t ScanMouse = 42;
MouseEvent PlatformMouse();

// The tick: PlatformTickCount returns the number of ticks since start-up (about
// 18.2 a second, 91 in 5 seconds), after running the tick handler for every tick
// that has come due. The handler, when set, is called once per tick.
uint32_t PlatformTickCount();
void PlatformSetTickHandler(void (*handler)());

// The break key (Ctrl-Break on the PC). When the user breaks (or the process is told
// to end by a signal) the layer calls this handler at its next service call; the
// handler is expected to end the program.
void PlatformSetBreakHandler(void (*handler)());

// A short tone. Never blocks the program.
void PlatformTone(unsigned hz, unsigned ms);

// The time of day, local time.
void PlatformTimeOfDay(int& hours, int& minutes, int& seconds);

// Sends the screen cells that changed since the last flush.
void PlatformFlush();

// The procedure run just before the screen is shown (sent to the display, or read by
// a test at a key wait), so that what the program draws only to be seen can be drawn
// then, once, instead of at every change. Null for none.
void PlatformSetShowHook(void (*hook)());

// Gives the display back exactly as it was before PlatformInit, writes the console
// line (if not null and not empty) on a line of its own, and ends the process with
// the exit code.
[[noreturn]] void PlatformExit(int code, const char* consoleLine);

// The path of the program's own executable file, or an empty string when unknown.
const char* PlatformOwnPath();
