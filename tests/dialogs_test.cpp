// The line editor and the pick list, driven in-process by scripted keys.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "screen/platform/headless.h"
#include "screen/toolkit.h"
#include "tests/harness.h"
#include "tests/support.h"

namespace {

// The screen as it was when the dialog waited for a key after the scripted ones.
ScreenCell Snapshot[ScreenRows * ScreenCols];
// Set once a dialog has used up its scripted keys. A test that expects its script to end the
// dialog checks that this is still false; one that looks at an open dialog checks that it is true.
bool SnapshotTaken = false;

// Records the screen and ends the dialog with Esc.
void SnapshotAndEscape() {
    // A later call must not overwrite the first picture, which shows the dialog as the scripted
    // keys left it.
    if (!SnapshotTaken) std::memcpy(Snapshot, ScreenMem, sizeof Snapshot);
    SnapshotTaken = true;
    HeadlessPushKey(Keys::Esc);
}

// Queues the keys in order. This has to come before the dialog is called, because the dialog
// returns only when a key or click has ended it.
void Push(const std::vector<BiosKey>& keys) {
    for (const BiosKey& k : keys) HeadlessPushKey(k);
}

std::vector<BiosKey> Typed(const std::string& text) {
    std::vector<BiosKey> keys;
    for (char c : text) keys.push_back(Keys::Ch(c));
    return keys;
}

std::vector<BiosKey> Join(std::vector<BiosKey> a, const std::vector<BiosKey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Columns and rows count from 1, as the dialogs count them, while the array counts from 0: with 80
// columns, column 21 of row 4 is cell 3 x 80 + 20 = 260. The screen is a parameter so that the
// same check works on the live screen and on the snapshot.
std::string Text(const ScreenCell* screen, int col, int row, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(screen[(row - 1) * ScreenCols + col - 1 + i].ch);
    return s;
}

uint8_t AttrOf(const ScreenCell* screen, int col, int row) { return screen[(row - 1) * ScreenCols + col - 1].attr; }

// Each test starts from a reset toolkit and no snapshot. The starve handler ends a dialog that
// runs out of keys, so that a script without an ending key still comes back to the test.
class Dialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetToolkit();
        SnapshotTaken = false;
        HeadlessSetStarveHandler(SnapshotAndEscape);
    }
    void TearDown() override {
        InsertMode = true;  // the start-up value, for the session tests forked later
        HeadlessSetStarveHandler(nullptr);
        // A key left over means that the dialog ended before its script did, even if the result
        // happened to be right.
        EXPECT_TRUE(HeadlessQueueEmpty());
    }
};

// The terminators given to the line editor. Esc is not among them and yet ends an edit, as the Esc
// case and the snapshot's Esc show.
std::bitset<256> EnterKey() {
    std::bitset<256> t;
    t.set(Key::Enter);
    return t;
}

// ---- Line editor ---------------------------------------------------------------------

struct EditCase {
    const char* what;
    std::string initial;  // the field's text before the edit
    // The width of the field in cells; the text is padded with spaces to fill it.
    int length;
    bool insert;
    bool upperCase;
    std::vector<BiosKey> keys;  // ending with the key that ends the edit
    // Compared at full width, trailing spaces included, whereas EditResult is compared without
    // them.
    std::string field;          // the field's cells afterwards
    uint8_t lastKey;
};

// Every case runs the editor on the same cells of the screen and checks three results: the cells
// themselves, the trimmed text in EditResult and the key that ended the edit. The '#' or 'Z' typed
// after the moves marks the cell where the cursor stood.
TEST_F(Dialogs, LineEditorCases) {
    const BiosKey enter = Keys::Enter, esc = Keys::Esc, bs = Keys::Backspace, del = Keys::Del;
    const BiosKey left = Keys::Left, right = Keys::Right, home = Keys::Home, end = Keys::End;
    const EditCase cases[] = {
        {"End goes to the last cell, not to the end of the text", "ABC", 8, false, false,
         {end, Keys::Ch('Z'), enter}, "ABC    Z", 13},
        {"a 9th character overwrites the 8th", "", 8, true, false, Join(Typed("ABCDEFGHI"), {enter}), "ABCDEFGI",
         13},
        {"Backspace on cell 4 deletes C and leaves the cursor on cell 3", "ABCD", 8, true, false,
         {right, right, right, bs, Keys::Ch('#'), enter}, "AB#D    ", 13},
        {"Backspace on the last cell of a full field deletes it and stays", "ABCDEFGH", 8, false, false,
         {end, bs, Keys::Ch('#'), enter}, "ABCDEFG#", 13},
        {"Backspace on the last cell holding a space moves left first", "ABCDEFG", 8, false, false,
         {end, bs, Keys::Ch('#'), enter}, "ABCDEF# ", 13},
        {"Backspace on cell 1 does nothing", "ABC", 8, false, false, {bs, Keys::Ch('#'), enter}, "#BC     ", 13},
        {"insert pushes the last character out of a full field", "ABCDEFGH", 8, true, false,
         {Keys::Ch('Z'), enter}, "ZABCDEFG", 13},
        {"overwrite replaces", "ABCDEFGH", 8, false, false, {Keys::Ch('Z'), enter}, "ZBCDEFGH", 13},
        {"Ins switches to overwrite", "ABCDEFGH", 8, true, false, {Keys::Ins, Keys::Ch('Z'), enter}, "ZBCDEFGH", 13},
        {"Del pulls the rest left", "ABCD", 6, false, false, {right, del, enter}, "ACD   ", 13},
        {"Left stops on cell 1", "ABC", 4, false, false, {left, left, Keys::Ch('Z'), enter}, "ZBC ", 13},
        {"Right stops on the last cell", "ABC", 4, false, false,
         {right, right, right, right, right, Keys::Ch('Z'), enter}, "ABCZ", 13},
        {"Home goes to cell 1", "ABC", 4, false, false, {end, home, Keys::Ch('Z'), enter}, "ZBC ", 13},
        {"Esc keeps the typed text", "", 8, true, false, Join(Typed("ab"), {esc}), "ab      ", 27},
        {"the upper-case flag makes capitals", "", 8, true, true, Join(Typed("test.pdt"), {enter}), "TEST.PDT", 13},
        {"keys outside the terminators are ignored", "AB", 4, false, false, {Keys::F(2), Keys::Up, enter}, "AB  ",
         13},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set for each case because the mode is global and the Ins key changes it, so one case
        // would otherwise decide the mode of the next.
        InsertMode = c.insert;
        const int col = 10, row = 5;
        // The editor is not passed any text; it starts from what stands on the screen. Padding to
        // the full length also wipes what the case before left in these cells.
        WriteAttrAt(col, row, PadTo(c.initial, c.length), AttrNormal);
        Push(c.keys);
        EditLine(col, row, c.length, EnterKey(), c.upperCase, AttrEdit);
        // The script's own last key must end the edit; a snapshot would mean that the editor was
        // still waiting.
        EXPECT_FALSE(SnapshotTaken);
        EXPECT_EQ(Text(ScreenMem, col, row, c.length), c.field);
        // EditResult drops trailing spaces but keeps inner ones: the field "ABC    Z" stays whole,
        // while "AB#D    " becomes "AB#D".
        std::string trimmed = c.field;
        while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
        EXPECT_EQ(EditResult, trimmed);
        EXPECT_EQ(LastKey, c.lastKey);
    }
}

TEST_F(Dialogs, LineEditorColoursTheFieldOnlyWhileEditing) {
    WriteAttrAt(5, 3, "ABCD", AttrNormal);
    const uint16_t shape = 0x2020;
    // A shape set beforehand, so that the check after the edit can tell that the editor puts back
    // the one it found.
    SetCursorShape(shape);
    EditLine(5, 3, 4, EnterKey(), false, AttrEdit);  // ends by the snapshot's Esc
    ASSERT_TRUE(SnapshotTaken);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(AttrOf(Snapshot, 5 + i, 3), AttrTable[AttrEdit]);
    // The field covers columns 5 to 8, so column 9 is the first cell past it and must not take the
    // edit colour.
    EXPECT_EQ(AttrOf(Snapshot, 9, 3), 0x6E);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(AttrOf(ScreenMem, 5 + i, 3), AttrTable[AttrNormal]);
    EXPECT_EQ(GetCursorShape(), shape);
    EXPECT_EQ(LastKey, Key::Esc);
}

TEST_F(Dialogs, LineEditorCountsFromTheCurrentWindow) {
    // The window starts at column 11, row 6, so cell (2, 3) of it is column 11 + 2 - 1 = 12, row 6
    // + 3 - 1 = 8 of the screen. CurrentWindow counts from 0, hence 10, 5 and 39 below. Those
    // checks show that the edit leaves the window as it was set.
    SetWindow(11, 6, 40, 10);
    Push(Join(Typed("XY"), {Keys::Enter}));
    EditLine(2, 3, 5, EnterKey(), false, AttrEdit);
    EXPECT_EQ(Text(ScreenMem, 12, 8, 5), "XY   ");
    EXPECT_EQ(CurrentWindow.left, 10);
    EXPECT_EQ(CurrentWindow.top, 5);
    EXPECT_EQ(CurrentWindow.right, 39);
}

TEST_F(Dialogs, LineEditorIgnoresTheKeyAfterHelp) {
    // Static, so that the lambda can count without a capture. The assignment below resets it if
    // the test is repeated in one process.
    static int helpShown = 0;
    helpShown = 0;
    HotKeys.set(Key::F1);
    HelpHook = [] { ++helpShown; };
    InsertMode = false;
    WriteAt(1, 1, "AB  ");
    // F1 runs the help hook and leaves the field alone. The Z after it is typed as usual: in
    // overwrite mode it replaces the A on cell 1, which gives "ZB".
    Push({Keys::F(1), Keys::Ch('Z'), Keys::Enter});
    EditLine(1, 1, 4, EnterKey(), false, AttrEdit);
    EXPECT_EQ(helpShown, 1);
    EXPECT_EQ(EditResult, "ZB");
}

// ---- Pick list -----------------------------------------------------------------------

// Items of the given width one after the other, optionally each after a length byte.
std::vector<uint8_t> Items(int count, int width, bool lengthBytes) {
    // Names count from 1, like the results of the pick list. With width 6 and length bytes, item 2
    // begins at byte 7 with its length and its characters start at byte 8.
    std::vector<uint8_t> bytes;
    for (int i = 1; i <= count; ++i) {
        std::string name = PadTo("IT" + std::to_string(i), width);
        if (lengthBytes) bytes.push_back(static_cast<uint8_t>(width));
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    return bytes;
}

// The spec holds a pointer into the vector, so the vector must outlive the PickList call and must
// not be resized meanwhile. It is not const because the list can write edited text back into it.
PickListSpec Spec(std::vector<uint8_t>& items, int count, int height, uint8_t flags, uint8_t initial) {
    return PickListSpec{flags, initial, static_cast<uint8_t>(count),
                        FrameSpec{1, 20, 3, 6, static_cast<uint8_t>(height), AttrBox, ""}, AttrEdit, AttrEdit,
                        items.data()};
}

constexpr int BorderCol = 27;  // 20 + 6 + 1: the right border
// The plain border character, expected wherever there is nothing to scroll to; 0x18 and 0x19 are
// the up and down arrows that replace it.
constexpr uint8_t Vertical = 0xB3;

struct PickCase {
    const char* what;
    int count, height;
    // The item highlighted at the start, counted from 1; 0 stands for the last one.
    uint8_t flags, initial;
    std::vector<BiosKey> keys;  // before the snapshot; then Esc ends the list
    // May be left empty, and then the texts are not compared, only the highlight, the marks and
    // the result.
    std::vector<std::string> rows;  // the interior rows seen at the snapshot
    int highlighted;                // the interior row highlighted then
    uint8_t upMark, downMark;       // the right border on the first and the last row
    int result;
};

TEST_F(Dialogs, PickListCases) {
    const BiosKey up = Keys::Up, down = Keys::Down;
    // An initial item beyond the box's height starts on the last row: item 6 of 10 in 4 rows shows
    // 3 to 6. Paging keeps the box full: from item 8, with 5 to 8 shown, PgDn goes to 7 to 10
    // rather than 9 to 12, and a second PgDn changes nothing. PgUp from item 6 first goes to item
    // 3 on the top row, then stops at 1 to 4.
    const PickCase cases[] = {
        {"5 items in 4 rows: a down arrow on the 4th", 5, 4, 0, 1, {}, {"IT1", "IT2", "IT3", "IT4"}, 1, Vertical,
         0x19, 1},
        {"Down on the 4th row scrolls to 2-5 with an up arrow", 5, 4, 0, 1, {down, down, down, down},
         {"IT2", "IT3", "IT4", "IT5"}, 4, 0x18, Vertical, 5},
        {"Up on the first row scrolls back", 5, 4, 0, 5, {up, up, up, up}, {"IT1", "IT2", "IT3", "IT4"}, 1,
         Vertical, 0x19, 1},
        {"a middle position shows both arrows", 10, 4, 0, 6, {}, {"IT3", "IT4", "IT5", "IT6"}, 4, 0x18, 0x19, 6},
        {"a short list is drawn short, without arrows", 3, 16, 0, 1, {down}, {"IT1", "IT2", "IT3"}, 2, Vertical,
         Vertical, 2},
        {"initial 12 of 12 starts on the last row", 12, 12, 0, 12, {}, {}, 12, Vertical, Vertical, 12},
        {"initial 0 means the last item", 12, 12, 0, 0, {}, {}, 12, Vertical, Vertical, 12},
        {"Down on the last item stays", 3, 4, 0, 3, {down}, {"IT1", "IT2", "IT3"}, 3, Vertical, Vertical, 3},
        {"PgDn goes to the last row first", 10, 4, 0, 1, {Keys::PgDn}, {"IT1", "IT2", "IT3", "IT4"}, 4, Vertical,
         0x19, 4},
        {"PgDn on the last row turns a page", 10, 4, 0, 1, {Keys::PgDn, Keys::PgDn}, {"IT5", "IT6", "IT7", "IT8"}, 4,
         0x18, 0x19, 8},
        {"PgDn stops at the last page", 10, 4, 0, 8, {Keys::PgDn, Keys::PgDn}, {"IT7", "IT8", "IT9", "IT10"}, 4,
         0x18, Vertical, 10},
        {"PgUp goes to the first row first", 10, 4, 0, 10, {Keys::PgUp}, {"IT7", "IT8", "IT9", "IT10"}, 1, 0x18,
         Vertical, 7},
        {"PgUp on the first row turns a page back", 10, 4, 0, 10, {Keys::PgUp, Keys::PgUp},
         {"IT3", "IT4", "IT5", "IT6"}, 1, 0x18, 0x19, 3},
        {"PgUp stops at the first page", 10, 4, 0, 6, {Keys::PgUp, Keys::PgUp}, {"IT1", "IT2", "IT3", "IT4"}, 1,
         Vertical, 0x19, 1},
        {"Home goes to the first item", 10, 4, 0, 9, {Keys::Home}, {"IT1", "IT2", "IT3", "IT4"}, 1, Vertical, 0x19,
         1},
        {"End goes to the last item", 10, 4, 0, 2, {Keys::End}, {"IT7", "IT8", "IT9", "IT10"}, 4, 0x18, Vertical,
         10},
        {"End in a short list goes to its last row", 3, 8, 0, 1, {Keys::End}, {"IT1", "IT2", "IT3"}, 3, Vertical,
         Vertical, 3},
        {"items with length bytes show their characters only", 4, 4, PickLengthBytes, 2, {},
         {"IT1", "IT2", "IT3", "IT4"}, 2, Vertical, Vertical, 2},
        {"ordinary keys and the key after help do nothing", 4, 4, 0, 2, {Keys::Ch('x'), Keys::Ext(127)},
         {"IT1", "IT2", "IT3", "IT4"}, 2, Vertical, Vertical, 2},
    };
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.what);
        // These lists run without PickSaveScreen, so the box of the case before is still on the
        // screen and has to be cleared.
        for (ScreenCell& cell : ScreenMem) cell = {' ', 0x6E};
        SetWindow(1, 1, ScreenCols, ScreenRows);
        SnapshotTaken = false;
        std::vector<uint8_t> items = Items(c.count, 6, (c.flags & PickLengthBytes) != 0);
        const PickListSpec spec = Spec(items, c.count, c.height, c.flags, c.initial);
        Push(c.keys);
        const int result = PickList(spec);
        // No script here holds an ending key, so the list must have reached the snapshot; without
        // it the checks below would read an old picture.
        ASSERT_TRUE(SnapshotTaken);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(LastKey, Key::Esc);
        EXPECT_EQ(EditResult, "IT" + std::to_string(c.result));
        // The box shrinks to a short list: 3 items in a height of 16 show 3 rows, while 5 items in
        // a height of 4 show 4.
        const int visible = std::min(c.count, c.height);
        // The bottom border stands right below the rows shown.
        EXPECT_EQ(Snapshot[(3 + visible) * ScreenCols + 19].ch, 0xC0);
        for (size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(Text(Snapshot, 21, 4 + static_cast<int>(r), 6), PadTo(c.rows[r], 6)) << "row " << r + 1;
        // Checks every row shown, so a highlight left behind on a row after a move fails as well
        // as a missing one.
        for (int r = 1; r <= visible; ++r)
            EXPECT_EQ(AttrOf(Snapshot, 21, 3 + r), r == c.highlighted ? AttrTable[AttrEdit] : AttrTable[AttrBox])
                << "row " << r;
        // The first interior row is screen row 4, index 3, and the last is row 3 + visible. With a
        // single visible row both marks would share one cell.
        EXPECT_EQ(Snapshot[3 * ScreenCols + BorderCol - 1].ch, c.upMark);
        EXPECT_EQ(Snapshot[(3 + visible - 1) * ScreenCols + BorderCol - 1].ch, c.downMark);
    }
}

struct EndCase {
    const char* what;
    std::vector<BiosKey> keys;
    int result;
    uint8_t lastKey;
};

TEST_F(Dialogs, PickListEndsOnEnterEscAndDelWithTheHighlightedItem) {
    // All three start on item 2, so each result differs from the initial item: one Down gives 3,
    // two give 4, and one Up gives 1.
    const EndCase cases[] = {
        {"Enter", {Keys::Down, Keys::Enter}, 3, Key::Enter},
        {"Esc returns the highlighted item, not the initial one", {Keys::Down, Keys::Down, Keys::Esc}, 4, Key::Esc},
        {"Del", {Keys::Up, Keys::Del}, 1, Key::Del},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> items = Items(6, 6, false);
        Push(c.keys);
        EXPECT_EQ(PickList(Spec(items, 6, 6, 0, 2)), c.result);
        EXPECT_FALSE(SnapshotTaken);
        EXPECT_EQ(LastKey, c.lastKey);
        EXPECT_EQ(EditResult, "IT" + std::to_string(c.result));
    }
}

TEST_F(Dialogs, PickListWithFlag4LeavesTheScreenAsItWas) {
    std::vector<uint8_t> items = Items(6, 6, false);
    // This text starts on the box's top left corner, so the box covers part of it and a restore
    // that missed the area would show.
    WriteAt(20, 3, "under the box");
    std::vector<ScreenCell> before(ScreenMem, ScreenMem + ScreenRows * ScreenCols);
    // Compared again after the call: the list must take back any window it opened, or the depth
    // would grow with each use.
    const int depth = WindowDepth();
    SetCursorShape(0x0607);
    Push({Keys::Down, Keys::Enter});
    EXPECT_EQ(PickList(Spec(items, 6, 6, PickSaveScreen, 1)), 2);
    EXPECT_EQ(WindowDepth(), depth);
    EXPECT_EQ(std::memcmp(before.data(), ScreenMem, sizeof ScreenMem), 0);
    EXPECT_EQ(GetCursorShape(), 0x0607);
}

TEST_F(Dialogs, PickListWithoutFlag4LeavesTheBoxAndRestoresTheCursor) {
    std::vector<uint8_t> items = Items(6, 6, false);
    SetCursorShape(0x0607);
    Push({Keys::Enter});
    EXPECT_EQ(PickList(Spec(items, 6, 6, 0, 1)), 1);
    // The first item is still on the screen after the list has ended, inside the box that was not
    // removed.
    EXPECT_EQ(Text(ScreenMem, 21, 4, 6), "IT1   ");
    EXPECT_EQ(GetCursorShape(), 0x0607);
}

struct InPlaceCase {
    const char* what;
    uint8_t flags;
    uint8_t initial;
    std::vector<BiosKey> keys;
    int result;
    // Its six characters with padding, without the length byte if there is one.
    std::string item2;  // the second item in the array afterwards
    uint8_t lastKey;
    std::string editResult;
};

TEST_F(Dialogs, PickListEditsInPlace) {
    // In the first case Down highlights item 2, Enter opens it, "ab" goes in before IT2 as
    // capitals, and the second Enter ends both the edit and the list. With flag 16 the first row
    // means the first one shown, not the first item: initial 5 in 4 rows shows 2 to 5, PgUp goes
    // to the top row, and Enter there edits item 2.
    const InPlaceCase cases[] = {
        {"flag 2: Enter edits, the array takes the text", PickEditOnEnter, 1,
         Join({Keys::Down, Keys::Enter}, Join(Typed("ab"), {Keys::Enter})), 2, "ABIT2 ", Key::Enter, "ABIT2"},
        {"flag 1 keeps the case", PickEditOnEnter | PickKeepCase, 1,
         Join({Keys::Down, Keys::Enter}, Join(Typed("ab"), {Keys::Enter})), 2, "abIT2 ", Key::Enter, "abIT2"},
        {"Esc ends the edit and the dialog, keeping the text", PickEditOnEnter, 1,
         Join({Keys::Down, Keys::Enter}, Join(Typed("Q"), {Keys::Esc})), 2, "QIT2  ", Key::Esc, "QIT2"},
        {"flag 16: Enter on the first row edits", PickEditFirstRow, 5,
         Join({Keys::PgUp, Keys::Enter}, Join(Typed("Z"), {Keys::Enter})), 2, "ZIT2  ", Key::Enter, "ZIT2"},
        {"flag 16: Enter on another row accepts", PickEditFirstRow, 1, {Keys::Down, Keys::Enter}, 2, "IT2   ",
         Key::Enter, "IT2"},
        {"with length bytes the characters change", PickEditOnEnter | PickLengthBytes, 1,
         Join({Keys::Down, Keys::Enter}, Join(Typed("x"), {Keys::Enter})), 2, "XIT2  ", Key::Enter, "XIT2"},
    };
    for (const InPlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        InsertMode = true;
        const bool lengthBytes = (c.flags & PickLengthBytes) != 0;
        std::vector<uint8_t> items = Items(8, 6, lengthBytes);
        Push(c.keys);
        const int result = PickList(Spec(items, 8, 4, c.flags, c.initial));
        EXPECT_FALSE(SnapshotTaken);
        const size_t stride = lengthBytes ? 7 : 6;
        // Where the characters of item 2 start: 7 + 1 = 8 with length bytes, 6 without.
        const size_t at = stride + (lengthBytes ? 1 : 0);
        EXPECT_EQ(std::string(items.begin() + static_cast<long>(at), items.begin() + static_cast<long>(at + 6)),
                  c.item2);
        if (lengthBytes) {
            // The length byte keeps the item's full width of 6, although the edited text "XIT2" is
            // shorter.
            EXPECT_EQ(items[stride], 6);
        }
        EXPECT_EQ(LastKey, c.lastKey);
        EXPECT_EQ(EditResult, c.editResult);
        EXPECT_EQ(result, c.result);
    }
}

// ---- Pick list by the mouse ------------------------------------------------------------

struct MousePickCase {
    const char* what;
    int count, height;
    uint8_t initial;
    // Keys and mouse events mixed, taken in the order given.
    std::vector<Step> steps;
    bool open;  // the steps leave the list open, and the Esc after them ends it
    int result;
    uint8_t lastKey;
    std::vector<std::string> rows;  // the interior rows at the end, when given
};

// The list of Spec: a box from column 20, row 3; items in columns 21-26 from row 4;
// the scroll marks on column 27.
TEST_F(Dialogs, PickListByTheMouse) {
    // Both wheel steps point inside the box; the WheelUp at column 70, row 20 in the cases shows
    // that the position does not matter.
    const Step up = Step::WheelUp(22, 5), down = Step::WheelDown(22, 5);
    // Item rows start at screen row 4, so a click on row 6 of an unscrolled list is item 3. After
    // five wheel steps from item 1 the list shows 3 to 6, and a click on row 4 is item 3 again. A
    // scroll mark counts from the edge of the box, not from the highlight: with item 1 highlighted
    // and 1 to 4 shown, the down mark goes to item 5.
    const MousePickCase cases[] = {
        {"a click highlights, a second click on it is Enter", 6, 6, 1, {Step::Click(22, 6), Step::Click(26, 6)}, false, 3,
         Key::Enter, {}},
        {"one click on the highlighted item only highlights it", 6, 6, 2, {Step::Click(21, 5)}, true, 2, Key::Esc, {}},
        {"two clicks on the highlighted item are Enter", 6, 6, 2, {Step::Click(21, 5), Step::Click(21, 5)}, false, 2,
         Key::Enter, {}},
        {"a click on another item between two clicks", 6, 6, 1,
         {Step::Click(22, 6), Step::Click(22, 7), Step::Click(22, 6)}, true, 3, Key::Esc, {}},
        {"a click outside the box is Esc", 6, 6, 2, {Keys::Down, Step::Click(60, 20)}, false, 3, Key::Esc, {}},
        {"a click on the frame does nothing", 6, 6, 2,
         {Step::Click(20, 5), Step::Click(27, 5), Step::Click(23, 3), Step::Click(23, 10)}, true, 2, Key::Esc, {}},
        {"drags do nothing", 6, 6, 2, {Step::Drag(22, 8), Step::Drag(60, 20)}, true, 2, Key::Esc, {}},
        {"the wheel moves the highlight and scrolls", 10, 4, 1, {down, down, down, down, down}, true, 6, Key::Esc,
         {"IT3", "IT4", "IT5", "IT6"}},
        {"the wheel anywhere moves it back", 10, 4, 6, {Step::WheelUp(70, 20), up, up, up, up, up}, true, 1, Key::Esc,
         {"IT1", "IT2", "IT3", "IT4"}},
        {"a click after scrolling picks the item shown there", 10, 4, 1,
         {down, down, down, down, down, Step::Click(22, 4), Step::Click(22, 4)}, false, 3, Key::Enter,
         {"IT3", "IT4", "IT5", "IT6"}},
        {"a click on the down mark scrolls on from the last row", 10, 4, 1, {Step::Click(27, 7)}, true, 5, Key::Esc,
         {"IT2", "IT3", "IT4", "IT5"}},
        {"a click on the up mark scrolls back from the first row", 10, 4, 10, {Step::Click(27, 4)}, true, 6, Key::Esc,
         {"IT6", "IT7", "IT8", "IT9"}},
        {"no up mark at the top, no down mark at the bottom", 10, 4, 1,
         {Step::Click(27, 4), Keys::End, Step::Click(27, 7)}, true, 10, Key::Esc, {"IT7", "IT8", "IT9", "IT10"}},
        {"keys after a click go on from where it went", 6, 6, 1, {Step::Click(22, 7), Keys::Down, Keys::Enter}, false, 5,
         Key::Enter, {}},
    };
    for (const MousePickCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (ScreenCell& cell : ScreenMem) cell = {' ', 0x6E};
        SetWindow(1, 1, ScreenCols, ScreenRows);
        SnapshotTaken = false;
        std::vector<uint8_t> items = Items(c.count, 6, false);
        for (const Step& step : c.steps) {
            if (step.kind == Step::Kind::Mouse) HeadlessPushMouse(step.mouse);
            else HeadlessPushKey(step.key);
        }
        EXPECT_EQ(PickList(Spec(items, c.count, c.height, 0, c.initial)), c.result);
        EXPECT_EQ(LastKey, c.lastKey);
        // Tells the two kinds of case apart: a click that should end the list must do so before
        // the queue runs dry, and one that should not must leave it waiting for the snapshot's
        // Esc.
        EXPECT_EQ(SnapshotTaken, c.open);
        EXPECT_EQ(EditResult, "IT" + std::to_string(c.result));
        // Reads the live screen, not the snapshot, because a list ended by a click takes no
        // snapshot; the box stays on the screen after either ending.
        for (size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(Text(ScreenMem, 21, 4 + static_cast<int>(r), 6), PadTo(c.rows[r], 6)) << "row " << r + 1;
    }
}

}  // namespace
