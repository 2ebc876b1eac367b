// The printer settings: the typed values, and the record at the end of a copy of an
// executable (read, written in place, appended once) or in the user's settings file,
// by the program as built and as installed. The dialog: settings_dialog_test.cpp.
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

// Checks how a typed length becomes tenths of an inch, then drives ReadSettings and WriteSettings
// against real files. The OwnFile fixture makes a scratch copy of an executable the program's own
// file and clears the user's settings file, so a test starts with no stored record. ReadSettings
// fills the globals PrintSettings and SettingsPosition, the test alters PrintSettings, and
// WriteSettings stores the six-byte record in the program's file or the user's file.
// SettingsInProgramFile decides whether the program's file is considered at all. The read has to
// come first, because the write-back relies on the file found then and on its state at that time.
TEST(TypedValues, TenthsOfAnInch) {
    // Digits after the first decimal are cut, not rounded: 25.59 gives 255, and 0.05 gives 0. The
    // upper limit is 25.5, since 255 is the most that the one byte per value in the record can
    // hold. A blank in front is accepted, one between digits is refused, and so are signs, commas
    // and exponents.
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

// The first write-back appends the record and later ones overwrite it, so the file ends up exactly
// six bytes longer however often the settings are stored.
TEST_F(OwnFile, AFileWithoutARecordGivesTheDefaultsAndGrowsBySixBytesOnce) {
    EndIfFailed(ReadSettings());
    // With no record found, the position is the end of the file, which is where the first
    // write-back puts the six bytes.
    EXPECT_EQ(SettingsPosition, static_cast<int32_t>(original.size()));
    EXPECT_EQ(PrintSettings.magic, 0xABCD);
    EXPECT_EQ(PrintSettings.pageLength, 103);
    EXPECT_EQ(PrintSettings.pageWidth, 65);
    EXPECT_EQ(PrintSettings.epsonMode, 3);
    EXPECT_EQ(PrintSettings.laserResolution, 4);
    EndIfFailed(WriteSettings());
    std::string now = ReadAll(exe);
    ASSERT_EQ(now.size(), original.size() + 6);
    EXPECT_EQ(now.substr(0, original.size()), original);
    // The magic 0xABCD is stored low byte first as CD AB, then come 0x67 = 103 (length), 0x41 = 65
    // (width), and the choices 3 and 4.
    EXPECT_EQ(Tail(now), DefaultBytes);
    // Later write-backs, in this run or the next, replace the record in place.
    PrintSettings.pageWidth = 80;
    EndIfFailed(WriteSettings());
    // Reading again takes the values from the grown file, which shows that the appended record is
    // found at its end.
    EndIfFailed(ReadSettings());
    EXPECT_EQ(PrintSettings.pageWidth, 80);
    PrintSettings.epsonMode = 1;
    EndIfFailed(WriteSettings());
    now = ReadAll(exe);
    ASSERT_EQ(now.size(), original.size() + 6);
    EXPECT_EQ(now.substr(0, original.size()), original);
    // 0x50 is the width 80 from the earlier write-back and 01 the Epson choice from the last one,
    // so both changes reached the same record.
    EXPECT_EQ(Tail(now), std::string("\xCD\xAB\x67\x50\x01\x04", 6));
    EXPECT_EQ(fs::status(exe).permissions(), fs::status(QUADR_BINARY_DIR "/quadr-solve").permissions());
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(OwnFile, ARecordAtTheEndIsReadAndRewrittenInPlace) {
    const std::string withRecord = original + std::string("\xCD\xAB\x67\x41\x01\x02", 6);
    WriteAll(exe, withRecord);
    // A mode unlike that of the copied executable, so a write-back that gave the file some default
    // mode would show up in the last check.
    fs::permissions(exe, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
    EndIfFailed(ReadSettings());
    // A record already there is located by its first byte: the file's size less six, which is the
    // size of the original without it.
    EXPECT_EQ(SettingsPosition, static_cast<int32_t>(original.size()));
    EXPECT_EQ(PrintSettings.pageLength, 103);
    EXPECT_EQ(PrintSettings.pageWidth, 65);
    EXPECT_EQ(PrintSettings.epsonMode, 1);
    EXPECT_EQ(PrintSettings.laserResolution, 2);
    EndIfFailed(WriteSettings());
    // Values stored unchanged give back the same bytes at the same length, so nothing was appended
    // behind the old record.
    EXPECT_EQ(ReadAll(exe), withRecord);
    EXPECT_EQ(fs::status(exe).permissions(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// WriteSettings must keep using the path that ReadSettings found. Asking the system again after a
// replacement would give a name that no longer leads to the file.
TEST_F(OwnFile, WriteBacksGoToTheFileFoundAtStartUp) {
    EndIfFailed(ReadSettings());
    EndIfFailed(WriteSettings());
    // Once replaced, the system names the running program's file "... (deleted)".
    HeadlessSetOwnPath(exe + " (deleted)");
    PrintSettings.laserResolution = 1;
    EndIfFailed(WriteSettings());
    const std::string now = ReadAll(exe);
    // Six bytes more and not twelve: the second write-back replaced the record of the first,
    // although the reported path had changed in between.
    ASSERT_EQ(now.size(), original.size() + 6);
    EXPECT_EQ(Tail(now), std::string("\xCD\xAB\x67\x41\x03\x01", 6));
}

// The two choices are judged separately, so one bad value does not discard the other: 255 and 1
// become 3 and 1, while 4 and 200 become 4 and 4. The lengths next to them are kept as stored.
TEST_F(OwnFile, ChoicesOutsideOneToFourBecomeTheDefaults) {
    const struct {
        uint8_t epson, laser, epsonAfter, laserAfter;
    } cases[] = {{0, 0, 3, 4}, {5, 9, 3, 4}, {255, 1, 3, 1}, {4, 200, 4, 4}};
    for (const auto& c : cases) {
        const std::string record = {'\xCD', '\xAB', '\x20', '\x30', static_cast<char>(c.epson), static_cast<char>(c.laser)};
        WriteAll(exe, original + record);
        EndIfFailed(ReadSettings());
        EXPECT_EQ(PrintSettings.pageLength, 0x20);
        EXPECT_EQ(PrintSettings.pageWidth, 0x30);
        EXPECT_EQ(PrintSettings.epsonMode, c.epsonAfter);
        EXPECT_EQ(PrintSettings.laserResolution, c.laserAfter);
        // The record counts as found even when its choices had to be corrected, so a write-back
        // would go over it and not behind it.
        EXPECT_EQ(SettingsPosition, static_cast<int32_t>(original.size()));
    }
}

// An empty path, a path to nothing and a path to a folder are treated alike: no position in a
// program file, the defaults in memory, and the user's file as the place to store.
TEST_F(OwnFile, NoProgramFileMeansDefaultsKeptInTheUserFile) {
    const struct {
        const char* what;
        std::string path;
    } cases[] = {{"unknown", ""}, {"missing", dir + "/none"}, {"a folder", dir}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the record stored by the case before would be read here, and the defaults
        // would not be seen.
        ForgetUserFile();
        HeadlessSetOwnPath(c.path);
        // Filled with other values first, so the 103 checked below must have been set by
        // ReadSettings.
        PrintSettings = {0, 1, 2, 3, 4};
        EndIfFailed(ReadSettings());
        EXPECT_EQ(SettingsPosition, 0);
        EXPECT_EQ(PrintSettings.pageLength, 103);
        PrintSettings.pageWidth = 70;
        EndIfFailed(WriteSettings());
        // 0x46 is the width 70; the remaining bytes are the defaults.
        EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x46\x03\x04", 6));
        EndIfFailed(ReadSettings());
        EXPECT_EQ(PrintSettings.pageWidth, 70);
    }
    EXPECT_EQ(ReadAll(exe), original);
    EXPECT_FALSE(fs::exists(dir + "/none"));
}

TEST_F(OwnFile, AFileTooShortForARecordIsNeverWritten) {
    // Three bytes cannot hold a record of six. The position stays 0 and the record goes to the
    // user's file, leaving these bytes alone.
    WriteAll(exe, "abc");
    EndIfFailed(ReadSettings());
    EXPECT_EQ(SettingsPosition, 0);
    EndIfFailed(WriteSettings());
    EXPECT_EQ(ReadAll(exe), "abc");
    EXPECT_EQ(ReadAll(UserFile()), DefaultBytes);
}

TEST_F(OwnFile, AFileGoneWhenTheDialogIsLeftKeepsTheValuesInMemory) {
    EndIfFailed(ReadSettings());
    // Moving the whole folder makes the path found at start-up lead nowhere by the time of the
    // write-back.
    fs::rename(dir, dir + "-moved");
    PrintSettings.pageLength = 50;
    EndIfFailed(WriteSettings());
    EXPECT_EQ(PrintSettings.pageLength, 50);
    // Moved back so that the copy can be compared and TearDown finds the folder to remove.
    fs::rename(dir + "-moved", dir);
    EXPECT_EQ(ReadAll(exe), original);
    // A program file that has vanished is not a reason to turn to the user's file: the new length
    // lives in memory only.
    EXPECT_FALSE(fs::exists(UserFile()));
}

// Each case makes the program's file unfit for rewriting in another way. The record must then go
// to the user's file, and the program's file must stay the same file with the same owner and mode.
TEST_F(OwnFile, AProgramFileTheUserMayNotRewriteKeepsItsBytesAndTheUserFileTakesTheRecord) {
    // Only root may give a file to another user, while folder permissions do not hold root back.
    // So the second case needs root and the third needs an ordinary user.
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
        // The user's file, the bytes and both modes are put back before each change, so that no
        // case inherits the state of the one before.
        ForgetUserFile();
        WriteAll(exe, original);
        fs::permissions(dir, fs::perms(0755));
        fs::permissions(exe, fs::perms(0755));
        c.change(exe, dir);
        // Taken after the change and before the settings are touched, so a difference found later
        // comes from ReadSettings or WriteSettings.
        const struct stat before = [this] {
            struct stat st;
            stat(exe.c_str(), &st);
            return st;
        }();
        EndIfFailed(ReadSettings());
        PrintSettings.pageWidth = 80;
        EndIfFailed(WriteSettings());
        // The folder is made writable again for the next case and for TearDown, which has to
        // delete what is in it.
        fs::permissions(dir, fs::perms(0755));
        struct stat after;
        ASSERT_EQ(stat(exe.c_str(), &after), 0);
        EXPECT_EQ(ReadAll(exe), original);
        // An equal inode number shows that the file was not swapped for a new one under the same
        // name, which equal bytes alone would not reveal.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // One entry is the copy itself, so no temporary file was left in the folder.
        EXPECT_EQ(Entries(dir), 1);
        EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x50\x03\x04", 6));
        EXPECT_EQ(fs::status(UserFile()).permissions() & fs::perms::others_write, fs::perms::none);
        // The next start reads the user's file in place of the program's record, and
        // the next write-back goes there again.
        PrintSettings = DefaultSettings;
        EndIfFailed(ReadSettings());
        EXPECT_EQ(PrintSettings.pageWidth, 80);
        PrintSettings.epsonMode = 1;
        EndIfFailed(WriteSettings());
        EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x50\x01\x04", 6));
        EXPECT_EQ(ReadAll(exe), original);
    }
}

TEST_F(OwnFile, AUserFileWithoutAValidRecordIsPassedOver) {
    // The program's record holds the length 0x20 and the bad ones hold 0x67, so the length read
    // tells which file it came from.
    const std::string withRecord = original + std::string("\xCD\xAB\x20\x30\x01\x02", 6);
    // Too short, a wrong magic, one byte too many.
    for (const std::string& bad : {std::string("\xCD\xAB\x67"), std::string("\xCD\xAC\x67\x41\x03\x04"),
                                   std::string("\xCD\xAB\x67\x41\x03\x04\x00", 7)}) {
        // The sizes 3, 6 and 7 are enough to tell the three bad records apart in a failure
        // message.
        SCOPED_TRACE(bad.size());
        WriteAll(exe, withRecord);
        fs::create_directories(fs::path(UserFile()).parent_path());
        WriteAll(UserFile(), bad);
        EndIfFailed(ReadSettings());
        EXPECT_EQ(PrintSettings.pageLength, 0x20);
        // The program's file, which can be rewritten, takes the record.
        EndIfFailed(WriteSettings());
        EXPECT_EQ(ReadAll(exe), withRecord);
        EXPECT_EQ(ReadAll(UserFile()), bad);
    }
}

// If the program's file changes between the read and the write-back, nothing is written anywhere.
// The position found earlier belongs to other bytes, and storing there could damage the new file.
TEST_F(OwnFile, AProgramFileReplacedSinceStartUpIsLeftAsItIs) {
    const struct {
        const char* what;
        std::string (*change)(const std::string& exe, const std::string& original);  // gives the new bytes
    } cases[] = {
        {"replaced by a rebuild",
         [](const std::string& e, const std::string& o) {
             const std::string rebuilt = o.substr(0, o.size() / 2) + "rebuilt" + o.substr(o.size() / 2);
             // Writing beside the file and renaming over it gives the path a new inode, unlike the
             // in-place change in the last case.
             WriteAll(e + ".new", rebuilt);
             fs::rename(e + ".new", e);
             return rebuilt;
         }},
        {"replaced by one of the same size",
         [](const std::string& e, const std::string& o) {
             std::string rebuilt = o;  // the first byte changed
             // The length stays equal here, so a comparison of sizes alone would miss this
             // replacement.
             rebuilt[0] = 'X';
             WriteAll(e + ".new", rebuilt);
             fs::rename(e + ".new", e);
             return rebuilt;
         }},
        {"changed in place",
         [](const std::string& e, const std::string& o) {
             // The file keeps its inode and gains four bytes, so a comparison of inodes alone
             // would miss this one.
             std::ofstream(e, std::ios::binary | std::ios::app) << "more";
             return o + "more";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(exe, original);
        EndIfFailed(ReadSettings());
        const std::string now = c.change(exe, original);
        PrintSettings.pageLength = 50;
        EndIfFailed(WriteSettings());
        EXPECT_EQ(ReadAll(exe), now);
        EXPECT_EQ(PrintSettings.pageLength, 50);
        // Unlike a file that may not be rewritten, a changed one does not send the record to the
        // user's file.
        EXPECT_FALSE(fs::exists(UserFile()));
        EXPECT_EQ(Entries(dir), 1);
    }
}

// ---- The installed program and the user's settings file ------------------------------

struct stat StatOf(const std::string& path) {
    // Zeroed first, so a failed call records a failure and returns defined contents. lstat
    // describes a link itself and not what it points to.
    struct stat st = {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st;
}

TEST_F(OwnFile, AnInstalledProgramNeverReadsNorWritesItsOwnFile) {
    // Even a file it may rewrite, ending in a record, is left alone.
    const std::string withRecord = original + std::string("\xCD\xAB\x20\x30\x01\x02", 6);
    WriteAll(exe, withRecord);
    const struct stat before = StatOf(exe);
    // SetUp turns the flag on, so it is turned off here before the first read; TearDown leaves it
    // off.
    SettingsInProgramFile = false;
    EndIfFailed(ReadSettings());
    EXPECT_EQ(SettingsPosition, 0);
    EXPECT_EQ(PrintSettings.pageLength, DefaultSettings.pageLength);
    PrintSettings.pageWidth = 80;
    EndIfFailed(WriteSettings());
    EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x50\x03\x04", 6));
    // Memory is reset to the width 65, so the 80 read next can only come from the user's file.
    PrintSettings = DefaultSettings;
    EndIfFailed(ReadSettings());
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
    // Typed into the value highlighted when the dialog opens, the page length: 12.5 inches are 125
    // tenths, the 0x7D in the record checked at the end.
    for (const BiosKey& k : TypeValue("12.5")) keys.emplace_back(k);
    keys.insert(keys.end(), {Keys::Esc, Keys::Alt('x')});
    {
        // The inner block ends the session before the files are looked at.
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
             // A folder with something in it cannot be replaced by renaming a file over it, nor
             // removed as an empty one.
             fs::create_directories(f);
             WriteAll(f + "/inside", "x");
         }},
        {"a FIFO in the file's place",
         [](const std::string& f) {
             // Opening a FIFO for reading normally waits for a writer, so a plain open of this
             // path would hang the test.
             fs::create_directories(fs::path(f).parent_path());
             ASSERT_EQ(mkfifo(f.c_str(), 0600), 0);
         }},
        {"a file in the folder's place",
         [](const std::string& f) {
             // Here the parent folder's name is taken by an ordinary file, so no path below it can
             // be created.
             fs::create_directories(fs::path(f).parent_path().parent_path());
             WriteAll(fs::path(f).parent_path().string(), "not a folder");
         }},
    };
    SettingsInProgramFile = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ForgetUserFile();
        fs::remove(fs::path(UserFile()).parent_path());
        // Drops the message kept from the case before, so the one checked below was produced by
        // this case.
        ForgetSettingsNotStored();
        c.make(UserFile());
        EndIfFailed(ReadSettings());
        PrintSettings.pageLength = 50;
        EndIfFailed(WriteSettings());
        PrintSettings.pageWidth = 51;
        EndIfFailed(WriteSettings());
        EXPECT_EQ(PrintSettings.pageLength, 50);
        EXPECT_EQ(PrintSettings.pageWidth, 51);
        EXPECT_NE(SettingsNotStored().find("could not be stored in " + UserFile()), std::string::npos)
            << SettingsNotStored();
        // The only entry is the obstacle's own top folder or file, so the failed attempts left
        // nothing beside it.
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
    // Two steps down lead to the first Epson choice, Enter picks it, and Esc leaves the dialog,
    // which triggers the write-back that fails.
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
    // The search goes on behind the first hit. The dialog was left three times, yet the message
    // must appear once.
    EXPECT_EQ(console.find("could not be stored", first + 1), std::string::npos) << console;
    EXPECT_EQ(console.find("Runtime error"), std::string::npos) << console;
}

TEST_F(OwnFile, ALinkInTheUserFilesPlaceIsReplacedNotFollowed) {
    SettingsInProgramFile = false;
    const std::string target = dir + "/elsewhere";
    // A valid record with the length 0x20. Reading through the link would give 32 in place of the
    // default 103.
    const std::string record("\xCD\xAB\x20\x30\x01\x02", 6);
    WriteAll(target, record);
    fs::create_directories(fs::path(UserFile()).parent_path());
    fs::create_symlink(target, UserFile());
    // The link is not read through: the defaults.
    EndIfFailed(ReadSettings());
    EXPECT_EQ(PrintSettings.pageLength, DefaultSettings.pageLength);
    PrintSettings.pageWidth = 70;
    EndIfFailed(WriteSettings());
    EXPECT_FALSE(fs::is_symlink(UserFile()));
    EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x46\x03\x04", 6));
    EXPECT_EQ(ReadAll(target), record);
    EXPECT_TRUE(SettingsNotStored().empty()) << SettingsNotStored();
    // A dangling link and a link to a folder are replaced the same way.
    for (const std::string& to : {dir + "/none", dir}) {
        // The write-back before left a regular file here, and a link cannot be created over an
        // existing name.
        fs::remove(UserFile());
        fs::create_symlink(to, UserFile());
        EndIfFailed(WriteSettings());
        EXPECT_FALSE(fs::is_symlink(UserFile())) << to;
        EXPECT_EQ(ReadAll(UserFile()), std::string("\xCD\xAB\x67\x46\x03\x04", 6)) << to;
    }
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(dir + "/none"));
    EXPECT_EQ(Entries(dir), 2);  // the program's copy and the link's old target
}

}  // namespace
