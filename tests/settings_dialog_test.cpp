// The printer settings dialog driven by keys and the mouse, in-process and through
// the whole program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "print/settings.h"
#include "screen/platform/headless.h"
#include "screen/toolkit.h"
#include "shell/settings.h"
#include "shell/shell.h"
#include "tests/harness.h"
#include "tests/settings_files.h"
#include "tests/support.h"

namespace {

using namespace settings_files;

// ---- The dialog in-process -----------------------------------------------------------

void StarveWithEsc() { HeadlessPushKey(Keys::Esc); }

void Push(const std::vector<BiosKey>& keys) {
    for (const BiosKey& k : keys) HeadlessPushKey(k);
}

class SettingsDialog : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetToolkit();
        for (int i = 1; i <= 5; ++i) AttrTable[i] = Colours[i];
        PrintSettings = DefaultSettings;
        SettingsPosition = 0;
        HeadlessSetStarveHandler(StarveWithEsc);
        ForgetUserFile();
    }
    void TearDown() override {
        HeadlessSetStarveHandler(nullptr);
        ForgetUserFile();
        EXPECT_TRUE(HeadlessQueueEmpty());
        EXPECT_EQ(WindowDepth(), 0);
        PrintSettings = DefaultSettings;
    }
    static constexpr uint8_t Colours[6] = {0, 0x1A, 0x20, 0x6E, 0x71, 0x6F};
};

TEST_F(SettingsDialog, KeysChangeTheRecord) {
    const struct {
        const char* what;
        std::vector<BiosKey> keys;  // Esc follows
        uint8_t length, width, epson, laser;
    } cases[] = {
        {"nothing", {}, 103, 65, 3, 4},
        {"25.5 stores 255", TypeValue("25.5"), 255, 65, 3, 4},
        {"25.6 is refused", TypeValue("25.6"), 103, 65, 3, 4},
        {"0 is refused", TypeValue("0"), 103, 65, 3, 4},
        {"0.05 stores 0", TypeValue("0.05"), 0, 65, 3, 4},
        {"letters are refused", TypeValue("ab"), 103, 65, 3, 4},
        {"the width is item 2", Then({Keys::Down}, TypeValue("8.5")), 103, 85, 3, 4},
        {"both values", Then(TypeValue("11"), Then({Keys::Down}, TypeValue("0.1"))), 110, 1, 3, 4},
        {"Esc in the field keeps the value", {Keys::Enter, Keys::Del, Keys::Ch('9'), Keys::Esc}, 103, 65, 3, 4},
        {"Enter on item 3 chooses Epson mode 1", {Keys::Down, Keys::Down, Keys::Enter}, 103, 65, 1, 4},
        {"Enter on item 6 chooses Epson mode 4", {Keys::Down, Keys::Down, Keys::Down, Keys::Down, Keys::Down,
                                                  Keys::Enter}, 103, 65, 4, 4},
        {"Up from item 1 wraps to item 10", {Keys::Up, Keys::Up, Keys::Up, Keys::Enter}, 103, 65, 3, 2},
        {"Down from item 10 wraps to item 1", {Keys::Up, Keys::Down, Keys::Down, Keys::Down, Keys::Enter}, 103, 65, 1,
         4},
        {"Up, Enter on item 7 gives 75", {Keys::Up, Keys::Up, Keys::Up, Keys::Up, Keys::Enter}, 103, 65, 3, 1},
        {"ordinary keys do nothing", {Keys::Ch('x'), Keys::Down, Keys::Down, Keys::Ch('y'),
                                      Keys::Enter}, 103, 65, 1, 4},
        {"other special keys do nothing", {Keys::Home, Keys::PgDn, Keys::Right, Keys::Enter, Keys::Esc}, 103, 65, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrintSettings = DefaultSettings;
        Push(c.keys);
        Push({Keys::Esc});
        RunSettingsDialog();
        EXPECT_EQ(PrintSettings.pageLength, c.length);
        EXPECT_EQ(PrintSettings.pageWidth, c.width);
        EXPECT_EQ(PrintSettings.epsonMode, c.epson);
        EXPECT_EQ(PrintSettings.laserResolution, c.laser);
        EXPECT_EQ(HelpContext, 11);
    }
}

// The dialog's items stand on screen rows 7 and 9 (the values), 11-14 (Epson) and
// 16-19 (LaserJet), in columns 29-38; the headings between them.
TEST_F(SettingsDialog, TheMouseHighlightsAndChooses) {
    auto click = [](int row) { return Step::Click(30, row); };
    const Step down = Step::WheelDown(30, 12), up = Step::WheelUp(60, 3);
    const std::vector<Step> retype = {Keys::Del, Keys::Del, Keys::Del, Keys::Del, Keys::Ch('7'), Keys::Enter};
    auto then = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const struct {
        const char* what;
        std::vector<Step> steps;  // Esc follows
        uint8_t length, width, epson, laser;
    } cases[] = {
        {"two clicks on an Epson choice choose it", {click(11), click(11)}, 103, 65, 1, 4},
        {"two clicks on a LaserJet choice choose it", {click(17), click(17)}, 103, 65, 3, 2},
        {"one click highlights for Enter", {click(14), Keys::Enter}, 103, 65, 4, 4},
        {"one click chooses nothing", {click(14)}, 103, 65, 3, 4},
        {"a click on another item between two clicks", {click(11), click(12), click(11)}, 103, 65, 3, 4},
        {"two clicks on the highlighted value open it", then({click(7), click(7)}, retype), 70, 65, 3, 4},
        {"a click on a heading moves nothing", then({Keys::Down, click(10), Keys::Enter}, retype), 103, 70, 3, 4},
        {"clicks on the frame move nothing",
         {Step::Click(28, 11), Step::Click(39, 11), click(5), click(20), Keys::Down, Keys::Down, Keys::Enter},
         103,
         65,
         1,
         4},
        {"the wheel moves the highlight down", {down, down, Keys::Enter}, 103, 65, 1, 4},
        {"the wheel moves it up, round to the last item", {up, up, up, up, Keys::Enter}, 103, 65, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrintSettings = DefaultSettings;
        for (const Step& step : c.steps) {
            if (step.kind == Step::Kind::Mouse) HeadlessPushMouse(step.mouse);
            else HeadlessPushKey(step.key);
        }
        Push({Keys::Esc});
        RunSettingsDialog();
        EXPECT_EQ(PrintSettings.pageLength, c.length);
        EXPECT_EQ(PrintSettings.pageWidth, c.width);
        EXPECT_EQ(PrintSettings.epsonMode, c.epson);
        EXPECT_EQ(PrintSettings.laserResolution, c.laser);
    }
}

bool Starved = false;
void NoteStarving() {
    Starved = true;
    HeadlessPushKey(Keys::Esc);
}

TEST_F(SettingsDialog, AClickOutsideLeavesAsEscDoes) {
    HeadlessSetStarveHandler(NoteStarving);
    Starved = false;
    HeadlessPushMouse({MouseAction::Click, 30, 12});
    HeadlessPushMouse({MouseAction::Click, 30, 12});
    HeadlessPushMouse({MouseAction::Click, 27, 12});
    RunSettingsDialog();
    EXPECT_FALSE(Starved);
    EXPECT_EQ(PrintSettings.epsonMode, 2);
}

// ---- The dialog through the whole program -------------------------------------------

TEST_F(OwnFile, DialogScreenAndRecordRoundTrip) {
    SessionOptions options;
    options.ownPath = exe;
    {
        Session s(options);
        s.Send(OpenDialog);
        ASSERT_FALSE(s.Exited()) << s.Console();
        // The frame at column 28, row 5, title, labels, values and check marks.
        EXPECT_EQ(s.Char(28, 5), 0xDA);
        EXPECT_EQ(s.Char(39, 5), 0xBF);
        EXPECT_EQ(s.Char(28, 20), 0xC0);
        EXPECT_NE(s.Text(29, 5, 10).find(" Setting "), std::string::npos) << s.Text(29, 5, 10);
        const char* rows[14] = {"PAGELENGTH", "   10.3 \" ", "PAGE WIDTH", "    6.5 \" ", "---EPSON--",
                                "   0(60)  ", "   4(80)  ", "   5(72)  ", "   5(80)  ", "-LASERJET-",
                                "     75   ", "    100   ", "    150   ", "    300   "};
        std::string expected[14];
        for (int i = 0; i < 14; ++i) expected[i] = rows[i];
        expected[7][1] = '\xFB';
        expected[13][1] = '\xFB';
        for (int i = 0; i < 14; ++i) EXPECT_EQ(s.Text(29, 6 + i, 10), expected[i]) << "row " << i + 1;
        // Item 1 is highlighted: its row toggled with colour 5 (71h xor 6Fh).
        EXPECT_EQ(s.Attr(29, 7), 0x1E);
        EXPECT_EQ(s.Attr(38, 7), 0x1E);
        EXPECT_EQ(s.Attr(29, 9), 0x71);
        s.Press(Keys::Up);
        EXPECT_EQ(s.Attr(29, 19), 0x1E);
        EXPECT_EQ(s.Attr(29, 7), 0x71);
        s.Press(Keys::Down);
        EXPECT_EQ(s.Attr(29, 7), 0x1E);
        // 25.5 is stored and shown; 25.6 and 0 leave it.
        std::vector<Step> keys;
        for (const char* text : {"25.5", "25.6", "0"})
            for (const BiosKey& k : TypeValue(text)) keys.emplace_back(k);
        s.Send(keys);
        EXPECT_EQ(s.Text(32, 7, 4), "25.5");
        // Epson 5(80): the check mark moves.
        s.Send({Keys::Down, Keys::Down, Keys::Down, Keys::Down, Keys::Down, Keys::Enter});
        EXPECT_EQ(s.Char(30, 13), ' ');
        EXPECT_EQ(s.Char(30, 14), 0xFB);
        s.Press(Keys::Esc);
        EXPECT_EQ(s.Char(30, 14), ' ') << "the dialog's window is gone";
        EXPECT_EQ(s.Text(28, 4, 5), "ASCII");
        s.Press(Keys::Alt('x'));
        EXPECT_TRUE(s.Exited());
        EXPECT_EQ(s.ExitCode(), 0);
    }
    std::string now = ReadAll(exe);
    ASSERT_EQ(now.size(), original.size() + 6);
    EXPECT_EQ(now.substr(0, original.size()), original);
    EXPECT_EQ(Tail(now), std::string("\xCD\xAB\xFF\x41\x04\x04", 6));
    {
        // The next run starts with the stored values and rewrites them in place.
        Session s(options);
        s.Send(OpenDialog);
        EXPECT_EQ(s.Text(32, 7, 4), "25.5");
        EXPECT_EQ(s.Char(30, 14), 0xFB);
        std::vector<Step> retype;
        for (const BiosKey& k : TypeValue("10.3")) retype.emplace_back(k);
        s.Send(retype);
        s.Send({Keys::Esc, Keys::Alt('x')});
        EXPECT_EQ(s.ExitCode(), 0);
    }
    now = ReadAll(exe);
    ASSERT_EQ(now.size(), original.size() + 6);
    EXPECT_EQ(Tail(now), std::string("\xCD\xAB\x67\x41\x04\x04", 6));
}

TEST_F(OwnFile, AReadOnlyProgramKeepsItsBytesAndItsUserFileIsReadAtTheNextStart) {
    fs::permissions(exe, fs::perms(0555));
    SessionOptions options;
    options.ownPath = exe;
    std::vector<Step> keys = OpenDialog;
    for (const BiosKey& k : TypeValue("12.5")) keys.emplace_back(k);
    keys.insert(keys.end(), {Keys::Esc, Keys::Alt('x')});
    {
        Session s(options);
        s.Send(keys);
        EXPECT_EQ(s.ExitCode(), 0);
    }
    EXPECT_EQ(ReadAll(exe), original);
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms(0555));
    EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x7D\x41\x03\x04", 6));
    Session s(options);
    s.Send(OpenDialog);
    EXPECT_EQ(s.Text(32, 7, 4), "12.5");
}

}  // namespace
