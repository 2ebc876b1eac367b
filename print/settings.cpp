// The printer settings record at the end of the program's own file and its dialog.
//
// Linux does not let a running executable be opened for writing, so the record is
// read with a read-only opening at start-up, and written back by writing the whole
// file anew beside the old one (same permissions) and renaming it over it. Where
// that cannot be done (a read-only folder, an unknown path) the values last for the
// run only.
#include "print/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "screen/platform.h"
#include "screen/toolkit.h"
#include "shell/shell.h"

PrintSettingsRecord PrintSettings = DefaultSettings;
int32_t SettingsPosition = 0;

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

// Writes all size bytes; false with errno set on failure.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The program's own file as found at start-up, kept for the write-backs: once the
// file has been replaced, the system's name for the running program's file names
// the old one, which is gone.
std::string SettingsFile;

// The program's own file with links resolved, so that the rename replaces the file
// itself; empty when unknown.
std::string OwnFile() {
    const char* path = PlatformOwnPath();
    if (path == nullptr || path[0] == '\0') return {};
    char resolved[PATH_MAX];
    if (realpath(path, resolved) == nullptr) return {};
    return resolved;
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

// The last 6 bytes of the program's own file, opened for reading only.
void ReadSettings() {
    SettingsPosition = 0;
    bool valid = false;
    SettingsFile = OwnFile();
    const std::string& path = SettingsFile;
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= SettingsRecordSize &&
            st.st_size - SettingsRecordSize <= INT32_MAX) {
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
    // A record that names no defined density gets the default one, so that the
    // outputs and the dialog's check marks always have a choice to stand on.
    if (!ValidChoice(PrintSettings.epsonMode)) PrintSettings.epsonMode = DefaultSettings.epsonMode;
    if (!ValidChoice(PrintSettings.laserResolution)) PrintSettings.laserResolution = DefaultSettings.laserResolution;
}

// The program's own file written anew beside itself with the record at its place.
void WriteSettings() {
    if (SettingsPosition <= 0 || SettingsFile.empty()) return;
    const std::string path = SettingsFile;
    const int in = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(in);
        return;
    }
    // The new contents: everything before the record's place, the record, and
    // whatever followed the old record's 6 bytes.
    const size_t size = static_cast<size_t>(st.st_size);
    std::vector<uint8_t> contents(size);
    if (size > 0 && !ReadAt(in, contents.data(), size, 0))
        RunError(ErrRead, "reading " + path);
    close(in);
    size_t place = static_cast<size_t>(SettingsPosition);
    if (place > size) place = size;
    std::vector<uint8_t> fresh(contents.begin(), contents.begin() + static_cast<std::ptrdiff_t>(place));
    uint8_t record[SettingsRecordSize];
    EncodeRecord(PrintSettings, record);
    fresh.insert(fresh.end(), record, record + SettingsRecordSize);
    if (place + SettingsRecordSize < size)
        fresh.insert(fresh.end(), contents.begin() + static_cast<std::ptrdiff_t>(place + SettingsRecordSize),
                     contents.end());

    const size_t slash = path.rfind('/');
    std::string temp = path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".XXXXXX";
    const int out = mkstemp(temp.data());
    if (out < 0) return;  // a folder that cannot be written: the values last for this run
    if (fchmod(out, st.st_mode & 07777) != 0) {
        close(out);
        unlink(temp.c_str());
        return;
    }
    if (!WriteAll(out, fresh.data(), fresh.size()) || fsync(out) != 0) {
        const int err = errno;
        close(out);
        unlink(temp.c_str());
        RunError(IoErrorNumber(err, true), "writing " + temp);
    }
    if (close(out) != 0) {
        const int err = errno;
        unlink(temp.c_str());
        RunError(IoErrorNumber(err, true), "closing " + temp);
    }
    if (rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return;
    }
    SettingsPosition = static_cast<int32_t>(place);
}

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
