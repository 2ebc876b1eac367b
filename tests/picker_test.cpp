// The file picker: the list of matching names in directory order, the remembered
// position of each kind, Esc, hidden files, long names and the 255-name limit.
#include <dirent.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "model/params.h"
#include "screen/platform/headless.h"
#include "screen/toolkit.h"
#include "shell/picker.h"
#include "shell/shell.h"
#include "tests/files_support.h"
#include "tests/harness.h"

namespace {

constexpr uint8_t Highlight = 0x1A;
// The first cell of the list, one column and one row inside the box, whose corner is at column 8,
// row 5.
constexpr int ListCol = 9, ListTop = 6;

// The names of the directory ending in the extension (any case), in directory order.
std::vector<std::string> DirectoryOrder(const std::string& dir, const std::string& ext) {
    // The system returns names in no fixed order, so the tests read the directory themselves
    // instead of relying on the order in which they wrote the files.
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (const dirent* e = readdir(d)) {
        const std::string n = e->d_name;
        if (HasExtension(n, ext.c_str()) && std::filesystem::is_regular_file(dir + "/" + n)) names.push_back(n);
    }
    closedir(d);
    return names;
}

// The list row whose first cell is highlighted, counted from 1; 0 when none.
int HighlightedRow(const Session& s, int rows) {
    // Counting from 1 matches the remembered positions, which leaves 0 free for "none".
    for (int r = 0; r < rows; ++r)
        if (s.Attr(ListCol, ListTop + r) == Highlight) return r + 1;
    return 0;
}

TEST(Picker, ShowsNoListForAnEmptyDirectory) {
    InTempDir dir;
    WriteBytes("notes.txt", "x");
    // The name matches the pattern, but it is a directory, so the picker must still find nothing
    // to list.
    std::filesystem::create_directory("folder.pdt");
    FileName = "before";
    uint16_t remembered = 3;
    // This key would choose an entry if a list did open. With nothing to list it must stay in the
    // queue, and the ReadKeyRaw below takes it out again so that later tests do not read it.
    HeadlessPushKey(BiosKey{13, 28});
    EXPECT_FALSE(PickFile("*.pdt", " PDT ", remembered));
    EXPECT_FALSE(HeadlessQueueEmpty());  // no key was read
    EXPECT_EQ(FileName, "before");
    EXPECT_EQ(remembered, 3);
    ReadKeyRaw();

    Session s;
    const uint8_t under = s.Char(8, 5);
    s.Press(Keys::Alt('l'));
    EXPECT_EQ(s.Char(8, 5), under);
    EXPECT_EQ(s.Text(9, 4, 8), "        ");
}

TEST(Picker, ListsMatchingFilesInDirectoryOrderHiddenOnesIncluded) {
    Session s;
    for (const char* name : {"alpha.pdt", "Beta.PDT", ".hidden.pdt", "longername.pdt", "gamma.pDt"})
        s.WriteFile(name, ".....\r\n");
    s.WriteFile("other.bin", "");
    // This name has no point before "pdt", so it has no extension and must not be listed.
    s.WriteFile("pdt", "");
    std::filesystem::create_directory(s.Dir() + "/dir.pdt");
    const std::vector<std::string> order = DirectoryOrder(s.Dir(), ".pdt");
    ASSERT_EQ(order.size(), 5u);
    s.Press(Keys::Alt('l'));
    EXPECT_EQ(s.Char(8, 5), 0xDA);
    // The title starts one cell into the top border, hence the substr.
    EXPECT_EQ(s.Text(9, 5, 8).substr(1, 5), " PDT ");
    for (size_t k = 0; k < order.size(); ++k) {
        std::string base = BaseName(order[k], ".pdt");
        EXPECT_EQ(s.Text(ListCol, ListTop + static_cast<int>(k), 8), PadTo(base, 8)) << k;
    }
    // The box is only as tall as the list.
    EXPECT_EQ(s.Char(8, ListTop + 5), 0xC0);
    EXPECT_EQ(HighlightedRow(s, 5), 1);
}

TEST(Picker, RemembersThePositionOfEachKind) {
    Session s;
    for (const char* name : {"a.pdt", "b.pdt", "c.pdt", "d.pdt"}) s.WriteFile(name, ".....\r\n");
    for (const char* name : {"x.BIN", "y.bin"}) s.WriteFile(name, "");
    const std::vector<std::string> order = DirectoryOrder(s.Dir(), ".pdt");
    // The list opens on entry 1, and two Downs lead to entry 3, which is order[2]. The visit to
    // the other list in between must not change this position, and that list starts on its own
    // entry 1.
    s.Send({Keys::Alt('l'), Keys::Down, Keys::Down, Keys::Enter});
    EXPECT_EQ(s.Text(9, 4, 8), PadTo(BaseName(order[2], ".pdt"), 8));
    s.Press(Keys::Alt('l'));
    EXPECT_EQ(HighlightedRow(s, 4), 3);
    s.Press(Keys::Esc);
    s.Press(Keys::Alt('b'));
    EXPECT_EQ(HighlightedRow(s, 2), 1);
    s.Press(Keys::Esc);
    s.Press(Keys::Alt('l'));
    EXPECT_EQ(HighlightedRow(s, 4), 3);
}

TEST(Picker, EscLeavesFileNameAndPositionAsTheyWere) {
    InTempDir dir;
    WriteBytes("one.pdt", ".");
    WriteBytes("two.pdt", ".");
    FileName = "keep";
    uint16_t remembered = 1;
    // Down moves the highlight to entry 2, so a picker that stored the position on every move
    // would fail the check for 1 below.
    HeadlessPushKey(BiosKey{0, 80});  // Down
    HeadlessPushKey(BiosKey{27, 1});  // Esc
    EXPECT_FALSE(PickFile("*.pdt", " PDT ", remembered));
    EXPECT_EQ(FileName, "keep");
    EXPECT_EQ(remembered, 1);
}

TEST(Picker, ChoosesALongNameInFullAndOpensItUnderItsRealName) {
    InTempDir dir;
    WriteBytes("averylongname.PDT", ".");
    uint16_t remembered = 1;
    HeadlessPushKey(BiosKey{13, 28});
    ASSERT_TRUE(PickFile("*.pdt", " PDT ", remembered));
    // FileName holds the name without its extension, while PickedFileName keeps it exactly as in
    // the directory. ExistingName gets from the first to the second although the case of the
    // extension differs.
    EXPECT_EQ(FileName, "averylongname");
    EXPECT_EQ(PickedFileName, "averylongname.PDT");
    EXPECT_EQ(ExistingName(FileName, ".pdt"), "averylongname.PDT");
}

TEST(Picker, ShowsWhatTheScreenCanOfAUtf8NameAndOpensTheRealName) {
    // Name, what the list and the file-name field show of it: the font's codes, "?"
    // for what the font has no shape for.
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"caf\xC3\xA9.pdt", "caf\x82    "},                         // e acute: code 82h
        {"\xE6\x97\xA5\xE6\x9C\xAC.pdt", "??      "},                // two CJK characters
        {"\xCE\xB1\xCE\xB2\xE2\x86\x92x.pdt", "\xE0?\x1Ax    "},  // alpha, beta (none), an arrow, x
        {"caf\xE9.pdt", "caf?    "},                                  // Latin-1, not UTF-8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        s.WriteFile(c.name, "shown\r\n.....\r\n");
        s.Press(Keys::Alt('l'));
        EXPECT_EQ(s.Text(ListCol, ListTop, 8), c.shown);
        s.Press(Keys::Enter);
        ASSERT_FALSE(s.Exited()) << s.Console();
        EXPECT_EQ(s.Text(9, 4, 8), c.shown);
        // The comment from the file on the screen shows that the real name was opened, even where
        // the list could show only "?".
        EXPECT_EQ(s.Text(12, 24, 5), "shown");
    }
}

TEST(Picker, ANameTypedWithAccentsIsSavedAsUtf8) {
    Session s;
    // The Dels clear the field before the new name is typed. Code 90h is the accented letter in
    // the screen's font, and it becomes the two bytes C3 89 in the file name.
    s.Send({Keys::Alt('d'), Keys::Alt('f'), Keys::Del, Keys::Del, Keys::Del, Keys::Del, Keys::Del, Keys::Del,
            Keys::Del, Keys::Ch('C'), Keys::Ch('A'), Keys::Ch('F'), Keys::Ch('\x90'), Keys::Enter, Keys::Alt('s')});
    ASSERT_FALSE(s.Exited()) << s.Console();
    EXPECT_EQ(s.Text(9, 4, 8), "CAF\x90    ");
    EXPECT_TRUE(s.FileExists("CAF\xC3\x89.pdt"));  // E acute in UTF-8
}

TEST(Picker, AStalePositionStartsOnTheLastEntry) {
    InTempDir dir;
    WriteBytes("one.bin", "");
    WriteBytes("two.bin", "");
    // Only two files exist, so 7 is past the end. The picker starts on entry 2, and Enter stores
    // that position in place of 7.
    uint16_t remembered = 7;
    HeadlessPushKey(BiosKey{13, 28});
    ASSERT_TRUE(PickFile("*.bin", " BIN ", remembered));
    EXPECT_EQ(remembered, 2);
}

TEST(Picker, ListsAtMost255Names) {
    InTempDir dir;
    for (int i = 0; i < 300; ++i) WriteBytes(std::string("f").append(std::to_string(i)).append(".pdt"), "");
    uint16_t remembered = 1;
    // End goes to the last entry and Enter stores its position, so remembered shows how long the
    // list is: 255 of the 300 files.
    HeadlessPushKey(BiosKey{0, 79});  // End
    HeadlessPushKey(BiosKey{13, 28});
    ASSERT_TRUE(PickFile("*.pdt", " PDT ", remembered));
    EXPECT_EQ(remembered, 255);
}

}  // namespace
