// The terminal key decoder: byte strings as terminals send them, and the PC keys
// and mouse events they must turn into.
#include "screen/platform/keydecode.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// A decoded event in a form that compares and prints easily; a mouse event keeps
// its action in ch and its terminal cell in col and row.
struct Decoded {
    // Decides which other members mean something. DecodeAll leaves them at 0 for kinds that are
    // neither a key nor a mouse event.
    KeyEventKind kind;
    // The character as a code page 437 byte, so e acute is 0x82 here whatever bytes the terminal
    // sent for it.
    uint8_t ch;
    uint8_t scan;
    // Stays 0 for keys, so that the comparison of all members also works where there is no cell.
    int col = 0;
    int row = 0;
    // Compares all five members. A key with the right character but an unexpected scan code
    // therefore counts as different.
    bool operator==(const Decoded&) const = default;
};

// GoogleTest finds this by the argument's type and uses it in failure messages in place of a dump
// of bytes.
void PrintTo(const Decoded& d, std::ostream* os) {
    // Indexed by the value of the kind, so the names must stay in the order of the enumerators,
    // and a new kind needs a name here.
    static const char* const kinds[] = {"Key", "Ignored", "Break", "Suspend", "Mouse", "Cut"};
    *os << kinds[static_cast<int>(d.kind)] << "(" << int(d.ch) << "," << int(d.scan);
    if (d.kind == KeyEventKind::Mouse) *os << " at " << d.col << "," << d.row;
    *os << ")";
}

// An ordinary character carries scan code 0. That is what sets it apart from the keys built by
// Both.
Decoded Char(uint8_t ch) { return {KeyEventKind::Key, ch, 0}; }
// A key that is a character (0 when code page 437 has none) and also an Alt key.
Decoded Both(uint8_t ch, uint8_t scan) { return {KeyEventKind::Key, ch, scan}; }
// A key without a character, such as F1 or Up: character 0, and the scan code tells which key it
// is.
Decoded Ext(uint8_t scan) { return {KeyEventKind::Key, 0, scan}; }
const Decoded Ignored{KeyEventKind::Ignored, 0, 0};
const Decoded Break{KeyEventKind::Break, 0, 0};
const Decoded Suspend{KeyEventKind::Suspend, 0, 0};
const Decoded Cut{KeyEventKind::Cut, 0, 0};
// Must pack an event just as DecodeAll does, since expected and decoded mouse events are both
// built by this function.
Decoded Mouse(MouseAction action, int col, int row) {
    return {KeyEventKind::Mouse, static_cast<uint8_t>(action), 0, col, row};
}
Decoded Click(int col, int row) { return Mouse(MouseAction::Click, col, row); }
Decoded Drag(int col, int row) { return Mouse(MouseAction::Drag, col, row); }

// Decodes all of bytes the way the terminal layer does; returns the events and
// sets left to the number of bytes still waiting for more.
std::vector<Decoded> DecodeAll(const std::string& bytes, bool final, int& left) {
    std::vector<Decoded> events;
    // The decoder takes unsigned bytes, and the bytes from 0x80 up, common in UTF-8 and 8-bit Alt
    // keys, would be negative in a signed char.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    const int len = static_cast<int>(bytes.size());
    int pos = 0;
    while (pos < len) {
        // Cleared for each call, so nothing of the previous event can pass for part of this one.
        KeyEvent event{};
        // Offers the decoder everything that is left, not one key's worth: it has to find the end
        // of the sequence itself and say how many bytes it used.
        const int used = DecodeKey(data + pos, len - pos, final, event);
        // Zero means that the bytes may be the start of something longer. They stay unused and are
        // counted in left.
        if (used == 0) break;
        // A negative count would move back over bytes already decoded.
        EXPECT_GT(used, 0);
        pos += used;
        // Only the members that belong to the kind are copied. What the decoder leaves in the
        // others does not affect the comparison.
        if (event.kind == KeyEventKind::Key)
            events.push_back({event.kind, event.key.ch, event.key.scan});
        else if (event.kind == KeyEventKind::Mouse)
            events.push_back(Mouse(event.mouse.action, event.mouse.col, event.mouse.row));
        else
            events.push_back({event.kind, 0, 0});
    }
    // Nonzero only if the loop stopped at an unfinished sequence: for "ab" and a lone Esc with
    // final false it is 1.
    left = len - pos;
    return events;
}

// The tables below share this form, so that one parameterised test can run them all.
struct KeyCase {
    const char* name;
    // A std::string because it can hold a zero byte. Ctrl-Space sends just that, and its case
    // builds the string by length, as a literal would end before it.
    std::string bytes;
    // The events in the order of their bytes. An Ignored stands here for each sequence dropped, so
    // a sequence split into two events is noticed.
    std::vector<Decoded> expected;
};

// One key per case, as one read() delivers it, with the wait for more bytes over.
const KeyCase SingleKeys[] = {
    {"letter", "a", {Char('a')}},
    {"capital", "Q", {Char('Q')}},
    {"digit", "7", {Char('7')}},
    {"space", " ", {Char(' ')}},
    {"Enter", "\r", {Char(13)}},
    {"Ctrl-J / Ctrl-Enter", "\n", {Char(10)}},
    {"Tab", "\t", {Char(9)}},
    {"Backspace DEL", "\x7f", {Char(8)}},
    {"Backspace BS", "\x08", {Char(8)}},
    {"Ctrl-D", "\x04", {Char(4)}},
    {"Ctrl-C stays a key", "\x03", {Char(3)}},
    {"Ctrl-A", "\x01", {Char(1)}},
    {"Ctrl-Z suspends", "\x1a", {Suspend}},
    {"Ctrl-backslash breaks", "\x1c", {Break}},
    {"Ctrl-Space", std::string(1, '\0'), {Ext(3)}},
    {"lone Esc", "\x1b", {Char(27)}},
    {"Alt-e", "\x1b" "e", {Ext(18)}},
    {"Alt-E", "\x1b" "E", {Ext(18)}},
    {"Alt-x", "\x1bx", {Ext(45)}},
    {"Alt-O alone", "\x1bO", {Ext(24)}},
    {"Alt-1", "\x1b" "1", {Ext(120)}},
    {"Alt-0", "\x1b" "0", {Ext(129)}},
    {"F1 SS3", "\x1bOP", {Ext(59)}},
    {"F2 SS3", "\x1bOQ", {Ext(60)}},
    {"F3 SS3", "\x1bOR", {Ext(61)}},
    {"F4 SS3", "\x1bOS", {Ext(62)}},
    {"F1 CSI", "\x1b[P", {Ext(59)}},
    {"F1 rxvt", "\x1b[11~", {Ext(59)}},
    {"F4 rxvt", "\x1b[14~", {Ext(62)}},
    {"F1 Linux console", "\x1b[[A", {Ext(59)}},
    {"F5 Linux console", "\x1b[[E", {Ext(63)}},
    {"F5", "\x1b[15~", {Ext(63)}},
    {"F6", "\x1b[17~", {Ext(64)}},
    {"F7", "\x1b[18~", {Ext(65)}},
    {"F8", "\x1b[19~", {Ext(66)}},
    {"F9", "\x1b[20~", {Ext(67)}},
    {"F10", "\x1b[21~", {Ext(68)}},
    {"F11", "\x1b[23~", {Ext(133)}},
    {"F12", "\x1b[24~", {Ext(134)}},
    {"Alt-F1", "\x1b[1;3P", {Ext(104)}},
    {"Alt-F4", "\x1b[1;3S", {Ext(107)}},
    {"Alt-F9", "\x1b[20;3~", {Ext(112)}},
    {"Alt-F10", "\x1b[21;3~", {Ext(113)}},
    {"Alt-F1 rxvt", "\x1b\x1b[11~", {Ext(104)}},
    {"Shift-F1", "\x1b[1;2P", {Ext(84)}},
    {"Shift-F10", "\x1b[21;2~", {Ext(93)}},
    {"Ctrl-F1", "\x1b[1;5P", {Ext(94)}},
    {"Ctrl-F10", "\x1b[21;5~", {Ext(103)}},
    {"Ctrl-F1 old xterm", "\x1bO5P", {Ext(94)}},
    {"Shift-F12", "\x1b[24;2~", {Ext(136)}},
    {"Alt-F11", "\x1b[23;3~", {Ext(139)}},
    {"Home CSI", "\x1b[H", {Ext(71)}},
    {"Home SS3", "\x1bOH", {Ext(71)}},
    {"Home tmux", "\x1b[1~", {Ext(71)}},
    {"Home rxvt", "\x1b[7~", {Ext(71)}},
    {"End CSI", "\x1b[F", {Ext(79)}},
    {"End SS3", "\x1bOF", {Ext(79)}},
    {"End tmux", "\x1b[4~", {Ext(79)}},
    {"End rxvt", "\x1b[8~", {Ext(79)}},
    {"Up CSI", "\x1b[A", {Ext(72)}},
    {"Down CSI", "\x1b[B", {Ext(80)}},
    {"Right CSI", "\x1b[C", {Ext(77)}},
    {"Left CSI", "\x1b[D", {Ext(75)}},
    {"Up SS3", "\x1bOA", {Ext(72)}},
    {"Down SS3", "\x1bOB", {Ext(80)}},
    {"Right SS3", "\x1bOC", {Ext(77)}},
    {"Left SS3", "\x1bOD", {Ext(75)}},
    {"PgUp", "\x1b[5~", {Ext(73)}},
    {"PgDn", "\x1b[6~", {Ext(81)}},
    {"Ins", "\x1b[2~", {Ext(82)}},
    {"Del", "\x1b[3~", {Ext(83)}},
    {"Shift-Up is Up", "\x1b[1;2A", {Ext(72)}},
    {"Shift-Up rxvt is Up", "\x1b[a", {Ext(72)}},
    {"Ctrl-Left", "\x1b[1;5D", {Ext(115)}},
    {"Ctrl-Right rxvt", "\x1bOc", {Ext(116)}},
    {"Ctrl-Home", "\x1b[1;5H", {Ext(119)}},
    {"Ctrl-PgUp", "\x1b[5;5~", {Ext(132)}},
    {"Ctrl-End rxvt", "\x1b[8^", {Ext(117)}},
    {"Shift-Tab", "\x1b[Z", {Ext(15)}},
    {"keypad Enter", "\x1bOM", {Char(13)}},
    {"keypad 5", "\x1bOu", {Char('5')}},
    {"Ctrl-Enter xterm modifyOtherKeys", "\x1b[27;5;13~", {Char(10)}},
    {"Ctrl-Enter CSI u", "\x1b[13;5u", {Char(10)}},
    {"Enter CSI u", "\x1b[13u", {Char(13)}},
    {"Alt-e CSI u", "\x1b[101;3u", {Ext(18)}},
    {"Ctrl-d CSI u", "\x1b[100;5u", {Char(4)}},
    {"Ctrl-d CSI u with Num Lock", "\x1b[100;133u", {Char(4)}},
    {"Ctrl-Shift-D modifyOtherKeys", "\x1b[27;6;68~", {Char(4)}},
    {"Ctrl-backslash CSI u breaks", "\x1b[92;5u", {Break}},
    {"Ctrl-Pause kitty breaks", "\x1b[57362;5u", {Break}},
    // The letters from U+00C1 to U+00FA are also xterm's Alt keys: both the character and the scan code.
    {"e acute UTF-8, also xterm's Alt-i", "\xc3\xa9", {Both(0x82, 23)}},
    {"a umlaut UTF-8, also xterm's Alt-d", "\xc3\xa4", {Both(0x84, 32)}},
    {"xterm meta without metaSendsEscape", "\xc3\xa5", {Both(0x86, 18)}},
    {"one half UTF-8", "\xc2\xbd", {Char(0xAB)}},
    {"pound sign UTF-8, no Alt key", "\xc2\xa3", {Char(0x9C)}},
    {"multiplication sign, xterm's Alt-W", "\xc3\x97", {Both(0, 17)}},
    {"8-bit Alt-z, not a UTF-8 lead", "\xfa", {Both(0xA3, 44)}},
    {"8-bit Alt-A, not a UTF-8 lead", "\xc1", {Both(0, 30)}},
    {"kitty sub-parameters", "\x1b[97:65;6u", {Char(1)}},
    {"Alt-Enter CSI u", "\x1b[13;3u", {Ext(28)}},
};

// xterm's 8-bit Alt keys (a locale without UTF-8) whose byte is also a UTF-8 lead byte:
// alone, they are decided by the wait (read as Latin-1).
const KeyCase EightBitLeads[] = {
    {"8-bit Alt-e", "\xe5", {Both(0x86, 18)}},
    {"8-bit Alt-D", "\xc4", {Both(0x8E, 32)}},
    {"8-bit Alt-d", "\xe4", {Both(0x84, 32)}},
    {"8-bit Alt-a", "\xe1", {Both(0xA0, 30)}},
    {"8-bit Alt-t", "\xf4", {Both(0x93, 20)}},
};

// Sequences the program has no key for: swallowed whole, no stray characters.
const KeyCase UnknownSequences[] = {
    {"Alt-Up", "\x1b[1;3A", {Ignored}},
    {"Ctrl-Alt-F1", "\x1b[1;7P", {Ignored}},
    {"Super-F1", "\x1b[1;9P", {Ignored}},
    {"Ctrl-Up", "\x1b[1;5A", {Ignored}},
    {"unknown tilde number", "\x1b[99~", {Ignored}},
    {"bracketed paste start", "\x1b[200~", {Ignored}},
    {"focus in", "\x1b[I", {Ignored}},
    {"primary attributes answer", "\x1b[?64;1;2;6;9;15;18;21;22c", {Ignored}},
    {"secondary attributes answer xterm", "\x1b[>41;379;0c", {Ignored}},
    {"secondary attributes answer kitty", "\x1b[>1;4000;29c", {Ignored}},
    {"cursor position report", "\x1b[12;40R", {Ignored}},
    {"sequence with intermediate", "\x1b[0 q", {Ignored}},
    {"unknown SS3", "\x1bOz", {Ignored}},
    {"Alt-punctuation", "\x1b,", {Ignored}},
    {"character outside code page 437", "\xe2\x82\xac", {Ignored}},
    {"smiley is not Ctrl-A", "\xe2\x98\xba", {Ignored}},
    {"stray continuation byte", "\x80", {Ignored}},
    {"8-bit character that is no Alt letter", "\xfe", {Ignored}},
    {"8-bit Alt with a digit", "\xb1", {Ignored}},
    {"Alt with a non-ASCII character", "\x1b\xc3\xa9", {Ignored}},
};

// Several keys in one read, and bytes that need the wait to end.
const KeyCase KeyRuns[] = {
    {"F1 Up Alt-E x", "\x1bOP\x1b[A\x1b" "ex", {Ext(59), Ext(72), Ext(18), Char('x')}},
    {"tmux send-keys run",
     "\x1b" "e\x1bOP\x1b[21~\x1b[20;3~\x04\n\x1b[1~\x1b[4~\x1b[5~\x1b[6~\x1b[2~\x1b[3~\x1b[A\x1b\r",
     {Ext(18), Ext(59), Ext(68), Ext(112), Char(4), Char(10), Ext(71), Ext(79), Ext(73), Ext(81), Ext(82), Ext(83),
      Ext(72), Char(27), Char(13)}},
    {"typed text", "abc\r", {Char('a'), Char('b'), Char('c'), Char(13)}},
    {"two lone Esc", "\x1b\x1b", {Char(27), Char(27)}},
    {"Esc then Ctrl-D", "\x1b\x04", {Char(27), Char(4)}},
    {"Esc then Backspace", "\x1b\x7f", {Char(27), Char(8)}},
    {"Esc then break", "\x1b\x1c", {Char(27), Break}},
    {"unknown between keys", "x\x1b[1;3Ay", {Char('x'), Ignored, Char('y')}},
    {"unfinished CSI at the end", "a\x1b[1;5", {Char('a'), Cut}},
    {"ESC [ at the end", "\x1b[", {Ignored}},
    {"control byte inside CSI", "\x1b[1\rz", {Ignored, Char(13), Char('z')}},
    {"ESC O then control", "\x1bO\r", {Ext(24), Char(13)}},
    {"8-bit Alt keys in a row", "\xe4\xe4\xef\xf8", {Both(0x84, 32), Both(0x84, 32), Both(0x8B, 24), Both(0, 45)}},
    {"8-bit Alt-d then a letter", "\xe4x", {Both(0x84, 32), Char('x')}},
    {"UTF-8 Alt keys in a row", "\xc3\xa4\xc3\xac", {Both(0x84, 32), Both(0x8D, 38)}},
    {"a UTF-8 lead cut by another", "\xe4\xc3\xa4", {Both(0x84, 32), Both(0x84, 32)}},
    {"identification answers and a key", "\x1b[>84;0;0c\x1b[?1;2cq", {Ignored, Ignored, Char('q')}},
};

// Mouse reports, SGR and X10, sound and damaged: each decodes to its event or is
// dropped whole, and no byte of it becomes a key.
const KeyCase MouseReports[] = {
    {"left press", "\x1b[<0;10;5M", {Click(10, 5)}},
    {"middle press", "\x1b[<1;1;1M", {Click(1, 1)}},
    {"right press", "\x1b[<2;80;25M", {Click(80, 25)}},
    {"press with Ctrl", "\x1b[<16;5;6M", {Click(5, 6)}},
    {"press with Shift and Alt", "\x1b[<12;5;6M", {Click(5, 6)}},
    {"cell of a large terminal", "\x1b[<0;300;120M", {Click(300, 120)}},
    {"motion with the left button held", "\x1b[<32;11;5M", {Drag(11, 5)}},
    {"motion with the right button held", "\x1b[<34;3;4M", {Drag(3, 4)}},
    {"wheel up", "\x1b[<64;20;10M", {Mouse(MouseAction::WheelUp, 20, 10)}},
    {"wheel down", "\x1b[<65;20;10M", {Mouse(MouseAction::WheelDown, 20, 10)}},
    {"wheel down with Ctrl", "\x1b[<81;2;3M", {Mouse(MouseAction::WheelDown, 2, 3)}},
    {"release", "\x1b[<0;10;5m", {Ignored}},
    {"release of a drag", "\x1b[<32;10;5m", {Ignored}},
    {"motion with no button held", "\x1b[<35;3;4M", {Ignored}},
    {"wheel left", "\x1b[<66;20;10M", {Ignored}},
    {"wheel right", "\x1b[<67;20;10M", {Ignored}},
    {"extra button 8", "\x1b[<128;5;5M", {Ignored}},
    {"code out of range", "\x1b[<256;5;5M", {Ignored}},
    {"huge column", "\x1b[<0;123456789012345678901234567890;5M", {Ignored}},
    {"huge row", "\x1b[<0;5;99999999M", {Ignored}},
    {"column 0", "\x1b[<0;0;5M", {Ignored}},
    {"row 0", "\x1b[<0;5;0M", {Ignored}},
    {"two numbers", "\x1b[<0;5M", {Ignored}},
    {"four numbers", "\x1b[<0;5;5;5M", {Ignored}},
    {"empty number", "\x1b[<0;;5M", {Ignored}},
    {"no numbers", "\x1b[<M", {Ignored}},
    {"trailing separator", "\x1b[<0;5;5;M", {Ignored}},
    {"sub-parameter", "\x1b[<0:1;5;5M", {Ignored}},
    {"second marker", "\x1b[<0;<5;5M", {Ignored}},
    {"intermediate byte", "\x1b[<0;5;5 M", {Ignored}},
    {"other final byte", "\x1b[<0;5;5X", {Ignored}},
    {"rxvt form without the marker", "\x1b[32;10;5M", {Ignored}},
    {"X10 press", "\x1b[M !!", {Ignored}},
    {"X10 press far right", "\x1b[M \xff\xff", {Ignored}},
    {"X10 release", "\x1b[M#!!", {Ignored}},
    {"X10 with bytes that look like keys", "\x1b[M\x1b\x1c\x1a", {Ignored}},
};

// Mouse reports among keys, and cut off.
const KeyCase MouseRuns[] = {
    {"click between keys", "a\x1b[<0;10;5Mb", {Char('a'), Click(10, 5), Char('b')}},
    {"press, drag, release",
     "\x1b[<0;50;3M\x1b[<32;51;3M\x1b[<32;53;4M\x1b[<0;53;4m",
     {Click(50, 3), Drag(51, 3), Drag(53, 4), Ignored}},
    {"double click", "\x1b[<0;7;7M\x1b[<0;7;7m\x1b[<0;7;7M\x1b[<0;7;7m", {Click(7, 7), Ignored, Click(7, 7), Ignored}},
    {"X10 report between keys", "x\x1b[M !!y", {Char('x'), Ignored, Char('y')}},
    {"X10 report then SGR report", "\x1b[M !!\x1b[<0;1;2M", {Ignored, Click(1, 2)}},
    {"SGR report cut at the end", "q\x1b[<0;10", {Char('q'), Cut}},
    {"SGR marker alone at the end", "\x1b[<", {Cut}},
    {"X10 report cut at the end", "\x1b[M !", {Ignored}},
    {"X10 start alone at the end", "\x1b[M", {Ignored}},
    {"report broken by a control byte", "\x1b[<0;1\r", {Ignored, Char(13)}},
    {"report broken by Esc", "\x1b[<0;1\x1b[A", {Ignored, Ext(72)}},
};

// Prints the name alone, which keeps escape bytes out of the test output.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// A test name made of the case name's letters and digits.
std::string CaseName(const testing::TestParamInfo<KeyCase>& info) {
    std::string name;
    // GoogleTest accepts only letters, digits and underscores in these names. The cast is needed
    // because isalnum is undefined for negative values, which a plain char can have.
    for (const char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    // The index keeps names apart that become equal once their signs are replaced, as GoogleTest
    // requires unique ones. "Ctrl-D" at index 9 becomes Ctrl_D_9.
    return name + "_" + std::to_string(info.index);
}

// Holds no state of its own. It exists to tie the one test below to the tables of cases.
class SingleKeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(SingleKeyTest, DecodesToPcKey) {
    const KeyCase& c = GetParam();
    // Starts at a value that DecodeAll cannot produce here, so the check for 0 shows that it was
    // set.
    int left = -1;
    // Passing true says that no more bytes will come. Every case must then be decided, even a lone
    // Esc or a cut sequence.
    EXPECT_EQ(DecodeAll(c.bytes, true, left), c.expected) << c.name;
    EXPECT_EQ(left, 0) << c.name;
}

// Each table gets its own prefix, so the name of a failing test tells the table as well as the
// case.
INSTANTIATE_TEST_SUITE_P(Keys, SingleKeyTest, testing::ValuesIn(SingleKeys), CaseName);
// Kept apart from the single keys because these bytes are undecided until the wait is over; the
// test of complete sequences would fail on them.
INSTANTIATE_TEST_SUITE_P(EightBit, SingleKeyTest, testing::ValuesIn(EightBitLeads), CaseName);
INSTANTIATE_TEST_SUITE_P(Unknown, SingleKeyTest, testing::ValuesIn(UnknownSequences), CaseName);
INSTANTIATE_TEST_SUITE_P(Runs, SingleKeyTest, testing::ValuesIn(KeyRuns), CaseName);
INSTANTIATE_TEST_SUITE_P(Mouse, SingleKeyTest, testing::ValuesIn(MouseReports), CaseName);
// Runs may end in the middle of a report, so they are tested only with the wait over, not in the
// next test.
INSTANTIATE_TEST_SUITE_P(MouseRuns, SingleKeyTest, testing::ValuesIn(MouseRuns), CaseName);

// Every complete key sequence and mouse report decodes the same before the wait for
// more bytes is over.
TEST(KeyDecodeTest, CompleteSequencesNeedNoWait) {
    // Only tables whose entries are complete by themselves, but for two exceptions. The key runs
    // stay out, since some of them end in an unfinished sequence.
    std::vector<KeyCase> cases(std::begin(SingleKeys), std::end(SingleKeys));
    cases.insert(cases.end(), std::begin(MouseReports), std::end(MouseReports));
    for (const KeyCase& c : cases) {
        // A lone Esc and Alt-O are also the beginnings of longer sequences. Without the end of the
        // wait they give no event at all.
        if (c.bytes == "\x1b" || c.bytes == "\x1bO") continue;  // these are decided by the wait
        int left = -1;
        // The same expectation as with true, now with false: a complete sequence must not be held
        // back in case more follows.
        EXPECT_EQ(DecodeAll(c.bytes, false, left), c.expected) << c.name;
        EXPECT_EQ(left, 0) << c.name;
    }
}

// No key reads as a mouse event: neither Alt with any byte, nor any key sequence,
// nor the CSI and SS3 forms of every final byte with the usual modifiers.
TEST(KeyDecodeTest, NoKeyHasTheMouseScanCode) {
    // Collected first and decoded in one loop, so that table entries and generated strings face
    // the same check.
    std::vector<std::string> inputs;
    for (const KeyCase& c : SingleKeys) inputs.push_back(c.bytes);
    for (const KeyCase& c : KeyRuns) inputs.push_back(c.bytes);
    for (int b = 0; b < 256; ++b) {
        // Asks the Alt table directly, for byte values that no sequence below might bring to it.
        EXPECT_NE(AltScanCode(static_cast<uint8_t>(b)), ScanMouse) << b;
        const char c = static_cast<char>(b);
        // Adding a char keeps a zero byte, so Alt with byte 0 is tried as well.
        inputs.push_back(std::string("\x1b") + c);
        // The prefixes end where a final byte is due: plain, SS3, then with modifier 3 for Alt and
        // 5 for Ctrl, and once with a number other than 1. The string built by length again keeps
        // a zero byte, which a C string would lose.
        for (const char* prefix : {"\x1b[", "\x1bO", "\x1b[1;3", "\x1b[1;5", "\x1b[42;3"}) inputs.push_back(prefix + std::string(1, c));
        // The tilde form names its key by number, so here the loop variable is written out in
        // decimal: 15 gives the sequence of F5.
        inputs.push_back("\x1b[" + std::to_string(b) + "~");
        // The same number with Alt, as Alt-F9 is 20 with modifier 3.
        inputs.push_back("\x1b[" + std::to_string(b) + ";3~");
    }
    for (const std::string& bytes : inputs) {
        // Needed for the call only. This test looks at the events and not at the bytes left over.
        int left = -1;
        for (const Decoded& d : DecodeAll(bytes, true, left))
            EXPECT_FALSE(d.kind == KeyEventKind::Key && d.ch == 0 && d.scan == ScanMouse) << testing::PrintToString(bytes);
    }
}

// The PC scan codes of Alt with each letter.
TEST(KeyDecodeTest, AltLettersGiveTheirScanCodes) {
    // In keyboard order, because the scan codes count along the rows: Q to P are 16 to 25, A to L
    // are 30 to 38, Z to M are 44 to 50.
    const char letters[] = "QWERTYUIOPASDFGHJKLZXCVBNM";
    // Runs parallel to letters, so entry k is the code of letter k and the two must be changed
    // together.
    const uint8_t scans[] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32,
                             33, 34, 35, 36, 37, 38, 44, 45, 46, 47, 48, 49, 50};
    // The 26 letters without the zero that ends the string.
    for (int k = 0; k < 26; ++k) {
        // Both cases of the letter, the small one by its distance from 'A': Q is 16 letters on,
        // and 'a' plus 16 is q. Shift must not change the scan code.
        for (const char letter : {letters[k], static_cast<char>(letters[k] - 'A' + 'a')}) {
            int left = -1;
            const std::string bytes = std::string("\x1b") + letter;
            // The wait has to be over for the letter O, whose two bytes also begin the SS3
            // sequences. With false it would stay undecided.
            EXPECT_EQ(DecodeAll(bytes, true, left), std::vector<Decoded>{Ext(scans[k])}) << letter;
            // The table function must agree with the decoder, for small letters too.
            EXPECT_EQ(AltScanCode(static_cast<uint8_t>(letter)), scans[k]) << letter;
        }
    }
}

// Bytes that may be the start of a longer sequence wait, and then decide.
TEST(KeyDecodeTest, UnfinishedSequencesWaitForMoreBytes) {
    // Beginnings of each family: Esc alone and doubled, CSI and SS3, UTF-8 with one or two bytes
    // present, SGR reports cut at several places, and X10 reports, whose three bytes after the M
    // are still due. The last byte is both an 8-bit Alt-d and a UTF-8 lead.
    const char* const starts[] = {"\x1b",         "\x1b[",       "\x1bO",       "\x1b[1;",    "\x1b[20;3",
                                  "\x1b\x1b",      "\x1b\x1b[1",   "\xc3",        "\xe2\x82",    "\x1b[<",
                                  "\x1b[<0;10;5", "\x1b[<64;1;", "\x1b[M",       "\x1b[M !",   "\x1b[<0",
                                  "\xe4"};
    for (const char* start : starts) {
        int left = -1;
        // No event may come early. An Esc given out here would leave the rest of an arrow key to
        // be read as typed letters.
        EXPECT_TRUE(DecodeAll(start, false, left).empty()) << start;
        // Everything has to be kept, so that the bytes that follow can complete the sequence. None
        // of the starts holds a zero byte, so the string's size is its full length.
        EXPECT_EQ(left, static_cast<int>(std::string(start).size())) << start;
    }
    int left = -1;
    // Keys ahead of the unfinished part are not held up: a and b are given out, and only the Esc
    // waits.
    EXPECT_EQ(DecodeAll("ab\x1b", false, left), (std::vector<Decoded>{Char('a'), Char('b')}));
    EXPECT_EQ(left, 1);
}

// What is left of a cut sequence ends at its final byte, or at a byte that cannot
// belong to it, which is left for the decoder.
TEST(KeyDecodeTest, TheTailOfACutSequenceEndsAtItsFinalByte) {
    const struct {
        const char* what;
        std::string bytes;
        // The bytes that belong to the tail, with the final byte if there is one. "0;5Mx" gives 4
        // and leaves the x; "12", Enter, x gives 2 and leaves Enter to be decoded as a key.
        int used;
        // False only if the bytes ran out with the sequence still open, as in "123;45": all 6 are
        // used and the tail may go on in the next read.
        bool ended;
    } cases[] = {
        {"the rest of a mouse report, then a key", "0;5Mx", 4, true},
        {"a release's final byte", "7;9mx", 4, true},
        {"parameters only so far", "123;45", 6, false},
        {"intermediates and a final", "1 q", 3, true},
        {"a control byte ends it", "12\rx", 2, true},
        {"Esc ends it", "1\x1b[A", 1, true},
        {"a UTF-8 byte ends it", "1\xc3\xa9", 1, true},
        {"a final byte at once", "Ax", 1, true},
    };
    for (const auto& c : cases) {
        // Set to the opposite of what is expected, so a function that forgot to write it would
        // fail.
        bool ended = !c.ended;
        EXPECT_EQ(SequenceTail(reinterpret_cast<const uint8_t*>(c.bytes.data()), static_cast<int>(c.bytes.size()), ended),
                  c.used)
            << c.what;
        EXPECT_EQ(ended, c.ended) << c.what;
    }
}

// Every byte string decodes into events that use it all, whatever it holds.
TEST(KeyDecodeTest, AnyBytesAreUsedUp) {
    // A fixed seed gives the same strings in each run, so a failure can be repeated.
    uint32_t seed = 12345;
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        // The lengths go round from 1 to 12: round 0 has one byte, round 11 has twelve, round 12
        // one again. Short strings often end within a sequence.
        const int len = 1 + round % 12;
        for (int k = 0; k < len; ++k) {
            // A linear congruential step. The overflow is intended and well defined, since
            // unsigned arithmetic wraps.
            seed = seed * 1103515245 + 12345;
            // Taken from bits 16 to 23, because the lowest bits of such a generator repeat after
            // very few steps.
            const uint8_t pick = static_cast<uint8_t>(seed >> 16);
            // Bytes that begin, continue or end sequences, so the strings reach deep into the
            // decoder far more often than evenly spread bytes would.
            const char pool[] = "\x1b[O;~1235Pu\x7f\xc3\xa9zA<Mm";
            // An odd pick chooses from the pool, an even one is used as the byte itself: 5 gives
            // index 2, the letter O, and 64 gives @. Taking 1 from the size leaves out the zero
            // that ends the literal.
            bytes += (pick & 1) ? pool[(pick >> 1) % (sizeof pool - 1)] : static_cast<char>(pick);
        }
        int left = -1;
        // The events are not looked at, since there is no expected list for random bytes. The
        // check inside DecodeAll that each step moves forward still applies.
        DecodeAll(bytes, true, left);
        // With the wait over, a decoder that answers 0 would end the loop early and leave bytes
        // that no later input could resolve.
        EXPECT_EQ(left, 0);
    }
}

}  // namespace
