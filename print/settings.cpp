// The printer settings record at the end of the program's own file and its dialog.
//
// Only a program run where it was built keeps its settings in its own file: an
// installed program's file belongs to the package manager, so an installed program
// keeps them in the user's settings file alone (SettingsInProgramFile).
//
// Linux does not let a running executable be opened for writing, so the record is
// read with a read-only opening at start-up, and written back by writing the whole
// file anew beside the old one (same permissions) and renaming it over it. That is
// done only while the file is still the one read at start-up (a rebuild meanwhile
// keeps its own bytes) and only to a file the user owns and may write. Where the
// program's file cannot be rewritten that way, the same 6 bytes go into the user's
// own settings file, which, when it holds a record, is read at start-up in place of
// the program file's. Where neither can be written the values last for the run only,
// and the program says so once as it ends: the user's settings file never ends the
// program with a run-time error.
#include "print/settings.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "screen/platform.h"
#include "screen/toolkit.h"
#include "shell/shell.h"

PrintSettingsRecord PrintSettings = DefaultSettings;
int32_t SettingsPosition = 0;
bool SettingsInProgramFile = false;

namespace {

constexpr uint16_t HelpSettings = 11;

// The dialog's window: frame corner, interior size, the item rows and columns.
constexpr uint8_t DialogLeft = 28, DialogTop = 5, DialogWidth = 10, DialogHeight = 14;
constexpr int ItemCount = 10;
constexpr int ValueCol = 4, ValueWidth = 4;
constexpr int CheckCol = 2;
constexpr int EpsonCheckBase = 5;   // the check mark of choice m stands on row 5 + m
constexpr int LaserCheckBase = 10;  // and of choice r on row 10 + r
constexpr uint8_t CheckMark = 0xFB;
constexpr int FirstEpsonItem = 3, FirstLaserItem = 7;

// The interior row of each item, [0] unused.
constexpr int ItemRows[ItemCount + 1] = {0, 2, 4, 6, 7, 8, 9, 11, 12, 13, 14};

// The labels of the 14 interior rows.
constexpr const char* DialogLabels[DialogHeight] = {
    "PAGELENGTH", "        \" ", "PAGE WIDTH", "        \" ", "---EPSON--", EpsonChoices[1].label,
    EpsonChoices[2].label, EpsonChoices[3].label, EpsonChoices[4].label, "-LASERJET-",
    LaserChoices[1].label, LaserChoices[2].label, LaserChoices[3].label, LaserChoices[4].label,
};

// The record as its 6 file bytes.
void EncodeRecord(const PrintSettingsRecord& r, uint8_t* bytes) {
    bytes[0] = static_cast<uint8_t>(r.magic & 0xFF);
    bytes[1] = static_cast<uint8_t>(r.magic >> 8);
    bytes[2] = r.pageLength;
    bytes[3] = r.pageWidth;
    bytes[4] = r.epsonMode;
    bytes[5] = r.laserResolution;
}

// The record from its 6 file bytes.
PrintSettingsRecord DecodeRecord(const uint8_t* bytes) {
    PrintSettingsRecord r;
    r.magic = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    r.pageLength = bytes[2];
    r.pageWidth = bytes[3];
    r.epsonMode = bytes[4];
    r.laserResolution = bytes[5];
    return r;
}

// A choice the dialog can make.
bool ValidChoice(uint8_t choice) { return choice >= 1 && choice <= ChoiceCount; }

// Reads exactly size bytes at offset; false on a short read.
bool ReadAt(int fd, uint8_t* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = pread(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) RunError(IoErrorNumber(errno, false), "reading the settings");
        if (n == 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

// The program's own file as found at start-up, kept for the write-backs: once the
// file has been replaced, the system's name for the running program's file names
// the old one, which is gone.
std::string SettingsFile;

// What the program's own file was when it was read: write-backs go only into that
// same file.
struct FileIdentity {
    dev_t device;
    ino_t inode;
    off_t size;
};
FileIdentity SettingsIdentity = {};

// True once the record lives in the user's settings file: read from it at start-up,
// or written to it because the program's file could not be rewritten.
bool InUserFile = false;

// The user's settings file and its folder, below the folder where the user's
// programs keep their settings.
constexpr const char* UserFilePath = "/quadr/printer-settings";
constexpr const char* UserFileFolder = "/quadr";
constexpr const char* DefaultConfigFolder = "/.config";
// Permissions of the folders made for the user's settings.
constexpr mode_t UserFolderMode = 0700;

// The folder of the user's settings: $XDG_CONFIG_HOME when it is an absolute path,
// else .config in the home folder; empty when unknown.
std::string ConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config != nullptr && config[0] == '/') return config;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') return {};
    return std::string(home) + DefaultConfigFolder;
}

// The program's own file with links resolved, so that the rename replaces the file
// itself; empty when unknown.
std::string OwnFile() {
    const char* path = PlatformOwnPath();
    if (path == nullptr || path[0] == '\0') return {};
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) return {};
    return resolved;
}

// True when the open file is the one read at start-up.
bool SameFile(const struct stat& st) {
    return st.st_dev == SettingsIdentity.device && st.st_ino == SettingsIdentity.inode &&
           st.st_size == SettingsIdentity.size;
}

// Why the settings could not be stored, said once when the program ends; empty
// while nothing failed.
std::string NotStored;

// Notes the first failure to store the settings: the values last for the run.
void NoteNotStored(const std::string& path, int err) {
    if (NotStored.empty())
        NotStored = "The printer settings could not be stored in " + path + " (" + std::strerror(err) +
                    "); they lasted for this run only.";
}

// The record from the user's settings file; false when there is none, or it is not
// a regular file of exactly one record with its magic. A symbolic link in its place
// is not followed (the next write-back replaces it), and a failed read passes the
// file over as well: this file never ends the program.
bool ReadUserFile(PrintSettingsRecord& record) {
    const std::string folder = ConfigFolder();
    if (folder.empty()) return false;
    const int fd = open((folder + UserFilePath).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) return false;
    struct stat st;
    uint8_t bytes[SettingsRecordSize];
    bool read = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == SettingsRecordSize;
    for (size_t done = 0; read && done < sizeof bytes;) {
        const ssize_t n = pread(fd, bytes + done, sizeof bytes - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        read = n > 0;
        if (read) done += static_cast<size_t>(n);
    }
    close(fd);
    if (!read || DecodeRecord(bytes).magic != SettingsMagic) return false;
    record = DecodeRecord(bytes);
    return true;
}

// Writes the record into the user's settings file, making its folders: into a new
// file of the folder, flushed, then renamed over the old one. The name is the
// program's own, not a document of the user's, so a file or a symbolic link there is
// replaced by a file of its own, never followed. A failure keeps the
// values for the run and is noted, never a run-time error.
void WriteUserFile() {
    const std::string folder = ConfigFolder();
    if (folder.empty()) return NoteNotStored("the user's settings folder (no HOME)", ENOENT);
    const std::string path = folder + UserFilePath;
    for (const std::string& made : {folder, folder + UserFileFolder})
        if (mkdir(made.c_str(), UserFolderMode) != 0 && errno != EEXIST) return NoteNotStored(path, errno);
    // A FIFO or a device node put there is never renamed over.
    struct stat at {};
    if (lstat(path.c_str(), &at) == 0 && !S_ISREG(at.st_mode) && !S_ISLNK(at.st_mode) && !S_ISDIR(at.st_mode))
        return NoteNotStored(path, EEXIST);
    std::string temp = folder + UserFileFolder + "/.printer-settings.XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return NoteNotStored(path, errno);
    uint8_t record[SettingsRecordSize];
    EncodeRecord(PrintSettings, record);
    size_t done = 0;
    int err = 0;
    while (done < sizeof record && err == 0) {
        const ssize_t n = write(fd, record + done, sizeof record - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) err = n < 0 ? errno : ENOSPC;
        else done += static_cast<size_t>(n);
    }
    if (err == 0 && fsync(fd) != 0) err = errno;
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && rename(temp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        unlink(temp.c_str());
        return NoteNotStored(path, err);
    }
    InUserFile = true;
}

// How a write-back into the program's own file went.
enum class OwnFileWrite : uint8_t {
    Written,
    NotWritable,  // the user may not rewrite it: the user's settings file takes the record
    NotTheSame,   // gone or replaced since start-up: the values last for the run
};

// The program's own file written anew beside itself with the record at its place,
// when it is still the file read at start-up and the user owns it and may write it.
OwnFileWrite WriteOwnFile() {
    if (SettingsPosition <= 0 || SettingsFile.empty()) return OwnFileWrite::NotWritable;
    const int in = open(SettingsFile.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0) return errno == ENOENT || errno == ENOTDIR ? OwnFileWrite::NotTheSame : OwnFileWrite::NotWritable;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode) || !SameFile(st)) {
        close(in);
        return OwnFileWrite::NotTheSame;
    }
    // Another user's file, or one without the owner's write permission, is never
    // replaced, even where the folder would allow it.
    if (st.st_uid != geteuid() || (st.st_mode & S_IWUSR) == 0) {
        close(in);
        return OwnFileWrite::NotWritable;
    }
    // The new contents: everything before the record's place, the record, and
    // whatever followed the old record's 6 bytes.
    const size_t size = static_cast<size_t>(st.st_size);
    std::vector<uint8_t> contents(size);
    if (size > 0 && !ReadAt(in, contents.data(), size, 0)) RunError(ErrRead, "reading " + SettingsFile);
    close(in);
    const size_t place = std::min(static_cast<size_t>(SettingsPosition), size);
    if (contents.size() < place + SettingsRecordSize) contents.resize(place + SettingsRecordSize);
    EncodeRecord(PrintSettings, contents.data() + place);
    SaveFile out;
    if (!TryBeginSave(SettingsFile, out)) return OwnFileWrite::NotWritable;  // a folder the user may not write
    SaveBytes(out, contents.data(), contents.size());
    // The new file is the one the next write-back must find.
    struct stat written;
    if (fstat(out.fd, &written) == 0) SettingsIdentity = {written.st_dev, written.st_ino, written.st_size};
    CommitSave(out);
    SettingsPosition = static_cast<int32_t>(place);
    return OwnFileWrite::Written;
}

// A value in tenths of an inch as the dialog shows it: one decimal in 4 characters.
std::string TenthsText(uint8_t tenths) {
    const std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    return std::string(static_cast<size_t>(ValueWidth) - text.size(), ' ') + text;
}

// Puts the dialog's interior row text (characters only) at interior column col.
void PutInterior(int col, int row, std::string_view text) {
    WriteAt(DialogLeft + col, DialogTop + row, text);
}

// The two check marks, or spaces in their place.
void PutCheckMarks(uint8_t c) {
    WriteAt(DialogLeft + CheckCol, DialogTop + EpsonCheckBase + PrintSettings.epsonMode, 1, &c);
    WriteAt(DialogLeft + CheckCol, DialogTop + LaserCheckBase + PrintSettings.laserResolution, 1, &c);
}

// Runs the line editor over item 1's or item 2's value field and stores an accepted value.
void EditValue(uint8_t& field, int row) {
    std::bitset<256> enterOnly;
    enterOnly.set(Key::Enter);
    EditLine(ValueCol, row, ValueWidth, enterOnly, false, AttrBright);
    if (LastKey == Key::Esc) return;
    const int tenths = ParseTenths(EditResult);
    if (tenths >= 0) field = static_cast<uint8_t>(tenths);
}

// The key a mouse event stands for in the dialog: the wheel is Up or Down, a click
// outside the window Esc, a second click on the highlighted item Enter; any other
// click on an item highlights it.
uint8_t DialogMouseKey(int& item, int& clicked) {
    const int right = DialogLeft + DialogWidth + 1;
    const uint8_t k = MouseBoxKey(DialogLeft, DialogTop, right, DialogTop + DialogHeight + 1);
    if (k != 0 || LastMouse.action != MouseAction::Click) return k;
    if (LastMouse.col == DialogLeft || LastMouse.col == right) return 0;
    for (int i = 1; i <= ItemCount; ++i) {
        if (LastMouse.row != DialogTop + ItemRows[i]) continue;
        const uint8_t enter = MouseItemKey(i, item, clicked);
        item = i;
        return enter;
    }
    return 0;
}

}  // namespace

// Leading spaces, digits, an optional point with digits; only the first decimal counts.
int ParseTenths(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    int whole = 0;
    int firstDecimal = 0;
    bool anyDigit = false;
    bool nonZero = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        anyDigit = true;
        nonZero = nonZero || text[i] != '0';
        whole = whole * 10 + (text[i] - '0');
        if (whole > 255) return -1;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (bool first = true; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, first = false) {
            anyDigit = true;
            nonZero = nonZero || text[i] != '0';
            if (first) firstDecimal = text[i] - '0';
        }
    }
    if (!anyDigit || i != text.size() || !nonZero) return -1;
    const int tenths = whole * 10 + firstDecimal;
    return tenths <= 255 ? tenths : -1;
}

// The last 6 bytes of the program's own file, opened for reading only, or the user's
// settings file when it holds a record.
void ReadSettings() {
    SettingsPosition = 0;
    SettingsIdentity = {};
    bool valid = false;
    SettingsFile = SettingsInProgramFile ? OwnFile() : std::string();
    const std::string& path = SettingsFile;
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= SettingsRecordSize &&
            st.st_size - SettingsRecordSize <= INT32_MAX) {
            SettingsIdentity = {st.st_dev, st.st_ino, st.st_size};
            SettingsPosition = static_cast<int32_t>(st.st_size - SettingsRecordSize);
            uint8_t bytes[SettingsRecordSize];
            if (ReadAt(fd, bytes, sizeof bytes, SettingsPosition)) {
                PrintSettings = DecodeRecord(bytes);
                valid = PrintSettings.magic == SettingsMagic;
            }
        }
        close(fd);
    }
    if (!valid) {
        PrintSettings = DefaultSettings;
        if (SettingsPosition > 0) SettingsPosition += SettingsRecordSize;
    }
    InUserFile = ReadUserFile(PrintSettings);
    // A record that names no defined density gets the default one, so that the
    // outputs and the dialog's check marks always have a choice to stand on.
    if (!ValidChoice(PrintSettings.epsonMode)) PrintSettings.epsonMode = DefaultSettings.epsonMode;
    if (!ValidChoice(PrintSettings.laserResolution)) PrintSettings.laserResolution = DefaultSettings.laserResolution;
}

// The record into the program's own file where that can be rewritten, else into
// the user's settings file; nothing when the program's file has been replaced.
void WriteSettings() {
    if (SettingsInProgramFile && !InUserFile && WriteOwnFile() != OwnFileWrite::NotWritable) return;
    WriteUserFile();
}

const std::string& SettingsNotStored() { return NotStored; }

void ForgetSettingsNotStored() { NotStored.clear(); }

// The window of page sizes and densities: Up and Down move, Enter changes, Esc
// leaves and writes the record back.
void RunSettingsDialog() {
    if (!PushWindow()) return;
    HelpContext = HelpSettings;
    DrawFrame(FrameSpec{1, DialogLeft, DialogTop, DialogWidth, DialogHeight, AttrBox, " Setting "});
    for (int row = 1; row <= DialogHeight; ++row) PutInterior(1, row, DialogLabels[row - 1]);
    int item = 1;
    int clicked = 0;  // the item the last click fell on
    uint8_t key = 0;
    do {
        PutInterior(ValueCol, ItemRows[1], TenthsText(PrintSettings.pageLength));
        PutInterior(ValueCol, ItemRows[2], TenthsText(PrintSettings.pageWidth));
        PutCheckMarks(CheckMark);
        XorAttrAt(DialogLeft + 1, DialogTop + ItemRows[item], DialogWidth, AttrBright);
        key = GetKey();
        if (item >= FirstEpsonItem) PutCheckMarks(' ');
        XorAttrAt(DialogLeft + 1, DialogTop + ItemRows[item], DialogWidth, AttrBright);
        if (SpecialKey && key == Key::Mouse) key = DialogMouseKey(item, clicked);
        if (!SpecialKey) continue;
        switch (key) {
            case Key::Up: item = item == 1 ? ItemCount : item - 1; break;
            case Key::Down: item = item == ItemCount ? 1 : item + 1; break;
            case Key::Enter:
                if (item == 1) EditValue(PrintSettings.pageLength, ItemRows[1]);
                else if (item == 2) EditValue(PrintSettings.pageWidth, ItemRows[2]);
                else if (item < FirstLaserItem)
                    PrintSettings.epsonMode = static_cast<uint8_t>(item - FirstEpsonItem + 1);
                else PrintSettings.laserResolution = static_cast<uint8_t>(item - FirstLaserItem + 1);
                break;
            default: break;
        }
    } while (!(SpecialKey && key == Key::Esc));
    WriteSettings();
    PopWindow();
}
