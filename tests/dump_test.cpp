// The example database dump: its size, its count, the records in directory order,
// the shapes that do not fit a record, and the 24-shape-line end.
#include <dirent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/fileio.h"
#include "tests/harness.h"

namespace {

constexpr size_t RecordSize = 67;

// The ".pdt" names of the directory in directory order.
std::vector<std::string> PdtOrder(const std::string& dir) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (const dirent* e = readdir(d))
        if (HasExtension(e->d_name, ".pdt")) names.push_back(e->d_name);
    closedir(d);
    return names;
}

// The comment characters of record k (from 0) of a dump.
std::string RecordComment(const std::string& dbs, size_t k) { return dbs.substr(2 + k * RecordSize + 6, 15); }

TEST(Dump, AnEmptyDirectoryGivesTwoZeroBytes) {
    Session s;
    s.Press(Keys::AltF9);
    EXPECT_FALSE(s.Exited());
    EXPECT_EQ(s.ReadFile("quadr.dbs"), std::string(2, '\0'));
}

TEST(Dump, OneRecordPerFileInDirectoryOrder) {
    Session s;
    s.WriteFile("first.pdt", "file one\r\n~X :5\r\n.....\r\n");
    s.WriteFile("second.PDT", "file two\r\n..\r\n..\r\n");
    s.WriteFile("third.pdt", "a comment longer than fifteen\r\n.\r\n");
    s.WriteFile("ignored.txt", ".\r\n");
    s.Press(Keys::AltF9);
    const std::string dbs = s.ReadFile("quadr.dbs");
    ASSERT_EQ(dbs.size(), 203u);
    EXPECT_EQ(dbs.substr(0, 2), std::string("\x03\x00", 2));
    const std::vector<std::string> order = PdtOrder(s.Dir());
    ASSERT_EQ(order.size(), 3u);
    for (size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE(order[k]);
        const std::string comment = RecordComment(dbs, k);
        const uint8_t* r = reinterpret_cast<const uint8_t*>(dbs.data()) + 2 + k * RecordSize;
        EXPECT_EQ(r[5], 16);
        if (order[k] == "first.pdt") {
            EXPECT_EQ(comment, "file one       ");
            EXPECT_EQ(r[0], 4);
            EXPECT_EQ(r[1], 0);
            EXPECT_EQ(GetWord(r + 2), 0x0010);  // X prohibited
            EXPECT_EQ(r[4], 5);
            EXPECT_EQ(r[21], 0xF8);
        } else if (order[k] == "second.PDT") {
            EXPECT_EQ(comment, "file two       ");
            EXPECT_EQ(r[0], 1);
            EXPECT_EQ(r[1], 1);
            EXPECT_EQ(GetWord(r + 2), 0);
            EXPECT_EQ(r[4], 12);  // no count line: 12 whatever came before
            EXPECT_EQ(r[21], 0xC0);
            EXPECT_EQ(r[22], 0xC0);
        } else {
            EXPECT_EQ(comment, "a comment longe");
            EXPECT_EQ(r[4], 12);
        }
    }
    // The working problem is the last file read, under its base name.
    EXPECT_FALSE(s.Exited());
}

TEST(Dump, LeavesOutAShapeTooBigForARecord) {
    Session s;
    std::string big;
    for (int r = 0; r < 16; ++r) big += std::string(17, '.') + "\r\n";
    s.WriteFile("big.pdt", big);
    s.WriteFile("small.pdt", ".\r\n");
    s.Press(Keys::AltF9);
    const std::string dbs = s.ReadFile("quadr.dbs");
    ASSERT_EQ(dbs.size(), 2 + RecordSize);
    EXPECT_EQ(dbs[0], 1);
}

TEST(Dump, A24thShapeLineEndsWithCode1AndKeepsTheOldDatabase) {
    Session s;
    s.WriteFile("quadr.dbs", std::string("\x00\x00", 2));
    std::string tall;
    for (int r = 0; r < 24; ++r) tall += ".\r\n";
    s.WriteFile("tall.pdt", tall);
    s.Press(Keys::AltF9);
    EXPECT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitCode(), 1);
    EXPECT_EQ(s.ReadFile("quadr.dbs"), std::string(2, '\0'));
    // No temporary file is left behind.
    int entries = 0;
    DIR* d = opendir(s.Dir().c_str());
    while (const dirent* e = readdir(d)) entries += std::string(e->d_name) == "." || std::string(e->d_name) == ".." ? 0 : 1;
    closedir(d);
    EXPECT_EQ(entries, 2);
}

}  // namespace
