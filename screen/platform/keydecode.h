// Turns the bytes a terminal sends for key presses into keys as the PC keyboard
// reports them (a character, or 0 and a scan code), and its mouse reports into
// mouse events.
//
// Terminals encode keys as plain bytes, UTF-8 and escape sequences (CSI, SS3, ESC +
// key for Alt) in several dialects: xterm, VTE, kitty, Konsole, tmux, rxvt and the
// Linux console. xterm left in its default (Alt sets bit 7 of the letter, sent as one
// byte or in a UTF-8 locale as a character from U+00C0 to U+00FF; it reaches the
// program so through tmux) gives a key that carries both the character and the Alt
// key's scan code (see BiosKey). Mouse reports come in the SGR form (CSI < button ; column ; row M,
// or m for a release) that the terminal layer asks for; the old X10 form (CSI M and
// three raw bytes) is consumed whole and dropped. The decoder is a pure function over
// a byte buffer so that it can be fed from a string in tests: it reports how many
// bytes the first key used and what they mean, or that more bytes are needed to
// decide.
#pragma once

#include <cstdint>

#include "screen/platform.h"

// What the first bytes of the input stand for.
enum class KeyEventKind : uint8_t {
    Key,      // a key for the program
    Ignored,  // a sequence the program has no key for, consumed whole
    Break,    // the break key (Ctrl-\, or Ctrl-Pause where the terminal reports it)
    Suspend,  // Ctrl-Z: stop the program the way a shell stops a job
    Mouse,    // a mouse event the program can use
    // The start of a control sequence, decided before its final byte came (the wait
    // ran out, or it filled the input): consumed, and its rest is no key either.
    Cut,
};

// One decoded key event; key is valid for KeyEventKind::Key, mouse (its column and
// row 1-based terminal cells) for KeyEventKind::Mouse.
struct KeyEvent {
    KeyEventKind kind;
    BiosKey key;
    MouseEvent mouse{};
};

// PC scan codes of the extended keys that terminals can send.
constexpr uint8_t ScanF1 = 59;  // F1 to F10 are 59 to 68
constexpr uint8_t ScanF11 = 133;
constexpr uint8_t ScanF12 = 134;
constexpr uint8_t ScanShiftF1 = 84;   // Shift-F1 to Shift-F10 are 84 to 93
constexpr uint8_t ScanCtrlF1 = 94;    // Ctrl-F1 to Ctrl-F10 are 94 to 103
constexpr uint8_t ScanAltF1 = 104;    // Alt-F1 to Alt-F10 are 104 to 113
constexpr uint8_t ScanShiftF11 = 135; // then Shift-F12 136, Ctrl-F11 137, ...
constexpr uint8_t ScanHome = 71;
constexpr uint8_t ScanUp = 72;
constexpr uint8_t ScanPgUp = 73;
constexpr uint8_t ScanLeft = 75;
constexpr uint8_t ScanRight = 77;
constexpr uint8_t ScanEnd = 79;
constexpr uint8_t ScanDown = 80;
constexpr uint8_t ScanPgDn = 81;
constexpr uint8_t ScanIns = 82;
constexpr uint8_t ScanDel = 83;
constexpr uint8_t ScanCtrlLeft = 115;
constexpr uint8_t ScanCtrlRight = 116;
constexpr uint8_t ScanCtrlEnd = 117;
constexpr uint8_t ScanCtrlPgDn = 118;
constexpr uint8_t ScanCtrlHome = 119;
constexpr uint8_t ScanCtrlPgUp = 132;
constexpr uint8_t ScanShiftTab = 15;
constexpr uint8_t ScanAltBackspace = 14;
constexpr uint8_t ScanAltEnter = 28;
constexpr uint8_t ScanCtrlAt = 3;  // Ctrl-2 / Ctrl-@ / Ctrl-Space: the NUL key

// The PC scan code of Alt with a letter (either case) or a digit, '-' or '=', or 0
// when the PC keyboard has none.
uint8_t AltScanCode(uint8_t ch);

// Decodes the key at the start of bytes[0..len). Returns the number of bytes it
// used (at least 1) and fills event, or returns 0 when the bytes so far could be the
// start of a longer sequence and more may follow. When final is true no more bytes
// are coming (the short wait after them has passed): an incomplete sequence is then
// decided as it stands (a lone ESC is the Esc key). len must be at least 1.
// Mouse reports the program has no use for (a button let go, motion with no button
// held, the sideways wheel, the extra buttons) are KeyEventKind::Ignored.
int DecodeKey(const uint8_t* bytes, int len, bool final, KeyEvent& event);

// The number of bytes at the start of bytes[0..len) that are the rest of a cut
// control sequence: its parameter and intermediate bytes and the final byte. ended
// is set once the final byte, or a byte that cannot belong, has been reached.
int SequenceTail(const uint8_t* bytes, int len, bool& ended);
