// The help screens: the page chosen for each help context, and the screen and key
// state after help closes, both in-process (over a dialog) and in the running program.
// Their text helpers and the credits store: credits_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "screen/clock.h"
#include "screen/platform/headless.h"
#include "model/examples.h"
#include "screen/toolkit.h"
#include "shell/help.h"
#include "shell/mainscreen.h"
#include "shell/makesearch.h"
#include "solver/engine.h"
#include "solver/store.h"
#include "print/settings.h"
#include "tests/harness.h"

namespace {

// The help box and its interior in screen coordinates.
constexpr int BoxLeft = 4, BoxTop = 4, BoxRight = 77, BoxBottom = 22;
constexpr int InnerLeft = 5, InnerWidth = 72, InnerRows = 17;
constexpr uint8_t HelpAttr = 0x71;
constexpr int CreditWidth = 71;

const std::string VersionLine = "QUADRELLO" + std::string(54, ' ') + "92-10-01 ";

// ---- The help screen in-process -------------------------------------------------

// The screen and cursor shape as they were while help waited for its key.
struct Snapshot {
    ScreenCell cells[ScreenRows * ScreenCols];
    uint16_t cursorShape;
    int cursorCol, cursorRow;

    uint8_t Char(int col, int row) const { return cells[(row - 1) * ScreenCols + col - 1].ch; }
    uint8_t Attr(int col, int row) const { return cells[(row - 1) * ScreenCols + col - 1].attr; }
    std::string Text(int col, int row, int count) const {
        std::string s;
        for (int i = 0; i < count; ++i) s += static_cast<char>(Char(col + i, row));
        return s;
    }
    // Interior row r of the help window, all 72 cells.
    std::string Inner(int r) const { return Text(InnerLeft, BoxTop + r, InnerWidth); }
};

// What the keyboard does each time the program waits for a key and none is there:
// run some ticks, or take a snapshot and press a key.
struct StarveStep {
    uint32_t ticks;  // 0: snapshot and key
    BiosKey key;
};

std::deque<StarveStep> StarveScript;
std::vector<Snapshot> Snapshots;

void OnStarve() {
    if (StarveScript.empty()) {
        ADD_FAILURE() << "the program waited for a key nobody planned";
        HeadlessPushKey(Keys::Esc);
        return;
    }
    const StarveStep step = StarveScript.front();
    StarveScript.pop_front();
    if (step.ticks > 0) {
        HeadlessPushTicks(step.ticks);
        return;
    }
    Snapshot s;
    std::memcpy(s.cells, ScreenMem, sizeof ScreenMem);
    s.cursorShape = HeadlessInfo().cursorShape;
    s.cursorCol = HeadlessInfo().cursorCol;
    s.cursorRow = HeadlessInfo().cursorRow;
    Snapshots.push_back(s);
    HeadlessPushKey(step.key);
}

// Everything the help screen must leave as it found it.
struct OutputState {
    ScreenCell cells[ScreenRows * ScreenCols];
    WindowRect window;
    int cursorX, cursorY;
    int hardwareCol, hardwareRow;
    uint16_t cursorShape;
    uint8_t textAttr;
    const uint8_t* frame;
    int depth;

    static OutputState Now() {
        OutputState s;
        std::memcpy(s.cells, ScreenMem, sizeof ScreenMem);
        s.window = CurrentWindow;
        s.cursorX = WhereX();
        s.cursorY = WhereY();
        s.hardwareCol = HeadlessInfo().cursorCol;
        s.hardwareRow = HeadlessInfo().cursorRow;
        s.cursorShape = HeadlessInfo().cursorShape;
        s.textAttr = TextAttr;
        s.frame = CurrentFrame;
        s.depth = WindowDepth();
        return s;
    }
};

void ExpectSameState(const OutputState& a, const OutputState& b) {
    EXPECT_EQ(std::memcmp(a.cells, b.cells, sizeof a.cells), 0) << "screen cells differ";
    EXPECT_EQ(a.window.left, b.window.left);
    EXPECT_EQ(a.window.top, b.window.top);
    EXPECT_EQ(a.window.right, b.window.right);
    EXPECT_EQ(a.window.bottom, b.window.bottom);
    EXPECT_EQ(a.cursorX, b.cursorX);
    EXPECT_EQ(a.cursorY, b.cursorY);
    EXPECT_EQ(a.hardwareCol, b.hardwareCol);
    EXPECT_EQ(a.hardwareRow, b.hardwareRow);
    EXPECT_EQ(a.cursorShape, b.cursorShape);
    EXPECT_EQ(a.textAttr, b.textAttr);
    EXPECT_EQ(a.frame, b.frame);
    EXPECT_EQ(a.depth, b.depth);
}

// The colours start-up puts into attribute entries 1-5.
constexpr uint8_t StartColours[6] = {0, 0x1A, 0x20, 0x6E, 0x71, 0x6F};
constexpr uint16_t SomeCursorShape = 0x0607;

class HelpScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        InitVideo();
        for (int i = 1; i <= 5; ++i) AttrTable[i] = StartColours[i];
        // A screen where every cell differs from its neighbours.
        for (int k = 0; k < ScreenRows * ScreenCols; ++k)
            ScreenMem[k] = {static_cast<uint8_t>('A' + k % 26), static_cast<uint8_t>(0x10 + k % 7)};
        SetWindow(1, 1, ScreenCols, ScreenRows);
        TextAttr = AttrTable[AttrNormal];
        SetCursorShape(SomeCursorShape);
        KeyQueue = {};
        HotKeys.reset();
        HotKeys.set(Key::F1);
        HotKeys.set(Key::AltH);
        HelpHook = ShowHelp;
        HelpContext = 1;
        SolutionCount = 0;
        PrepareCredits();
        StarveScript.clear();
        Snapshots.clear();
        HeadlessSetStarveHandler(OnStarve);
    }
    void TearDown() override {
        HeadlessSetStarveHandler(nullptr);
        HelpHook = nullptr;
        HotKeys.reset();
        HelpContext = 0;
        SolutionCount = 0;
        KeyQueue = {};
        PrepareCredits();
        EXPECT_TRUE(HeadlessQueueEmpty());
        EXPECT_TRUE(StarveScript.empty());
    }

    // Presses the help key, closes help with the other key and returns what GetKey
    // gave back; the screen as help showed it is the last snapshot.
    static uint8_t OpenAndClose(BiosKey open, BiosKey close) {
        StarveScript.push_back({0, close});
        HeadlessPushKey(open);
        return GetKey();
    }
    // The help screen of a context, as shown.
    static Snapshot Page(uint16_t context) {
        HelpContext = context;
        const size_t before = Snapshots.size();
        OpenAndClose(Keys::F(1), Keys::Esc);
        KeyQueue = {};  // the search page's space
        EXPECT_EQ(Snapshots.size(), before + 1);
        return Snapshots.back();
    }
};

// A context, and the interior rows holding text with the start of one of them.
struct PageCase {
    uint16_t context;
    std::vector<int> rows;  // interior rows that are not blank; row 1 is the version line
    int sampleRow;
    const char* sample;     // the start of that row
};

TEST_F(HelpScreen, EachContextShowsItsPageAndNothingElse) {
    const PageCase cases[] = {
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 16, "AltX - Exit"},
        {2, {1, 4, 6, 8, 10, 11, 12, 13, 14}, 6, "    You can break this process pressing CTRL/C"},
        {3, {1, 3, 4}, 3, " You needn't fill the entire shape with pieces."},
        {4, {1, 3, 5, 7}, 5, "from the current directory.  The file should be created using PRINT/BIN "},
        {5, {1, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14}, 6, " \":\"   - to prefix the count of usable pieces"},
        {6, {1, 3, 5, 6, 7, 8, 10, 12, 13, 14, 15}, 8, " ESC   -  leave the edit area                 F7 - rotate 90\xF8"},
        {7, {1, 3, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15}, 11, "HPLJ2  -  solutions created as graphic"},
        {8, {1, 3, 4, 5, 7, 8, 9, 10, 11}, 11, "  LJ2   -  for PRINT/HPLJ2 "},
        {9, {1, 3, 4, 6, 7}, 7, " ENTER  - confirm the new comment"},
        {10, {1, 3, 5, 6, 7, 8, 9}, 9, " F10    - reset"},
        {11, {1, 4, 5, 6, 8, 9, 10, 11}, 11, " ~/.config/quadr/printer-settings (or $XDG_CONFIG_HOME/quadr/...)."},
        {12, {1}, 1, "QUADRELLO "},
        {13, {1}, 1, "QUADRELLO "},
        {255, {1}, 1, "QUADRELLO "},
        {65535, {1}, 1, "QUADRELLO "},
    };
    const std::string blank(InnerWidth, ' ');
    for (const PageCase& c : cases) {
        const Snapshot s = Page(c.context);
        SCOPED_TRACE("context " + std::to_string(c.context));
        // The frame with its title, the version line, the window's colour throughout.
        EXPECT_EQ(s.Char(BoxLeft, BoxTop), 0xDA);
        EXPECT_EQ(s.Char(BoxRight, BoxBottom), 0xD9);
        EXPECT_EQ(s.Text(BoxLeft + 31, BoxTop, 10), std::string(" H E L P \xC4"));
        EXPECT_EQ(s.Inner(1), VersionLine);
        for (int r = 1; r <= InnerRows; ++r)
            for (int col = InnerLeft; col < InnerLeft + InnerWidth; ++col)
                ASSERT_EQ(s.Attr(col, BoxTop + r), HelpAttr) << "row " << r << " column " << col;
        for (int r = 1; r <= InnerRows; ++r) {
            const bool listed = std::find(c.rows.begin(), c.rows.end(), r) != c.rows.end();
            EXPECT_EQ(s.Inner(r) != blank, listed) << "row " << r << ": \"" << s.Inner(r) << '"';
        }
        const std::string sample = c.sample;
        EXPECT_EQ(s.Inner(c.sampleRow).substr(0, sample.size()), sample);
        EXPECT_EQ(s.cursorShape, CursorHidden);
    }
}

// The settings page says where the values are kept: in the program's own file only
// for the program run where it was built, else in the user's settings file.
TEST_F(HelpScreen, TheSettingsPageSaysWhereTheValuesAreKept) {
    const struct {
        bool inProgramFile;
        const char* row9;
    } cases[] = {
        {true, " The values just set are permanently stored at the end of QUADR.EXE"},
        {false, " The values just set are permanently stored in your own settings"},
    };
    for (const auto& c : cases) {
        SettingsInProgramFile = c.inProgramFile;
        const Snapshot s = Page(11);
        SettingsInProgramFile = false;
        EXPECT_EQ(s.Inner(9).substr(0, std::strlen(c.row9)), c.row9);
        EXPECT_EQ(s.Inner(11).substr(0, 33), " ~/.config/quadr/printer-settings");
    }
}

// The comment of a library entry, without the padding spaces.
std::string ExampleComment(int entry) {
    constexpr size_t RecordSize = 67, CommentAt = 5, CommentChars = 15;
    const uint8_t* field = ExampleLibraryData + 2 + RecordSize * static_cast<size_t>(entry - 1) + CommentAt;
    std::string text(reinterpret_cast<const char*>(field + 1), std::min<size_t>(field[0], CommentChars));
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

TEST_F(HelpScreen, EditorPageNamesTheWideAndTheTallExampleByTheirComments) {
    const std::string row = Page(6).Inner(15);
    for (int entry : {10, 11}) {
        const std::string comment = ExampleComment(entry);
        ASSERT_FALSE(comment.empty());
        EXPECT_NE(row.find('"' + comment + '"'), std::string::npos) << "entry " << entry << ": " << comment;
    }
    EXPECT_NE(row.find("Data"), std::string::npos);
}

TEST_F(HelpScreen, ContextZeroShowsNothingAndSwallowsTheKey) {
    HelpContext = 0;
    const OutputState before = OutputState::Now();
    HeadlessPushKey(Keys::F(1));
    EXPECT_EQ(GetKey(), Key::AfterHelp);
    EXPECT_TRUE(SpecialKey);
    EXPECT_TRUE(Snapshots.empty());  // help never waited for a key
    ExpectSameState(before, OutputState::Now());
}

TEST_F(HelpScreen, MainPageTellsWhetherThereAreSolutionsToBrowse) {
    const Snapshot none = Page(1);
    EXPECT_EQ(none.Inner(5).substr(0, 71), "QUADRELLO covers arbitrary shapes with the standard set of five-square ");
    EXPECT_EQ(none.Inner(6).substr(0, 8), "pieces. ");
    SolutionCount = 3;
    const Snapshot some = Page(1);
    EXPECT_EQ(some.Inner(5), PadTo("  The solutions can be showed using PageUp and PageDown keys. If the ", 72));
    EXPECT_EQ(some.Inner(7), PadTo("  The white diamond shows the current position in solution's buffer.", 72));
    // Everything else is the same.
    for (int r = 1; r <= InnerRows; ++r) {
        if (r < 5 || r > 7) {
            EXPECT_EQ(none.Inner(r), some.Inner(r)) << "row " << r;
        }
    }
    EXPECT_EQ(some.Inner(8), std::string(71, '-') + ' ');
    EXPECT_EQ(some.Inner(15).substr(0, 21), "AltI - Ignore \xAB of sy");
}

TEST_F(HelpScreen, CreditRowsHoldTheCentredLinesOrNothingWhenTheStoreIsDamaged) {
    const Snapshot good = Page(1);
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NE(CreditLine(n), "");
        EXPECT_EQ(good.Inner(1 + n), Centre(CreditLine(n), CreditWidth) + ' ');
    }
    uint8_t store[256];
    std::memcpy(store, CreditsStore, sizeof store);
    store[100] = static_cast<uint8_t>(store[100] + 1);
    PrepareCreditsFrom(store, CreditsKey);
    const Snapshot damaged = Page(1);
    for (int r = 2; r <= 4; ++r) EXPECT_EQ(damaged.Inner(r), std::string(InnerWidth, ' ')) << "row " << r;
    EXPECT_EQ(damaged.Inner(1), VersionLine);
    EXPECT_EQ(damaged.Inner(5), good.Inner(5));
}

TEST_F(HelpScreen, ClosingKeyGoesNowhereAndLaterKeysArriveInOrder) {
    const BiosKey closers[] = {Keys::Esc, Keys::Enter, Keys::Ch('x'), Keys::Alt('x'), Keys::F(1), Keys::Alt('h')};
    for (const BiosKey& close : closers) {
        HeadlessPushKey(Keys::Alt('h'));
        HeadlessPushKey(close);  // read by help itself
        HeadlessPushKey(Keys::Ch('q'));
        HeadlessPushKey(Keys::Down);
        EXPECT_EQ(GetKey(), Key::AfterHelp);
        EXPECT_TRUE(SpecialKey);
        EXPECT_EQ(GetKey(), 'q');
        EXPECT_FALSE(SpecialKey);
        EXPECT_EQ(GetKey(), Key::Down);
        EXPECT_TRUE(SpecialKey);
    }
}

TEST_F(HelpScreen, ScreenAndDialogAreExactlyAsBeforeHelp) {
    // A dialog of its own: a box with its interior as the window, the edit cursor
    // shown in it, its own colour, keys waiting behind the help key.
    ASSERT_TRUE(PushWindow());
    DrawFrame(FrameSpec{2, 20, 9, 30, 5, AttrEdit, " NUM "});
    GotoXY(7, 3);
    UseAttr(AttrEdit);
    SetCursorShape(EditCursorShape);
    WriteText("12");
    const uint16_t contexts[] = {3, 1, 2, 0, 12};
    for (uint16_t context : contexts) {
        HelpContext = context;
        const OutputState before = OutputState::Now();
        const size_t shown = Snapshots.size();
        if (context != 0) StarveScript.push_back({0, Keys::Esc});
        HeadlessPushKey(Keys::F(1));
        EXPECT_EQ(GetKey(), Key::AfterHelp);
        KeyQueue = {};  // the search page's space
        ExpectSameState(before, OutputState::Now());
        if (context != 0) {
            ASSERT_EQ(Snapshots.size(), shown + 1);
            EXPECT_EQ(Snapshots.back().cursorShape, CursorHidden);
            EXPECT_EQ(Snapshots.back().Inner(1), VersionLine);  // drawn over the dialog
        }
        // The dialog goes on where it was: its next character lands after the last.
        HeadlessPushKey(Keys::Ch('3'));
        EXPECT_EQ(GetKey(), '3');
        WriteText("3");
        EXPECT_EQ(WhereX(), before.cursorX + 1);
        EXPECT_EQ(ScreenMem[(9 + 3 - 1) * ScreenCols + (20 + before.cursorX - 1)].ch, '3');
        EXPECT_EQ(ScreenMem[(9 + 3 - 1) * ScreenCols + (20 + before.cursorX - 1)].attr, AttrTable[AttrEdit]);
    }
    PopWindow();
}

// True when two snapshots show the same screen and cursor.
bool SameScreen(const Snapshot& a, const Snapshot& b) {
    return std::memcmp(a.cells, b.cells, sizeof a.cells) == 0 && a.cursorShape == b.cursorShape &&
           a.cursorCol == b.cursorCol && a.cursorRow == b.cursorRow;
}

TEST_F(HelpScreen, HelpInsideAPickListLeavesTheListAsItWas) {
    constexpr int Items = 6, Width = 4;
    uint8_t items[Items * Width];
    for (int i = 0; i < Items; ++i) {
        const std::string item = "ab" + std::to_string(10 + i);
        std::memcpy(items + i * Width, item.data(), Width);
    }
    const PickListSpec spec{PickSaveScreen, 1, Items, FrameSpec{1, 30, 8, Width, 4, AttrBox, " PDT "},
                            AttrEdit, AttrEdit, items};
    HelpContext = 5;
    HeadlessPushKey(Keys::Down);
    HeadlessPushKey(Keys::Down);
    StarveScript.push_back({0, Keys::F(1)});   // the list waits: press the help key
    StarveScript.push_back({0, Keys::Esc});    // help waits: close it with Esc
    StarveScript.push_back({0, Keys::Down});   // the list waits again
    StarveScript.push_back({0, Keys::Enter});
    // Esc would have ended the list on its third item; it went to help instead.
    EXPECT_EQ(PickList(spec), 4);
    ASSERT_EQ(Snapshots.size(), 4u);
    EXPECT_EQ(Snapshots[1].Inner(3).substr(0, 20), "The LOAD option load");
    EXPECT_TRUE(SameScreen(Snapshots[0], Snapshots[2]));
}

TEST_F(HelpScreen, HelpInsideTheLineEditorLeavesTheFieldAndItsCursorAsTheyWere) {
    std::bitset<256> enter;
    enter.set(Key::Enter);
    WriteAttrAt(12, 24, "        ", AttrNormal);
    HelpContext = 9;
    HeadlessPushKey(Keys::Ch('a'));
    HeadlessPushKey(Keys::Ch('b'));
    StarveScript.push_back({0, Keys::Alt('h')});
    StarveScript.push_back({0, Keys::Esc});
    StarveScript.push_back({0, Keys::Ch('c')});
    StarveScript.push_back({0, Keys::Enter});
    EditLine(12, 24, 8, enter, false, AttrEdit);
    EXPECT_EQ(EditResult, "abc");
    EXPECT_EQ(LastKey, Key::Enter);
    ASSERT_EQ(Snapshots.size(), 4u);
    EXPECT_EQ(Snapshots[1].Inner(3).substr(0, 20), "Enter or edit 16 cha");
    EXPECT_EQ(Snapshots[1].cursorShape, CursorHidden);
    EXPECT_EQ(Snapshots[0].cursorShape, EditCursorShape);
    EXPECT_TRUE(SameScreen(Snapshots[0], Snapshots[2]));
}

TEST_F(HelpScreen, SearchPageLetsTheElapsedClockShowThroughAndQueuesASpace) {
    HookTimer();
    StartElapsedClock();
    HelpContext = 2;
    StarveScript.push_back({37, {}});  // two seconds of ticks while help is shown
    StarveScript.push_back({0, Keys::Esc});
    HeadlessPushKey(Keys::F(1));
    EXPECT_EQ(GetKey(), Key::AfterHelp);
    StopClock(ClockElapsed);
    UnhookTimer();
    ASSERT_EQ(Snapshots.size(), 1u);
    const Snapshot& s = Snapshots.back();
    EXPECT_EQ(s.Text(22, ElapsedRow, 15), "Elapsed time ->");
    EXPECT_EQ(s.Text(37, ElapsedRow, 10), " 00:00:02 ");
    // A space, an ordinary key, waits in the queue afterwards.
    EXPECT_EQ(GetKey(), Key::Space);
    EXPECT_FALSE(SpecialKey);
    EXPECT_EQ(KeyQueue.readPos, KeyQueue.writePos);
}

TEST_F(HelpScreen, HelpTakesItsSavedScreenOffTheStackAgain) {
    ASSERT_TRUE(PushWindow());
    const int depth = WindowDepth();
    StarveScript.push_back({0, Keys::Esc});
    HeadlessPushKey(Keys::F(1));
    GetKey();
    EXPECT_EQ(WindowDepth(), depth);
    PopWindow();
}

// ---- The help screen in the running program ---------------------------------------

// All cells of the screen as the session saw them last.
std::vector<uint16_t> Cells(const Session& s) {
    std::vector<uint16_t> cells;
    for (int row = 1; row <= ScreenRows; ++row)
        for (int col = 1; col <= ScreenCols; ++col)
            cells.push_back(static_cast<uint16_t>(s.Char(col, row) << 8 | s.Attr(col, row)));
    return cells;
}

TEST(HelpSession, HelpKeysShowTheMainPageAndLeaveNoTrace) {
    const BiosKey helpKeys[] = {Keys::F(1), Keys::Alt('h')};
    for (const BiosKey& key : helpKeys) {
        Session s;
        const std::vector<uint16_t> before = Cells(s);
        const uint16_t shape = s.CursorShape();
        s.Press(key);
        EXPECT_EQ(s.Text(InnerLeft, BoxTop + 1, InnerWidth), VersionLine);
        EXPECT_EQ(s.Text(InnerLeft, BoxTop + 16, 11), "AltX - Exit");
        EXPECT_EQ(s.Attr(InnerLeft, BoxTop + 16), HelpAttr);
        // The time of day outside the box keeps ticking.
        s.Tick(19);
        EXPECT_EQ(s.Text(TimeOfDayCol, TimeOfDayRow, 8), "12:00:01");
        s.Press(Keys::Alt('x'));  // closes help and nothing else
        EXPECT_FALSE(s.Exited());
        // The screen as it was saved, the clock's field too, until its next second.
        EXPECT_TRUE(Cells(s) == before);
        s.Tick(18);
        EXPECT_EQ(s.Text(TimeOfDayCol, TimeOfDayRow, 8), "12:00:02");
        EXPECT_EQ(s.CursorShape(), shape);
        s.Press(Keys::Alt('x'));
        EXPECT_TRUE(s.Exited());
        EXPECT_EQ(s.ExitCode(), 0);
    }
}

TEST(HelpSession, AfterHelpTheMainLoopGoesOnWithTheNextKey) {
    Session s;
    s.Send({Keys::F(1), Keys::Esc, Keys::Right});
    // The highlight moved from "Edit" to "Save": the key after the closing one counted.
    EXPECT_EQ(s.Attr(8, 2), HelpAttr);
    EXPECT_EQ(s.Attr(3, 2), 0x6E);
}

TEST(HelpSession, HelpInsideTheNumDialogShowsPageThreeAndTheDialogGoesOn) {
    Session s;
    s.Send({Keys::Alt('n'), Keys::Up, Keys::Up});  // 10 highlighted
    const std::vector<uint16_t> before = Cells(s);
    s.Press(Keys::Alt('h'));
    EXPECT_EQ(s.Text(InnerLeft, BoxTop + 3, 67), " You needn't fill the entire shape with pieces.  The NUM parameter ");
    s.Press(Keys::Enter);  // closes help, does not choose
    EXPECT_TRUE(Cells(s) == before);
    s.Press(Keys::Enter);
    EXPECT_EQ(s.Text(SquaresCol + 6, SquaresRow, 2), "10");
}

// Steps to the small five-piece example 122 (five coverings) and starts the search.
const std::vector<Step> SearchTravelOfF = {Keys::CtrlD, Keys::CtrlD, Keys::CtrlD, Keys::Alt('m')};

TEST(HelpSession, HelpDuringTheSearchShowsTheElapsedClockAndTheSearchGoesOnAfterwards) {
    Session plain;
    plain.Send(SearchTravelOfF);
    const std::string count = plain.Text(CountCol, CountRow, CountWidth);
    // Esc in the search stops it after its next covering.
    Session stopped;
    std::vector<Step> withEsc = SearchTravelOfF;
    withEsc.push_back(Keys::Esc);
    stopped.Send(withEsc);
    ASSERT_NE(stopped.Text(CountCol, CountRow, CountWidth), count);

    Session s;
    std::vector<Step> steps = SearchTravelOfF;
    steps.push_back(Keys::F(1));  // read by the search's first key poll
    s.Send(steps);
    ASSERT_FALSE(s.Exited());
    EXPECT_EQ(s.Text(InnerLeft, BoxTop + 6, 40), "    You can break this process pressing ");
    EXPECT_EQ(s.Text(22, ElapsedRow, 16), "Elapsed time -> ");
    // The clock writes its field at its next second, right after the arrow.
    s.Tick(37);
    EXPECT_EQ(s.Text(22, ElapsedRow, 24), "Elapsed time -> 00:00:02");
    // Esc closes help only: the search goes on and finds every covering.
    s.Press(Keys::Esc);
    EXPECT_NE(s.Char(BoxLeft, BoxTop), 0xDA);
    EXPECT_EQ(s.Text(CountCol, CountRow, CountWidth), count);
    EXPECT_FALSE(s.Exited());
}

TEST(HelpSession, TheSearchWaitsBehindTheHelpPageAndTheElapsedTimeIsRightWhenItCloses) {
    // The literal search, the fast one on one thread and on eight (the engine is
    // chosen before the program starts).
    const struct {
        bool literal;
        int threads;
    } engines[] = {{true, 1}, {false, 1}, {false, 8}};
    for (const auto& e : engines) {
        SessionOptions o;
        o.literalSearch = e.literal;
        o.threads = e.threads;
        Session s(o);
        std::vector<Step> steps = SearchTravelOfF;
        steps.push_back(Keys::F(1));
        s.Send(steps);
        EXPECT_EQ(s.Text(InnerLeft, BoxTop + 6, 40), "    You can break this process pressing ");
        // Two seconds pass behind the page, then it closes and the search ends.
        s.Tick(37);
        EXPECT_EQ(s.Text(22, ElapsedRow, 24), "Elapsed time -> 00:00:02");
        s.Press(Keys::Esc);
        EXPECT_EQ(s.Text(CountCol, CountRow, CountWidth), "     5");
        EXPECT_EQ(s.Text(ElapsedCol, ElapsedRow, 8), "00:00:02") << "threads: " << e.threads;
    }
}

}  // namespace
