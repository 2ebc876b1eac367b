// The problem-parameter dialogs: permissions, the Num limit, the file name and the
// comment, driven by keys in-process and through the whole program.
#include <gtest/gtest.h>

#include <vector>

#include "model/params.h"
#include "model/pieces.h"
#include "screen/platform/headless.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "shell/params.h"
#include "tests/harness.h"
#include "tests/support.h"

namespace {

// Ends the test binary's dialog loudly instead of waiting for a key that never comes.
bool Starved = false;
// The fixture installs this as the starve handler, so it runs when a dialog wants a key and the
// queue is empty. The flag makes the case fail through its check of Starved, while the pushed Esc
// gives the waiting dialog a key to go on with.
void StarveWithEsc() {
    Starved = true;
    HeadlessPushKey(Keys::Esc);
}

// The dialogs run inside the calling test and return only when they are left, so all their keys
// must be queued before the call.
void Push(const std::vector<BiosKey>& keys) {
    for (const BiosKey& k : keys) HeadlessPushKey(k);
}

// Each position in the result is an index into PieceTable, so it lines up with AllowCursor: with
// only entry 1 prohibited the text is "-F----------".
std::string Blocked() {
    std::string s;
    for (const PieceEntry& p : PieceTable) s += p.blocked != 0 ? p.letter : '-';
    return s;
}


// These tests work on the program's globals within one process, so each test must start from the
// same values and leave no keys behind. Too few keys show up as Starved, too many as a queue that
// is not empty in TearDown.
class Params : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetToolkit();
        for (PieceEntry& p : PieceTable) p.blocked = 0;
        AllowCursor = 0;
        NumLimit = 12;
        FileName.clear();
        Comment.clear();
        Starved = false;
        HeadlessSetStarveHandler(StarveWithEsc);
    }
    void TearDown() override {
        HeadlessSetStarveHandler(nullptr);
        // The session tests fork this process: leave them the start-up values.
        for (PieceEntry& p : PieceTable) p.blocked = 0;
        AllowCursor = 0;
        InsertMode = true;
        // A key still queued means that the dialog ended sooner than the test expected, and it
        // would also be read by the next test.
        EXPECT_TRUE(HeadlessQueueEmpty());
    }
};

// Both cursor fields are indexes into PieceTable, from 0 for P to 11 for N; blocked is the text
// that Blocked() must give afterwards.
struct AllowCase {
    const char* what;
    uint8_t cursor;
    std::vector<BiosKey> keys;  // ending with the key that leaves
    uint8_t cursorAfter;
    std::string blocked;
};

TEST_F(Params, AllowDialogCases) {
    const BiosKey sp = Keys::Space, enter = Keys::Enter;
    // The F10 case traced: Space prohibits P, Right and Space prohibit F, and F10 clears both
    // while the highlight stays on F. Right then moves to U at index 2 and Space prohibits it,
    // which gives "--U---------" and cursor 2.
    const AllowCase cases[] = {
        {"Left on P highlights N", 0, {Keys::Left, enter}, 11, "------------"},
        {"Up on P highlights N", 0, {Keys::Up, enter}, 11, "------------"},
        {"Right on N highlights P", 11, {Keys::Right, enter}, 0, "------------"},
        {"Down moves on in table order", 3, {Keys::Down, Keys::Down, enter}, 5, "------------"},
        {"Space prohibits, a second Space allows again", 1, {sp, Keys::Right, sp, sp, Keys::Esc}, 2, "-F----------"},
        {"Esc keeps every change", 8, {sp, Keys::Left, sp, Keys::Esc}, 7, "-------WX---"},
        {"F10 allows every piece and stays in the dialog", 0,
         {sp, Keys::Right, sp, Keys::F(10), Keys::Right, sp, enter}, 2, "--U---------"},
        {"other keys change nothing", 0, {Keys::Ch('x'), Keys::Home, Keys::Ext(127), enter}, 0, "------------"},
    };
    for (const AllowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is global, so the letters prohibited by the previous case would otherwise show
        // up in this one.
        for (PieceEntry& p : PieceTable) p.blocked = 0;
        AllowCursor = c.cursor;
        Push(c.keys);
        RunAllowDialog();
        EXPECT_FALSE(Starved);
        EXPECT_EQ(AllowCursor, c.cursorAfter);
        EXPECT_EQ(Blocked(), c.blocked);
        // The highlight belongs to the open dialog only; leaving it must not keep a letter marked.
        EXPECT_TRUE(HighlightLetters.empty());
    }
}

TEST_F(Params, AllowDialogCannotBeLeftWithEveryPieceProhibited) {
    std::vector<BiosKey> keys;
    // Twelve pairs of Space and Right prohibit every piece, and the last Right wraps from N back
    // to P. That is why the later Space acts on P and the final cursor is 0.
    for (int i = 0; i < PieceCount; ++i) {
        keys.push_back(Keys::Space);
        keys.push_back(Keys::Right);
    }
    // All twelve prohibited: Enter and Esc are refused; Space on P allows it again.
    keys.push_back(Keys::Enter);
    keys.push_back(Keys::Esc);
    keys.push_back(Keys::Space);
    keys.push_back(Keys::Enter);
    Push(keys);
    RunAllowDialog();
    EXPECT_FALSE(Starved);
    EXPECT_EQ(Blocked(), "-FUYILZWXTVN");
    EXPECT_EQ(AllowCursor, 0);
}

// The first run ends on index 2 and the second moves one step further to 3. A dialog that started
// on P again would end on 1.
TEST_F(Params, AllowDialogKeepsItsHighlightForTheNextTime) {
    Push({Keys::Right, Keys::Right, Keys::Enter});
    RunAllowDialog();
    Push({Keys::Right, Keys::Enter});
    RunAllowDialog();
    EXPECT_EQ(AllowCursor, 3);
}

struct NumCase {
    const char* what;
    uint8_t before;
    std::vector<BiosKey> keys;
    uint8_t after;
};

// Esc is no cancel here: from 12, five Ups reach 7 and Esc stores 7. The Home case ends with Del,
// so Del leaves the list with the highlighted value too.
TEST_F(Params, NumDialogCases) {
    const NumCase cases[] = {
        {"Esc keeps the highlighted value", 12, {Keys::Up, Keys::Up, Keys::Up, Keys::Up, Keys::Up, Keys::Esc}, 7},
        {"Enter takes the highlighted value", 3, {Keys::Down, Keys::Enter}, 4},
        {"the list starts on the current limit", 5, {Keys::Enter}, 5},
        {"Home goes to 1", 9, {Keys::Home, Keys::Del}, 1},
        {"Down on 12 stays on 12", 12, {Keys::Down, Keys::Enter}, 12},
    };
    for (const NumCase& c : cases) {
        SCOPED_TRACE(c.what);
        NumLimit = c.before;
        Push(c.keys);
        // The depth is taken before the call, so the later comparison shows that the list's window
        // was closed again.
        const int depth = WindowDepth();
        RunNumDialog();
        EXPECT_FALSE(Starved);
        EXPECT_EQ(NumLimit, c.after);
        EXPECT_EQ(WindowDepth(), depth);
        // The squares field shows the new limit.
        EXPECT_EQ(ScreenText(SquaresCol + 6, SquaresRow, 2), NumText(c.after, 2));
    }
}

// The value and its display are checked apart: after is the stored string, while field is the
// whole width on the screen with its padding.
struct FieldCase {
    const char* what;
    std::string before;
    std::vector<BiosKey> keys;
    std::string after;
    std::string field;
};

// The last key is a separate argument because it decides whether the edit is kept or dropped:
// Typed("new", Keys::Esc) gives four keys.
std::vector<BiosKey> Typed(const std::string& text, BiosKey last) {
    std::vector<BiosKey> keys;
    for (char c : text) keys.push_back(Keys::Ch(c));
    keys.push_back(last);
    return keys;
}

TEST_F(Params, FileNameCases) {
    // In the third case End goes to the last of the eight cells, so x lands there as X and the gap
    // stays: "ABC", four spaces, "X". Spaces at the end are dropped from the stored name, but
    // those inside it are kept.
    const FieldCase cases[] = {
        {"an extension is dropped and letters become capitals", "", Typed("test.pdt", Keys::Enter), "TEST",
         "TEST    "},
        {"Esc keeps the previous name", "OLD", Typed("new", Keys::Esc), "OLD", "OLD     "},
        {"the edit starts from the shown name", "ABC", {Keys::End, Keys::Ch('x'), Keys::Enter}, "ABC    X",
         "ABC    X"},
        {"a point at the start leaves an empty name", "", Typed(".bin", Keys::Enter), "", "        "},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        FileName = c.before;
        // The field is drawn before the edit, because the edit starts from the shown name.
        ShowFileName();
        Push(c.keys);
        EditFileName();
        EXPECT_FALSE(Starved);
        EXPECT_EQ(FileName, c.after);
        EXPECT_EQ(ScreenText(FileNameCol, FileNameRow, FileNameWidth), c.field);
    }
}

TEST_F(Params, CommentCases) {
    // Exactly as long as the field. With XYZ typed after it, each further letter replaces the one
    // in the last cell: "!" becomes X, then Y, then Z.
    const std::string long22 = "twenty-two characters!";
    const FieldCase cases[] = {
        {"letters stay as typed", "", Typed("Hello there", Keys::Enter), "Hello there", PadTo("Hello there", 22)},
        {"Esc restores the previous comment", "kept", Typed("lost", Keys::Esc), "kept", PadTo("kept", 22)},
        {"22 characters stay whole", "", Typed(long22, Keys::Enter), long22, long22},
        {"a longer one is cut to the field", "", Typed(long22 + "XYZ", Keys::Enter), "twenty-two charactersZ",
         "twenty-two charactersZ"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.what);
        Comment = c.before;
        ShowComment();
        Push(c.keys);
        EditComment();
        EXPECT_FALSE(Starved);
        EXPECT_EQ(Comment, c.after);
        EXPECT_EQ(ScreenText(CommentCol, CommentRow, CommentWidth), c.field);
    }
}

// The order comes from the table and not from the order of prohibiting: X is set before W, yet the
// text is "~WX". The tilde stands there even when nothing is prohibited.
TEST_F(Params, ProhibitedLettersAreListedInTableOrder) {
    EXPECT_EQ(ProhibitedLettersText(), "~");
    PieceTable[8].blocked = 1;  // X first
    PieceTable[7].blocked = 1;  // then W
    EXPECT_EQ(ProhibitedLettersText(), "~WX");
    PieceTable[0].blocked = 1;
    PieceTable[11].blocked = 1;
    EXPECT_EQ(ProhibitedLettersText(), "~PWXN");
}

// ---- Through the whole program ------------------------------------------------------

TEST(ParamCommands, AltFTakesTheUpperCaseNameWithoutItsExtension) {
    Session s;
    s.Press(Keys::Alt('f')).Type("test.pdt").Press(Keys::Enter);
    EXPECT_EQ(s.Text(FileNameCol, FileNameRow, FileNameWidth), "TEST    ");
    EXPECT_EQ(s.Attr(FileNameCol, FileNameRow), 0x6E);
}

TEST(ParamCommands, AltFShowsTheEditCursorWhileEditing) {
    Session s;
    s.Press(Keys::Alt('f')).Type("ab");
    EXPECT_EQ(s.CursorShape(), 0x0208);
    EXPECT_EQ(s.CursorCol(), FileNameCol + 2);
    EXPECT_EQ(s.CursorRow(), FileNameRow);
    // The name was empty before the edit, so Esc must drop "ab" and bring back a blank field as
    // well as the other cursor shape.
    s.Press(Keys::Esc);
    EXPECT_EQ(s.CursorShape(), 0x2020);
    EXPECT_EQ(s.Text(FileNameCol, FileNameRow, FileNameWidth), "        ");
}

TEST(ParamCommands, AltCEditsTheCommentAndEscRestoresIt) {
    Session s;
    s.Press(Keys::Alt('c')).Type("First").Press(Keys::Enter);
    EXPECT_EQ(s.Text(CommentCol, CommentRow, CommentWidth), PadTo("First", CommentWidth));
    // Unlike in the Num list, Esc here discards the edit, so the comment entered first must be
    // shown again in full.
    s.Press(Keys::Alt('c')).Type("XY").Press(Keys::Esc);
    EXPECT_EQ(s.Text(CommentCol, CommentRow, CommentWidth), PadTo("First", CommentWidth));
}

TEST(ParamCommands, AltNShowsTheListBelowNumAndEscKeepsTheHighlightedValue) {
    Session s;
    s.Press(Keys::Alt('n'));
    // A single-line box at column 28, row 5, two columns wide and twelve rows tall.
    EXPECT_EQ(s.Char(28, 5), 0xDA);
    EXPECT_EQ(s.Char(31, 18), 0xD9);
    EXPECT_EQ(s.Text(29, 6, 2), " 1");
    EXPECT_EQ(s.Text(29, 17, 2), "12");
    EXPECT_EQ(s.Attr(29, 17), 0x1A);  // the current limit, 12, is highlighted
    // Value n stands in row 5 + n, so 12 is in row 17, and five Ups move the highlight to 7 in row
    // 12.
    s.Send({Keys::Up, Keys::Up, Keys::Up, Keys::Up, Keys::Up});
    EXPECT_EQ(s.Attr(29, 12), 0x1A);
    s.Press(Keys::Esc);
    EXPECT_EQ(s.Text(SquaresCol + 6, SquaresRow, 2), " 7");
    EXPECT_NE(s.Char(28, 5), 0xDA);  // the screen under the list is back
}

}  // namespace
