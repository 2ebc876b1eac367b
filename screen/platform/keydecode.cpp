// The table-driven decoder of terminal key sequences; see keydecode.h.
#include "screen/platform/keydecode.h"

#include "screen/cp437.h"

namespace {

constexpr uint8_t Esc = 0x1B;
constexpr uint8_t CtrlBackslash = 0x1C;
constexpr uint8_t CtrlZ = 0x1A;
constexpr uint8_t Backspace = 0x08;
constexpr uint8_t Delete = 0x7F;
constexpr uint8_t CarriageReturn = 0x0D;
constexpr uint8_t LineFeed = 0x0A;
constexpr uint8_t Tab = 0x09;

// Most numeric parameters of a CSI sequence that are looked at.
constexpr int MaxParams = 4;

// The code point kitty reports for the Pause key, and the CSI ~ number that xterm
// uses to report a key with modifiers as code point (modifyOtherKeys).
constexpr uint32_t KittyPause = 57362;
constexpr int ModifyOtherKeysNumber = 27;

// SGR mouse reports: CSI < code ; column ; row, then M for a press or motion and m
// for a release. The code holds the button in bits 0-1 (3: none), Shift 4, Alt 8 and
// Ctrl 16, motion 32, the wheel 64 (its button 0 up, 1 down, 2 and 3 sideways) and
// the extra buttons 128; larger codes mean nothing known.
constexpr int MouseButtonBits = 3;
constexpr int MouseNoButton = 3;
constexpr int MouseMotionBit = 32;
constexpr int MouseWheelBit = 64;
constexpr int MouseExtraBit = 128;
constexpr int MouseCodeLimit = 255;
constexpr int MouseWheelUp = 0, MouseWheelDown = 1;
constexpr int MouseNumbers = 3;
// A report with a number this large comes from no terminal.
constexpr int MouseNumberLimit = 100000;
// The X10 form: CSI M and three bytes for the code, the column and the row.
constexpr int X10ReportLength = 6;

// PC scan codes of Alt with the letters A to Z.
// clang-format off
constexpr uint8_t AltLetterScans[26] = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A B C D E F G H I J K L M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N O P Q R S T U V W X Y Z
};
// clang-format on
constexpr uint8_t ScanAlt1 = 120;  // Alt-1 to Alt-9 are 120 to 128
constexpr uint8_t ScanAlt0 = 129;
constexpr uint8_t ScanAltMinus = 130;
constexpr uint8_t ScanAltEquals = 131;

// The modifier combinations the PC keyboard tells apart on extended keys.
enum class Mod : uint8_t { None, Shift, Ctrl, Alt, Other };

// The navigation keys, in the order of NavScans.
enum class Nav : uint8_t { Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del };

// Scan codes of each navigation key alone and with Ctrl (0: the PC has none).
struct NavScan {
    uint8_t plain;
    uint8_t ctrl;
};
// clang-format off
constexpr NavScan NavScans[] = {
    {ScanHome,  ScanCtrlHome},   // Home
    {ScanUp,    0},              // Up
    {ScanPgUp,  ScanCtrlPgUp},   // PgUp
    {ScanLeft,  ScanCtrlLeft},   // Left
    {ScanRight, ScanCtrlRight},  // Right
    {ScanEnd,   ScanCtrlEnd},    // End
    {ScanDown,  0},              // Down
    {ScanPgDn,  ScanCtrlPgDn},   // PgDn
    {ScanIns,   0},              // Ins
    {ScanDel,   0},              // Del
};
// clang-format on

// What the number n of a CSI n ~ sequence stands for: a navigation key or a
// function key (1-12); used when neither is 0.
struct TildeKey {
    uint8_t number;
    int8_t nav;       // Nav value, or -1
    uint8_t function; // 1-12, or 0
};
// clang-format off
constexpr TildeKey TildeKeys[] = {
    {1,  static_cast<int8_t>(Nav::Home), 0},  // Home (tmux, Linux console)
    {2,  static_cast<int8_t>(Nav::Ins),  0},
    {3,  static_cast<int8_t>(Nav::Del),  0},
    {4,  static_cast<int8_t>(Nav::End),  0},  // End (tmux, Linux console)
    {5,  static_cast<int8_t>(Nav::PgUp), 0},
    {6,  static_cast<int8_t>(Nav::PgDn), 0},
    {7,  static_cast<int8_t>(Nav::Home), 0},  // Home (rxvt)
    {8,  static_cast<int8_t>(Nav::End),  0},  // End (rxvt)
    {11, -1, 1}, {12, -1, 2}, {13, -1, 3}, {14, -1, 4}, {15, -1, 5},
    {17, -1, 6}, {18, -1, 7}, {19, -1, 8}, {20, -1, 9}, {21, -1, 10},
    {23, -1, 11}, {24, -1, 12},
};
// clang-format on

// A key event for an ordinary character.
KeyEvent CharKey(uint8_t ch) { return {KeyEventKind::Key, {ch, 0}}; }

// A key event for an extended key.
KeyEvent ExtendedKey(uint8_t scan) { return {KeyEventKind::Key, {0, scan}}; }

// The event for bytes that mean nothing to the program.
KeyEvent IgnoredKey() { return {KeyEventKind::Ignored, {0, 0}}; }

// The event for an SGR mouse report: params are the bytes between "ESC [ <" and the
// final byte, which must be three decimal numbers separated by ';'.
KeyEvent SgrMouse(const uint8_t* params, int count, uint8_t final) {
    if (final != 'M' && final != 'm') return IgnoredKey();
    int numbers[MouseNumbers] = {0, 0, 0};
    int n = 0;
    bool digits = false;
    for (int i = 0; i < count; ++i) {
        const uint8_t c = params[i];
        if (c >= '0' && c <= '9') {
            digits = true;
            numbers[n] = numbers[n] * 10 + (c - '0');
            if (numbers[n] >= MouseNumberLimit) return IgnoredKey();
        } else if (c == ';' && digits && n < MouseNumbers - 1) {
            ++n;
            digits = false;
        } else {
            return IgnoredKey();
        }
    }
    const int code = numbers[0];
    if (!digits || n != MouseNumbers - 1 || code > MouseCodeLimit || numbers[1] < 1 || numbers[2] < 1)
        return IgnoredKey();
    // Only presses, motion with a button held and the up and down wheel are of use.
    if (final == 'm' || (code & MouseExtraBit) != 0) return IgnoredKey();
    const int button = code & MouseButtonBits;
    MouseAction action = MouseAction::Click;
    if ((code & MouseWheelBit) != 0) {
        if (button != MouseWheelUp && button != MouseWheelDown) return IgnoredKey();
        action = button == MouseWheelUp ? MouseAction::WheelUp : MouseAction::WheelDown;
    } else if (button == MouseNoButton) {
        return IgnoredKey();
    } else if ((code & MouseMotionBit) != 0) {
        action = MouseAction::Drag;
    }
    return {KeyEventKind::Mouse, {0, 0}, {action, numbers[1], numbers[2]}};
}

// The modifiers encoded in an xterm-style modifier parameter (1 + bit mask of
// Shift 1, Alt 2, Ctrl 4, Meta 8, ...; Caps Lock 64 and Num Lock 128 are dropped).
Mod ModFromParam(int param) {
    constexpr int ShiftBit = 1, AltBit = 2, CtrlBit = 4, LockBits = 64 | 128;
    if (param <= 1) return Mod::None;
    const int bits = (param - 1) & ~LockBits;
    if ((bits & ~(ShiftBit | AltBit | CtrlBit)) != 0) return Mod::Other;
    const bool alt = (bits & AltBit) != 0, ctrl = (bits & CtrlBit) != 0;
    if (alt && ctrl) return Mod::Other;
    if (ctrl) return Mod::Ctrl;
    if (alt) return Mod::Alt;
    if ((bits & ShiftBit) != 0) return Mod::Shift;
    return Mod::None;
}

// The event for function key n (1-12) with modifiers.
KeyEvent FunctionKey(int n, Mod mod) {
    constexpr int FunctionKeysLow = 10;  // F1-F10 have their own scan code rows
    if (n < 1 || n > 12) return IgnoredKey();
    if (n <= FunctionKeysLow) {
        const int offset = n - 1;
        switch (mod) {
        case Mod::None: return ExtendedKey(static_cast<uint8_t>(ScanF1 + offset));
        case Mod::Shift: return ExtendedKey(static_cast<uint8_t>(ScanShiftF1 + offset));
        case Mod::Ctrl: return ExtendedKey(static_cast<uint8_t>(ScanCtrlF1 + offset));
        case Mod::Alt: return ExtendedKey(static_cast<uint8_t>(ScanAltF1 + offset));
        case Mod::Other: return IgnoredKey();
        }
        return IgnoredKey();
    }
    const int offset = n - 11;  // F11 0, F12 1
    switch (mod) {
    case Mod::None: return ExtendedKey(static_cast<uint8_t>(ScanF11 + offset));
    case Mod::Shift: return ExtendedKey(static_cast<uint8_t>(ScanShiftF11 + offset));
    case Mod::Ctrl: return ExtendedKey(static_cast<uint8_t>(ScanShiftF11 + 2 + offset));
    case Mod::Alt: return ExtendedKey(static_cast<uint8_t>(ScanShiftF11 + 4 + offset));
    case Mod::Other: return IgnoredKey();
    }
    return IgnoredKey();
}

// The event for a navigation key with modifiers: Shift changes nothing, Ctrl gives
// the PC's Ctrl codes where it has them, anything else has no PC code.
KeyEvent NavigationKey(Nav nav, Mod mod) {
    const NavScan& scans = NavScans[static_cast<int>(nav)];
    if (mod == Mod::None || mod == Mod::Shift) return ExtendedKey(scans.plain);
    if (mod == Mod::Ctrl && scans.ctrl != 0) return ExtendedKey(scans.ctrl);
    return IgnoredKey();
}

// The event for a key reported as a Unicode code point with modifiers (kitty's and
// tmux's CSI u, xterm's CSI 27 ; m ; c ~).
KeyEvent CodePointKey(uint32_t cp, Mod mod) {
    if (mod == Mod::Other) return IgnoredKey();
    if (cp == CarriageReturn) {
        if (mod == Mod::Ctrl) return CharKey(LineFeed);
        if (mod == Mod::Alt) return ExtendedKey(ScanAltEnter);
        return CharKey(CarriageReturn);
    }
    if (cp == Tab) return mod == Mod::Shift ? ExtendedKey(ScanShiftTab) : CharKey(Tab);
    if (cp == Esc) return CharKey(Esc);
    if (cp == Delete || cp == Backspace)
        return mod == Mod::Alt ? ExtendedKey(ScanAltBackspace) : CharKey(Backspace);
    if (cp == KittyPause) return mod == Mod::Ctrl ? KeyEvent{KeyEventKind::Break, {0, 0}} : IgnoredKey();
    if (cp < 0x80) {
        const auto ch = static_cast<uint8_t>(cp);
        const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        if (mod == Mod::Alt) {
            const uint8_t scan = AltScanCode(ch);
            return scan != 0 ? ExtendedKey(scan) : IgnoredKey();
        }
        if (mod == Mod::Ctrl) {
            if (letter) return CharKey(static_cast<uint8_t>(ch & 0x1F));
            if (ch == '@' || ch == ' ' || ch == '2') return ExtendedKey(ScanCtrlAt);
            if (ch == '\\') return {KeyEventKind::Break, {0, 0}};
            if (ch == '[' || ch == ']' || ch == '^' || ch == '_')
                return CharKey(static_cast<uint8_t>(ch & 0x1F));
            return IgnoredKey();
        }
        if (ch < 0x20 || ch == Delete) return IgnoredKey();
        if (mod == Mod::Shift && ch >= 'a' && ch <= 'z') return CharKey(static_cast<uint8_t>(ch - 'a' + 'A'));
        return CharKey(ch);
    }
    const int code = UnicodeToCp437(static_cast<char32_t>(cp));
    if (code < 0x80 || (mod != Mod::None && mod != Mod::Shift)) return IgnoredKey();
    return CharKey(static_cast<uint8_t>(code));
}

// The parsed parts of a CSI or SS3 sequence.
struct Sequence {
    int params[MaxParams];  // numeric parameters, 0 when not given
    int paramCount;
    bool privateMarker;     // a '<', '=', '>' or '?' parameter byte: a report, not a key
    bool intermediates;     // intermediate bytes 20h-2Fh present
    uint8_t final;
};

// Collects the numeric parameters and the final byte of a sequence starting at
// bytes[start]. Returns the index just past the final byte, 0 when the bytes end
// first, or -(index) of a byte that cannot be part of a sequence.
int ParseSequence(const uint8_t* bytes, int len, int start, Sequence& seq) {
    seq = Sequence{{0, 0, 0, 0}, 0, false, false, 0};
    bool inSubParam = false;
    bool haveDigits = false;
    for (int i = start; i < len; ++i) {
        const uint8_t c = bytes[i];
        if (c >= '0' && c <= '9' && !seq.intermediates) {
            haveDigits = true;
            if (!inSubParam && seq.paramCount < MaxParams) {
                int& p = seq.params[seq.paramCount];
                if (p < 100000) p = p * 10 + (c - '0');
            }
        } else if (c == ';' && !seq.intermediates) {
            if (seq.paramCount < MaxParams) ++seq.paramCount;
            inSubParam = false;
            haveDigits = false;
        } else if (c == ':' && !seq.intermediates) {
            inSubParam = true;  // kitty's alternate key codes: only the first is used
        } else if (c >= 0x3C && c <= 0x3F && !seq.intermediates) {
            seq.privateMarker = true;
        } else if (c >= 0x20 && c <= 0x2F) {
            seq.intermediates = true;
        } else if (c >= 0x40 && c <= 0x7E) {
            if (seq.paramCount < MaxParams && (haveDigits || seq.paramCount > 0)) ++seq.paramCount;
            seq.final = c;
            return i + 1;
        } else {
            return -i;
        }
    }
    return 0;
}

// The event for the final byte and parameters of a CSI sequence.
KeyEvent CsiKey(const Sequence& seq) {
    if (seq.privateMarker || seq.intermediates) return IgnoredKey();
    const int first = seq.params[0];
    const Mod mod = ModFromParam(seq.params[1]);
    switch (seq.final) {
    case 'A': return NavigationKey(Nav::Up, mod);
    case 'B': return NavigationKey(Nav::Down, mod);
    case 'C': return NavigationKey(Nav::Right, mod);
    case 'D': return NavigationKey(Nav::Left, mod);
    case 'H': return NavigationKey(Nav::Home, mod);
    case 'F': return NavigationKey(Nav::End, mod);
    case 'P': case 'Q': case 'R': case 'S':
        if (first > 1) return IgnoredKey();  // a report (cursor position), not a key
        return FunctionKey(seq.final - 'P' + 1, mod);
    case 'Z': return ExtendedKey(ScanShiftTab);
    case 'a': return NavigationKey(Nav::Up, Mod::Shift);     // rxvt Shift-arrows
    case 'b': return NavigationKey(Nav::Down, Mod::Shift);
    case 'c': return NavigationKey(Nav::Right, Mod::Shift);
    case 'd': return NavigationKey(Nav::Left, Mod::Shift);
    case 'u': return CodePointKey(static_cast<uint32_t>(first), mod);
    case '~': case '$': case '^': case '@': {
        if (seq.final == '~' && first == ModifyOtherKeysNumber)
            return CodePointKey(static_cast<uint32_t>(seq.params[2]), mod);
        Mod keyMod = mod;
        if (seq.final == '$') keyMod = Mod::Shift;  // rxvt marks modifiers by the final byte
        if (seq.final == '^' || seq.final == '@') keyMod = Mod::Ctrl;
        for (const TildeKey& k : TildeKeys) {
            if (k.number != first) continue;
            if (k.function != 0) return FunctionKey(k.function, keyMod);
            return NavigationKey(static_cast<Nav>(k.nav), keyMod);
        }
        return IgnoredKey();
    }
    default: return IgnoredKey();
    }
}

// The event for the final byte of an SS3 sequence (cursor and keypad keys in
// application mode, F1-F4), with modifiers where old xterms put them.
KeyEvent Ss3Key(const Sequence& seq) {
    if (seq.privateMarker || seq.intermediates) return IgnoredKey();
    const Mod mod = ModFromParam(seq.paramCount > 0 ? seq.params[seq.paramCount - 1] : 0);
    const uint8_t f = seq.final;
    switch (f) {
    case 'A': return NavigationKey(Nav::Up, mod);
    case 'B': return NavigationKey(Nav::Down, mod);
    case 'C': return NavigationKey(Nav::Right, mod);
    case 'D': return NavigationKey(Nav::Left, mod);
    case 'H': return NavigationKey(Nav::Home, mod);
    case 'F': return NavigationKey(Nav::End, mod);
    case 'P': case 'Q': case 'R': case 'S': return FunctionKey(f - 'P' + 1, mod);
    case 'M': return CharKey(CarriageReturn);  // keypad Enter
    case 'a': return NavigationKey(Nav::Up, Mod::Ctrl);  // rxvt Ctrl-arrows
    case 'b': return NavigationKey(Nav::Down, Mod::Ctrl);
    case 'c': return NavigationKey(Nav::Right, Mod::Ctrl);
    case 'd': return NavigationKey(Nav::Left, Mod::Ctrl);
    case 'j': return CharKey('*');
    case 'k': return CharKey('+');
    case 'l': return CharKey(',');
    case 'm': return CharKey('-');
    case 'n': return CharKey('.');
    case 'o': return CharKey('/');
    case 'X': return CharKey('=');
    default:
        if (f >= 'p' && f <= 'y') return CharKey(static_cast<uint8_t>('0' + (f - 'p')));
        return IgnoredKey();
    }
}

// Applies Alt to a key decoded from the bytes after an extra ESC (rxvt and old
// xterms send Alt-F1 as ESC ESC [ 1 1 ~): function keys get their Alt codes, other
// keys have no PC code with Alt.
KeyEvent WithAlt(const KeyEvent& inner) {
    if (inner.kind != KeyEventKind::Key || inner.key.ch != 0) return IgnoredKey();
    const uint8_t scan = inner.key.scan;
    if (scan >= ScanF1 && scan < ScanF1 + 10) return ExtendedKey(static_cast<uint8_t>(scan - ScanF1 + ScanAltF1));
    if (scan == ScanF11 || scan == ScanF12)
        return ExtendedKey(static_cast<uint8_t>(scan - ScanF11 + ScanShiftF11 + 4));
    return IgnoredKey();
}

// The scan code of the Alt key that a terminal sends as the character cp: xterm
// without metaSendsEscape sends Alt with a letter as the letter's code with bit 7
// set (one byte, or in a UTF-8 locale the code point U+00C1 to U+00FA). 0 for a
// character that stands for no Alt key.
uint8_t EightBitAltScan(uint32_t cp) {
    constexpr uint32_t EightBitFirst = 0xC0, EightBitLast = 0xFF, MetaBit = 0x80;
    if (cp < EightBitFirst || cp > EightBitLast) return 0;
    const auto ch = static_cast<uint8_t>(cp & ~MetaBit);
    const bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
    return letter ? AltScanCode(ch) : 0;
}

// The event for a character that may be an 8-bit Alt key: both the character (its
// code page 437 code, 0 when it has none) and the Alt key's scan code, so that the
// reader of the key takes the one it expects, text or a command.
KeyEvent EightBitAltKey(uint32_t cp, uint8_t scan) {
    const int code = UnicodeToCp437(static_cast<char32_t>(cp));
    return {KeyEventKind::Key, {static_cast<uint8_t>(code >= 0x80 ? code : 0), scan}};
}

// The event for a byte of 80h or above that is no UTF-8: an 8-bit Alt key, read as
// Latin-1, or nothing.
KeyEvent EightBitByte(uint8_t b) {
    const uint8_t scan = EightBitAltScan(b);
    return scan != 0 ? EightBitAltKey(b, scan) : IgnoredKey();
}

// Decodes a UTF-8 character (the first byte is 80h or above): characters that code
// page 437 has become that code, others are ignored; a byte that starts no UTF-8
// character (it is not a lead byte, or no continuation byte follows it) is taken as
// an 8-bit character.
int DecodeUtf8(const uint8_t* bytes, int len, bool final, KeyEvent& event) {
    const uint8_t lead = bytes[0];
    int need = 0;
    uint32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 2;
        cp = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 3;
        cp = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 4;
        cp = lead & 0x07u;
    } else {
        event = EightBitByte(lead);
        return 1;
    }
    for (int i = 1; i < need; ++i) {
        if (i >= len) {
            if (!final) return 0;
            event = i == 1 ? EightBitByte(lead) : IgnoredKey();
            return i;
        }
        if ((bytes[i] & 0xC0) != 0x80) {
            event = i == 1 ? EightBitByte(lead) : IgnoredKey();
            return i;
        }
        cp = (cp << 6) | (bytes[i] & 0x3Fu);
    }
    const uint8_t altScan = EightBitAltScan(cp);
    event = altScan != 0 ? EightBitAltKey(cp, altScan) : CodePointKey(cp, Mod::None);
    return need;
}

// Decodes what starts with ESC: a CSI or SS3 sequence, Alt with a key, or Esc.
int DecodeEscape(const uint8_t* bytes, int len, bool final, KeyEvent& event) {
    if (len < 2) {
        if (!final) return 0;
        event = CharKey(Esc);
        return 1;
    }
    const uint8_t next = bytes[1];
    if (next == '[' && len > 2 && bytes[2] == 'M') {
        // An X10 mouse report: its three raw bytes are no keys.
        if (len < X10ReportLength && !final) return 0;
        event = IgnoredKey();
        return len < X10ReportLength ? len : X10ReportLength;
    }
    if (next == '[' || next == 'O') {
        Sequence seq;
        int start = 2;
        // The Linux console sends F1-F5 as ESC [ [ A to ESC [ [ E.
        const bool linuxFunction = next == '[' && len > 2 && bytes[2] == '[';
        if (linuxFunction) start = 3;
        const int end = ParseSequence(bytes, len, start, seq);
        if (end == 0) {
            if (!final) return 0;
            if (len > 2) event = {KeyEventKind::Cut, {0, 0}};
            else event = next == 'O' ? ExtendedKey(AltScanCode('O')) : IgnoredKey();
            return len;
        }
        if (end < 0) {
            // A byte that does not belong: ESC O alone is Alt-O; otherwise drop the
            // sequence so far and decode that byte on its own.
            event = (-end == 2 && next == 'O') ? ExtendedKey(AltScanCode('O')) : IgnoredKey();
            return -end;
        }
        if (linuxFunction) {
            const bool plain = seq.paramCount == 0 && seq.final >= 'A' && seq.final <= 'E';
            event = plain ? FunctionKey(seq.final - 'A' + 1, Mod::None) : IgnoredKey();
        } else if (next == '[' && bytes[2] == '<') {
            event = SgrMouse(bytes + 3, end - 4, seq.final);
        } else {
            event = next == '[' ? CsiKey(seq) : Ss3Key(seq);
        }
        return end;
    }
    if (next == Esc) {
        if (len >= 3 && (bytes[2] == '[' || bytes[2] == 'O')) {
            KeyEvent inner;
            const int used = DecodeEscape(bytes + 1, len - 1, final, inner);
            if (used == 0) return 0;
            event = WithAlt(inner);
            return used + 1;
        }
        if (len == 2 && !final) return 0;
        event = CharKey(Esc);
        return 1;
    }
    const uint8_t altScan = AltScanCode(next);
    if (altScan != 0) {
        event = ExtendedKey(altScan);
        return 2;
    }
    if (next < 0x20 || next == Delete) {
        // Esc typed just before Enter, Backspace or a control key: both count.
        event = CharKey(Esc);
        return 1;
    }
    if (next >= 0x80) {
        KeyEvent inner;
        const int used = DecodeUtf8(bytes + 1, len - 1, final, inner);
        if (used == 0) return 0;
        event = IgnoredKey();
        return used + 1;
    }
    event = IgnoredKey();  // Alt with punctuation: the PC has no code for it
    return 2;
}

}  // namespace

// Alt with letters, digits, '-' and '='; see keydecode.h.
uint8_t AltScanCode(uint8_t ch) {
    if (ch >= 'a' && ch <= 'z') return AltLetterScans[ch - 'a'];
    if (ch >= 'A' && ch <= 'Z') return AltLetterScans[ch - 'A'];
    if (ch >= '1' && ch <= '9') return static_cast<uint8_t>(ScanAlt1 + (ch - '1'));
    if (ch == '0') return ScanAlt0;
    if (ch == '-') return ScanAltMinus;
    if (ch == '=') return ScanAltEquals;
    return 0;
}

// Single bytes are decoded here, ESC sequences and UTF-8 by the procedures above.
int DecodeKey(const uint8_t* bytes, int len, bool final, KeyEvent& event) {
    const uint8_t b = bytes[0];
    if (b == Esc) return DecodeEscape(bytes, len, final, event);
    if (b >= 0x80) return DecodeUtf8(bytes, len, final, event);
    if (b == CtrlBackslash) {
        event = {KeyEventKind::Break, {0, 0}};
    } else if (b == CtrlZ) {
        event = {KeyEventKind::Suspend, {0, 0}};
    } else if (b == Delete || b == Backspace) {
        event = CharKey(Backspace);
    } else if (b == 0) {
        event = ExtendedKey(ScanCtrlAt);
    } else {
        event = CharKey(b);
    }
    return 1;
}

// Parameter and intermediate bytes up to the final byte; see keydecode.h.
int SequenceTail(const uint8_t* bytes, int len, bool& ended) {
    ended = false;
    for (int i = 0; i < len; ++i) {
        const uint8_t c = bytes[i];
        if (c >= 0x20 && c <= 0x3F) continue;
        ended = true;
        return c >= 0x40 && c <= 0x7E ? i + 1 : i;
    }
    return len;
}
