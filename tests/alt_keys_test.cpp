// Keys that are both a character and an Alt key (xterm sends Alt with a letter as the
// letter with bit 7 set): the Alt key on the main screen, in lists, menus and the
// shape editor; the character in the file-name and comment fields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/mainscreen.h"
#include "tests/harness.h"

namespace {

// What the terminal layer reports for Alt with the letter sent as an 8-bit character:
// its code page 437 character and the Alt key's scan code.
BiosKey EightBitAlt(char letter, uint8_t character) { return {character, Keys::Alt(letter).scan}; }

// Code page 437 codes of the characters xterm sends for Alt-d, Alt-h and Alt-i.
constexpr uint8_t AUmlaut = 0x84, EGrave = 0x8A, EAcute = 0x82;

// Every cell of the screen and the cursor: two sessions that agree here look the same.
std::string Cells(const Session& s) {
    std::string out;
    for (int row = 1; row <= ScreenRows; ++row)
        for (int col = 1; col <= ScreenCols; ++col) {
            out += static_cast<char>(s.Char(col, row));
            out += static_cast<char>(s.Attr(col, row));
        }
    return out + std::to_string(s.CursorShape()) + "@" + std::to_string(s.CursorCol()) + "," +
           std::to_string(s.CursorRow());
}

TEST(EightBitAltKeys, AreAltKeysExceptWhereTextIsTyped) {
    const BiosKey altD = EightBitAlt('d', AUmlaut), altH = EightBitAlt('h', EGrave), altI = EightBitAlt('i', EAcute);
    const struct {
        const char* what;
        std::vector<Step> eightBit;
        std::vector<Step> same;  // the keys that must give the same screen
    } cases[] = {
        {"the next example on the main screen", {altD, altD}, {Keys::Alt('d'), Keys::Alt('d')}},
        {"help on the main screen", {altH}, {Keys::Alt('h')}},
        {"help in the Num list", {Keys::Alt('n'), altH}, {Keys::Alt('n'), Keys::Alt('h')}},
        {"help in the shape editor", {Keys::Alt('e'), altH}, {Keys::Alt('e'), Keys::Alt('h')}},
        {"the symmetry switch", {Keys::Alt('d'), altI}, {Keys::Alt('d'), Keys::Alt('i')}},
        {"accented letters in the comment",
         {Keys::Alt('c'), altD, altH, Keys::Enter},
         {Keys::Alt('c'), BiosKey{AUmlaut, 0}, BiosKey{EGrave, 0}, Keys::Enter}},
        {"an accented letter in the file name",
         {Keys::Alt('f'), altI, Keys::Ch('x'), Keys::Enter},
         {Keys::Alt('f'), BiosKey{EAcute, 0}, Keys::Ch('X'), Keys::Enter}},
        {"an Alt key again after the comment", {Keys::Alt('c'), altD, Keys::Enter, altD},
         {Keys::Alt('c'), BiosKey{AUmlaut, 0}, Keys::Enter, Keys::Alt('d')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Session eightBit, same;
        eightBit.Send(c.eightBit);
        same.Send(c.same);
        ASSERT_FALSE(eightBit.Exited());
        EXPECT_EQ(Cells(eightBit), Cells(same));
    }
    // The comment holds the characters themselves.
    Session s;
    s.Send({Keys::Alt('c'), altD, altH, Keys::Enter});
    const std::string typed = {static_cast<char>(AUmlaut), static_cast<char>(EGrave)};
    EXPECT_EQ(s.Text(CommentCol, CommentRow, 2), typed);
}

}  // namespace
