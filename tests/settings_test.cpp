// The printer settings: the typed values, the record at the end of a copy of an
// executable (read, written in place, appended once), and the dialog driven by keys,
// in-process and through the whole program.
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
#include "tests/harness.h"
#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Tail(const std::string& bytes) { return bytes.substr(bytes.size() - 6); }

long Entries(const std::string& dir) { return std::distance(fs::directory_iterator(dir), fs::directory_iterator()); }

const std::string DefaultBytes("\xCD\xAB\x67\x41\x03\x04", 6);

// The user's settings file of the test process (its folder is the process's own).
std::string UserFile() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/quadr/printer-settings"; }

// Removes the user's settings file and its folder, so that a test starts without one.
void ForgetUserFile() { fs::remove_all(fs::path(UserFile()).parent_path()); }

// A copy of the batch solver's executable in a fresh folder, standing in for the
// program's own file.
class OwnFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeTempDir();
        exe = dir + "/quadr";
        fs::copy_file(QUADR_BINARY_DIR "/quadr-solve", exe);
        original = ReadAll(exe);
        ASSERT_GT(original.size(), 6u);
        ASSERT_NE(Tail(original).substr(0, 2), "\xCD\xAB");
        HeadlessSetOwnPath(exe);
        ForgetUserFile();
        // The program as run where it was built keeps its settings in its own file.
        SettingsInProgramFile = true;
        ForgetSettingsNotStored();
    }
    void TearDown() override {
        SettingsInProgramFile = false;
        ForgetSettingsNotStored();
        HeadlessSetOwnPath("");
        ForgetUserFile();
        fs::remove_all(dir);
        PrintSettings = DefaultSettings;
        SettingsPosition = 0;
    }
    std::string dir, exe, original;
};

TEST(TypedValues, TenthsOfAnInch) {
    const struct {
        const char* text;
        int tenths;  // -1: refused
    } cases[] = {
        {"25.5", 255}, {"25.6", -1}, {"30", -1},   {"0", -1},     {"0.05", 0},   {"10.3", 103},
        {" 6.5", 65},  {"6.5", 65},  {"6", 60},    {"6.", 60},    {".5", 5},     {"25.59", 255},
        {"0.0", -1},   {"", -1},     {".", -1},    {"6,5", -1},   {"6.5x", -1},  {"1 0", -1},
        {"-1", -1},    {"+5", -1},   {"999", -1},  {"00012.3", 123}, {"0.01", 0}, {"1e1", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTenths(c.text), c.tenths) << '"' << c.text << '"';
}

TEST_F(OwnFile, AFileWithoutARecordGivesTheDefaultsAndGrowsBySixBytesOnce) {
    ReadSettings();
    EXPECT_EQ(SettingsPosition, static_cast<int32_t>(original.size()));
    EXPECT_EQ(PrintSettings.magic, 0xABCD);
    EXPECT_EQ(PrintSettings.pageLength, 103);
    EXPECT_EQ(PrintSettings.pageWidth, 65);
    EXPECT_EQ(PrintSettings.epsonMode, 3);
    EXPECT_EQ(PrintSettings.laserResolution, 4);
    WriteSettings();
    std::string now = ReadAll(exe);
    ASSERT_EQ(now.size(), original.size() + 6);
    EXPECT_EQ(now.substr(0, original.size()), original);
    EXPECT_EQ(Tail(now), DefaultBytes);
    // Later write-backs, in this run or the next, replace the record in place.
    PrintSettings.pageWidth = 80;
    WriteSettings();
    ReadSettings();
    EXPECT_EQ(PrintSettings.pageWidth, 80);
    PrintSettings.epsonMode = 1;
    WriteSettings();
    now = ReadAll(exe);
    ASSERT_EQ(now.size(), original.size() + 6);
    EXPECT_EQ(now.substr(0, original.size()), original);
    EXPECT_EQ(Tail(now), std::string("\xCD\xAB\x67\x50\x01\x04", 6));
    EXPECT_EQ(fs::status(exe).permissions(), fs::status(QUADR_BINARY_DIR "/quadr-solve").permissions());
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(OwnFile, ARecordAtTheEndIsReadAndRewrittenInPlace) {
    const std::string withRecord = original + std::string("\xCD\xAB\x67\x41\x01\x02", 6);
    WriteAll(exe, withRecord);
    fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    ReadSettings();
    EXPECT_EQ(SettingsPosition, static_cast<int32_t>(original.size()));
    EXPECT_EQ(PrintSettings.pageLength, 103);
    EXPECT_EQ(PrintSettings.pageWidth, 65);
    EXPECT_EQ(PrintSettings.epsonMode, 1);
    EXPECT_EQ(PrintSettings.laserResolution, 2);
    WriteSettings();
    EXPECT_EQ(ReadAll(exe), withRecord);
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

TEST_F(OwnFile, WriteBacksGoToTheFileFoundAtStartUp) {
    ReadSettings();
    WriteSettings();
    // Once replaced, the system names the running program's file "... (deleted)".
    HeadlessSetOwnPath(exe + " (deleted)");
    PrintSettings.laserResolution = 1;
    WriteSettings();
    const std::string now = ReadAll(exe);
    ASSERT_EQ(now.size(), original.size() + 6);
    EXPECT_EQ(Tail(now), std::string("\xCD\xAB\x67\x41\x03\x01", 6));
}

TEST_F(OwnFile, ChoicesOutsideOneToFourBecomeTheDefaults) {
    const struct {
        uint8_t epson, laser, epsonAfter, laserAfter;
    } cases[] = {{0, 0, 3, 4}, {5, 9, 3, 4}, {255, 1, 3, 1}, {4, 200, 4, 4}};
    for (const auto& c : cases) {
        const std::string record = {'\xCD', '\xAB', '\x20', '\x30', static_cast<char>(c.epson), static_cast<char>(c.laser)};
        WriteAll(exe, original + record);
        ReadSettings();
        EXPECT_EQ(PrintSettings.pageLength, 0x20);
        EXPECT_EQ(PrintSettings.pageWidth, 0x30);
        EXPECT_EQ(PrintSettings.epsonMode, c.epsonAfter);
        EXPECT_EQ(PrintSettings.laserResolution, c.laserAfter);
        EXPECT_EQ(SettingsPosition, static_cast<int32_t>(original.size()));
    }
}

TEST_F(OwnFile, NoProgramFileMeansDefaultsKeptInTheUserFile) {
    const struct {
        const char* what;
        std::string path;
    } cases[] = {{"unknown", ""}, {"missing", dir + "/none"}, {"a folder", dir}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetUserFile();
        HeadlessSetOwnPath(c.path);
        PrintSettings = {0, 1, 2, 3, 4};
        ReadSettings();
        EXPECT_EQ(SettingsPosition, 0);
        EXPECT_EQ(PrintSettings.pageLength, 103);
        PrintSettings.pageWidth = 70;
        WriteSettings();
        EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x46\x03\x04", 6));
        ReadSettings();
        EXPECT_EQ(PrintSettings.pageWidth, 70);
    }
    EXPECT_EQ(ReadAll(exe), original);
    EXPECT_FALSE(fs::exists(dir + "/none"));
}

TEST_F(OwnFile, AFileTooShortForARecordIsNeverWritten) {
    WriteAll(exe, "abc");
    ReadSettings();
    EXPECT_EQ(SettingsPosition, 0);
    WriteSettings();
    EXPECT_EQ(ReadAll(exe), "abc");
    EXPECT_EQ(ReadAll(UserFile()), DefaultBytes);
}

TEST_F(OwnFile, AFileGoneWhenTheDialogIsLeftKeepsTheValuesInMemory) {
    ReadSettings();
    fs::rename(dir, dir + "-moved");
    PrintSettings.pageLength = 50;
    WriteSettings();
    EXPECT_EQ(PrintSettings.pageLength, 50);
    fs::rename(dir + "-moved", dir);
    EXPECT_EQ(ReadAll(exe), original);
    EXPECT_FALSE(fs::exists(UserFile()));
}

TEST_F(OwnFile, AProgramFileTheUserMayNotRewriteKeepsItsBytesAndTheUserFileTakesTheRecord) {
    const bool root = geteuid() == 0;
    const struct {
        const char* what;
        void (*change)(const std::string& exe, const std::string& dir);
        bool possible;
    } cases[] = {
        {"read-only in a writable folder", [](const std::string& e, const std::string&) { fs::permissions(e, fs::perms(0555)); },
         true},
        {"owned by another user", [](const std::string& e, const std::string&) { ASSERT_EQ(chown(e.c_str(), 65534, 65534), 0); },
         root},
        {"in a folder the user may not write", [](const std::string&, const std::string& d) { fs::permissions(d, fs::perms(0555)); },
         !root},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.possible) continue;
        ForgetUserFile();
        WriteAll(exe, original);
        fs::permissions(dir, fs::perms(0755));
        fs::permissions(exe, fs::perms(0755));
        c.change(exe, dir);
        const struct stat before = [this] {
            struct stat st;
            stat(exe.c_str(), &st);
            return st;
        }();
        ReadSettings();
        PrintSettings.pageWidth = 80;
        WriteSettings();
        fs::permissions(dir, fs::perms(0755));
        struct stat after;
        ASSERT_EQ(stat(exe.c_str(), &after), 0);
        EXPECT_EQ(ReadAll(exe), original);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(Entries(dir), 1);
        EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x50\x03\x04", 6));
        EXPECT_EQ(fs::status(UserFile()).permissions() & fs::perms::others_write, fs::perms::none);
        // The next start reads the user's file in place of the program's record, and
        // the next write-back goes there again.
        PrintSettings = DefaultSettings;
        ReadSettings();
        EXPECT_EQ(PrintSettings.pageWidth, 80);
        PrintSettings.epsonMode = 1;
        WriteSettings();
        EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x50\x01\x04", 6));
        EXPECT_EQ(ReadAll(exe), original);
    }
}

TEST_F(OwnFile, AUserFileWithoutAValidRecordIsPassedOver) {
    const std::string withRecord = original + std::string("\xCD\xAB\x20\x30\x01\x02", 6);
    // Too short, a wrong magic, one byte too many.
    for (const std::string& bad : {std::string("\xCD\xAB\x67"), std::string("\xCD\xAC\x67\x41\x03\x04"),
                                   std::string("\xCD\xAB\x67\x41\x03\x04\x00", 7)}) {
        SCOPED_TRACE(bad.size());
        WriteAll(exe, withRecord);
        fs::create_directories(fs::path(UserFile()).parent_path());
        WriteAll(UserFile(), bad);
        ReadSettings();
        EXPECT_EQ(PrintSettings.pageLength, 0x20);
        // The program's file, which can be rewritten, takes the record.
        WriteSettings();
        EXPECT_EQ(ReadAll(exe), withRecord);
        EXPECT_EQ(ReadAll(UserFile()), bad);
    }
}

TEST_F(OwnFile, AProgramFileReplacedSinceStartUpIsLeftAsItIs) {
    const struct {
        const char* what;
        std::string (*change)(const std::string& exe, const std::string& original);  // gives the new bytes
    } cases[] = {
        {"replaced by a rebuild",
         [](const std::string& e, const std::string& o) {
             const std::string rebuilt = o.substr(0, o.size() / 2) + "rebuilt" + o.substr(o.size() / 2);
             WriteAll(e + ".new", rebuilt);
             fs::rename(e + ".new", e);
             return rebuilt;
         }},
        {"replaced by one of the same size",
         [](const std::string& e, const std::string& o) {
             const std::string rebuilt = "X" + o.substr(1);
             WriteAll(e + ".new", rebuilt);
             fs::rename(e + ".new", e);
             return rebuilt;
         }},
        {"changed in place",
         [](const std::string& e, const std::string& o) {
             std::ofstream(e, std::ios::binary | std::ios::app) << "more";
             return o + "more";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(exe, original);
        ReadSettings();
        const std::string now = c.change(exe, original);
        PrintSettings.pageLength = 50;
        WriteSettings();
        EXPECT_EQ(ReadAll(exe), now);
        EXPECT_EQ(PrintSettings.pageLength, 50);
        EXPECT_FALSE(fs::exists(UserFile()));
        EXPECT_EQ(Entries(dir), 1);
    }
}

// ---- The dialog in-process -----------------------------------------------------------

void StarveWithEsc() { HeadlessPushKey(Keys::Esc); }

void Push(const std::vector<BiosKey>& keys) {
    for (const BiosKey& k : keys) HeadlessPushKey(k);
}

// Enter on the highlighted value, the field emptied, the text typed, Enter.
std::vector<BiosKey> TypeValue(const std::string& text) {
    std::vector<BiosKey> keys = {Keys::Enter, Keys::Del, Keys::Del, Keys::Del, Keys::Del};
    for (char ch : text) keys.push_back(Keys::Ch(ch));
    keys.push_back(Keys::Enter);
    return keys;
}

std::vector<BiosKey> Then(std::vector<BiosKey> first, const std::vector<BiosKey>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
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

// Alt-P, down to CONFG, Enter: the settings dialog.
const std::vector<Step> OpenDialog = {Keys::Alt('p'), Keys::Down, Keys::Down, Keys::Down, Keys::Down, Keys::Enter};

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

// ---- The installed program and the user's settings file ------------------------------

struct stat StatOf(const std::string& path) {
    struct stat st = {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

TEST_F(OwnFile, AnInstalledProgramNeverReadsNorWritesItsOwnFile) {
    // Even a file it may rewrite, ending in a record, is left alone.
    const std::string withRecord = original + std::string("\xCD\xAB\x20\x30\x01\x02", 6);
    WriteAll(exe, withRecord);
    const struct stat before = StatOf(exe);
    SettingsInProgramFile = false;
    ReadSettings();
    EXPECT_EQ(SettingsPosition, 0);
    EXPECT_EQ(PrintSettings.pageLength, DefaultSettings.pageLength);
    PrintSettings.pageWidth = 80;
    WriteSettings();
    EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x50\x03\x04", 6));
    PrintSettings = DefaultSettings;
    ReadSettings();
    EXPECT_EQ(PrintSettings.pageWidth, 80);
    const struct stat after = StatOf(exe);
    EXPECT_EQ(ReadAll(exe), withRecord);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(Entries(dir), 1);
    EXPECT_TRUE(SettingsNotStored().empty());
}

TEST_F(OwnFile, TheInstalledProgramsDialogLeavesItsFileAsItWas) {
    const struct stat before = StatOf(exe);
    SettingsInProgramFile = false;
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
    const struct stat after = StatOf(exe);
    EXPECT_EQ(ReadAll(exe), original);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x7D\x41\x03\x04", 6));
}

// Something other than a file at the user's settings file's place: the settings
// are kept for the run, said once when the program ends, and the program goes on.
TEST_F(OwnFile, SettingsThatCannotBeStoredLastForTheRunAndAreSaidOnce) {
    const struct {
        const char* what;
        void (*make)(const std::string& file);
    } cases[] = {
        {"a folder in the file's place", [](const std::string& f) { fs::create_directories(f); }},
        {"a folder with a file in the file's place",
         [](const std::string& f) {
             fs::create_directories(f);
             WriteAll(f + "/inside", "x");
         }},
        {"a FIFO in the file's place",
         [](const std::string& f) {
             fs::create_directories(fs::path(f).parent_path());
             ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
         }},
        {"a file in the folder's place",
         [](const std::string& f) {
             fs::create_directories(fs::path(f).parent_path().parent_path());
             WriteAll(fs::path(f).parent_path().string(), "not a folder");
         }},
    };
    SettingsInProgramFile = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetUserFile();
        fs::remove(fs::path(UserFile()).parent_path());
        ForgetSettingsNotStored();
        c.make(UserFile());
        ReadSettings();
        PrintSettings.pageLength = 50;
        WriteSettings();
        PrintSettings.pageWidth = 51;
        WriteSettings();
        EXPECT_EQ(PrintSettings.pageLength, 50);
        EXPECT_EQ(PrintSettings.pageWidth, 51);
        EXPECT_NE(SettingsNotStored().find("could not be stored in " + UserFile()), std::string::npos)
            << SettingsNotStored();
        EXPECT_EQ(Entries(fs::path(UserFile()).parent_path().parent_path().string()), 1);
        fs::remove_all(fs::path(UserFile()).parent_path());
    }
    // Through the program: leaving the dialog twice ends nothing, and the program says
    // it once as it ends, with exit code 0.
    ForgetUserFile();
    fs::create_directories(UserFile());
    SessionOptions options;
    options.ownPath = exe;
    Session s(options);
    s.Send(OpenDialog);
    s.Send({Keys::Down, Keys::Down, Keys::Enter, Keys::Esc});
    s.Send(OpenDialog);
    s.Send({Keys::Esc});
    ASSERT_FALSE(s.Exited()) << s.Console();
    // The values stay for the run: Epson 0(60) is checked the next time.
    s.Send(OpenDialog);
    EXPECT_EQ(s.Char(30, 11), 0xFB);
    s.Send({Keys::Esc, Keys::Alt('x')});
    EXPECT_EQ(s.ExitCode(), 0);
    const std::string& console = s.Console();
    const size_t first = console.find("could not be stored");
    EXPECT_NE(first, std::string::npos) << console;
    EXPECT_EQ(console.find("could not be stored", first + 1), std::string::npos) << console;
    EXPECT_EQ(console.find("Runtime error"), std::string::npos) << console;
}

TEST_F(OwnFile, ALinkInTheUserFilesPlaceIsReplacedNotFollowed) {
    SettingsInProgramFile = false;
    const std::string target = dir + "/elsewhere";
    const std::string record("\xCD\xAB\x20\x30\x01\x02", 6);
    WriteAll(target, record);
    fs::create_directories(fs::path(UserFile()).parent_path());
    fs::create_symlink(target, UserFile());
    // The link is not read through: the defaults.
    ReadSettings();
    EXPECT_EQ(PrintSettings.pageLength, DefaultSettings.pageLength);
    PrintSettings.pageWidth = 70;
    WriteSettings();
    EXPECT_FALSE(fs::is_symlink(UserFile()));
    EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x46\x03\x04", 6));
    EXPECT_EQ(ReadAll(target), record);
    EXPECT_TRUE(SettingsNotStored().empty()) << SettingsNotStored();
    // A dangling link and a link to a folder are replaced the same way.
    for (const std::string& to : {dir + "/none", dir}) {
        fs::remove(UserFile());
        fs::create_symlink(to, UserFile());
        WriteSettings();
        EXPECT_FALSE(fs::is_symlink(UserFile())) << to;
        EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x46\x03\x04", 6)) << to;
    }
    EXPECT_FALSE(fs::exists(dir + "/none"));
    EXPECT_EQ(Entries(dir), 2);  // the program's copy and the link's old target
}

}  // namespace
