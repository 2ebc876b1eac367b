// The character font: the glyphs the board drawing relies on have exactly their
// dots, the ordinary characters are usable shapes, and the font generator refuses
// malformed drawings with the line at fault.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

extern const uint8_t CellFont[4096];

namespace {

constexpr int GlyphRows = 16;
constexpr uint8_t FullRow = 0xFF;
constexpr uint8_t LeftEdgeDots = 0xC0;
constexpr uint8_t RightEdgeDots = 0x01;
constexpr uint8_t RightmostDot = 0x01;

// One row of the glyph for a code.
uint8_t Row(int code, int row) { return CellFont[code * GlyphRows + row]; }

// True if the dot in the given row and column (0 = leftmost) of a glyph is set.
bool Dot(int code, int row, int column) { return (Row(code, row) & (0x80 >> column)) != 0; }

struct EdgeCase {
    int code;
    bool top, bottom, left, right;
};

// The square-edge glyphs and the edges each one carries.
constexpr EdgeCase EdgeCases[] = {
    {0xC6, true, false, false, false}, {0xC7, false, true, false, false}, {0xC8, true, true, false, false},
    {0xC9, true, false, true, false},  {0xCA, true, false, false, true},  {0xCB, false, true, true, false},
    {0xCC, false, true, false, true},  {0xCD, true, true, true, false},   {0xCE, true, true, false, true},
    {0xCF, false, false, true, false}, {0xD0, false, false, false, true},
};

TEST(CellFont, EdgeGlyphsHoldTheirEdgesAndNothingElse) {
    for (const EdgeCase& e : EdgeCases) {
        for (int r = 0; r < GlyphRows; ++r) {
            uint8_t expected = 0;
            if (e.top && r == 0) expected |= FullRow;
            if (e.bottom && r == GlyphRows - 1) expected |= FullRow;
            if (e.left) expected |= LeftEdgeDots;
            if (e.right) expected |= RightEdgeDots;
            EXPECT_EQ(Row(e.code, r), expected) << "glyph " << std::hex << e.code << " row " << std::dec << r;
        }
    }
}

TEST(CellFont, PositionDiamond) {
    constexpr uint8_t Diamond[GlyphRows] = {0x00, 0x00, 0x00, 0x18, 0x18, 0x3C, 0x7E, 0xFF,
                                            0xFF, 0x7E, 0x3C, 0x18, 0x18, 0x00, 0x00, 0x00};
    for (int r = 0; r < GlyphRows; ++r) EXPECT_EQ(Row(0xE8, r), Diamond[r]) << "row " << r;
}

TEST(CellFont, TwoVerticalBars) {
    constexpr uint8_t Bars = 0x66;
    for (int r = 0; r < GlyphRows; ++r) EXPECT_EQ(Row(0xE9, r), Bars) << "row " << r;
}

TEST(CellFont, BothSmallSWithCaronAreTheSameGlyph) {
    for (int r = 0; r < GlyphRows; ++r) EXPECT_EQ(Row(0xA8, r), Row(0xE7, r)) << "row " << r;
}

// True if any dot of the glyph is set.
bool HasDots(int code) {
    for (int r = 0; r < GlyphRows; ++r)
        if (Row(code, r) != 0) return true;
    return false;
}

TEST(CellFont, PrintableAsciiGlyphsAreDrawnAndLeaveRoomBetweenCharacters) {
    // Header lines put characters side by side: the rightmost dot column and the
    // bottom row stay clear so that neighbouring characters and lines never touch.
    for (int c = 0x21; c <= 0x7E; ++c) {
        EXPECT_TRUE(HasDots(c)) << "glyph " << std::hex << c << " is empty";
        for (int r = 0; r < GlyphRows; ++r)
            EXPECT_EQ(Row(c, r) & RightmostDot, 0) << "glyph " << std::hex << c << " row " << std::dec << r;
        EXPECT_EQ(Row(c, GlyphRows - 1), 0) << "glyph " << std::hex << c << " uses the bottom row";
    }
}

TEST(CellFont, PrintableAsciiGlyphsAreAllDifferent) {
    for (int a = 0x21; a <= 0x7E; ++a) {
        for (int b = a + 1; b <= 0x7E; ++b) {
            bool same = true;
            for (int r = 0; r < GlyphRows && same; ++r) same = Row(a, r) == Row(b, r);
            EXPECT_FALSE(same) << "glyphs " << std::hex << a << " and " << b << " are identical";
        }
    }
}

TEST(CellFont, SymbolsTheScreenAndDialogsUseAreDrawn) {
    // smiling face, arrows up and down, one half, degree sign, check mark
    for (int c : {0x01, 0x18, 0x19, 0xAB, 0xF8, 0xFB}) EXPECT_TRUE(HasDots(c)) << "glyph " << std::hex << c;
    EXPECT_FALSE(HasDots(0x20)) << "space must be blank";
}

struct BoxCase {
    int code;
    bool left, right, up, down;
};

// The single-line box characters of the screen frames and the arms each one has.
constexpr BoxCase BoxCases[] = {
    {0xB3, false, false, true, true}, {0xC4, true, true, false, false}, {0xDA, false, true, false, true},
    {0xBF, true, false, false, true}, {0xC0, false, true, true, false}, {0xD9, true, false, true, false},
    {0xC3, false, true, true, true},  {0xB4, true, false, true, true},  {0xC2, true, true, false, true},
    {0xC1, true, true, true, false},  {0xC5, true, true, true, true},
};

TEST(CellFont, BoxCharactersJoinIntoContinuousFrames) {
    // The horizontal line's row and the vertical line's column, taken from C4h and B3h.
    int lineRow = -1;
    for (int r = 0; r < GlyphRows; ++r)
        if (Row(0xC4, r) == FullRow) lineRow = r;
    int lineColumn = -1;
    for (int col = 0; col < 8; ++col) {
        bool full = true;
        for (int r = 0; r < GlyphRows; ++r) full = full && Dot(0xB3, r, col);
        if (full) lineColumn = col;
    }
    ASSERT_GE(lineRow, 0) << "C4h has no full row";
    ASSERT_GE(lineColumn, 0) << "B3h has no full column";
    for (const BoxCase& b : BoxCases) {
        EXPECT_EQ(Dot(b.code, lineRow, 0), b.left) << "glyph " << std::hex << b.code << " left arm";
        EXPECT_EQ(Dot(b.code, lineRow, 7), b.right) << "glyph " << std::hex << b.code << " right arm";
        EXPECT_EQ(Dot(b.code, 0, lineColumn), b.up) << "glyph " << std::hex << b.code << " upper arm";
        EXPECT_EQ(Dot(b.code, GlyphRows - 1, lineColumn), b.down) << "glyph " << std::hex << b.code << " lower arm";
    }
}

// Reads a whole text file into lines.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Runs the font generator on the given lines; returns its exit code and its message.
int RunGenerator(const std::vector<std::string>& lines, std::string& message) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    const std::string stem = "quadr_font_test_" + std::to_string(getpid());
    const std::string input = (dir / (stem + ".txt")).string();
    const std::string output = (dir / (stem + ".cpp")).string();
    {
        std::ofstream out(input);
        for (const std::string& l : lines) out << l << "\n";
    }
    const std::string command = std::string(QUADR_BINARY_DIR) + "/quadr_gen font " + input + " " + output + " 2>&1";
    message.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) message += buf;
    const int status = pclose(pipe);
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Index of the first line that starts with the given text.
size_t FindLine(const std::vector<std::string>& lines, const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind(start, 0) == 0) return i;
    return lines.size();
}

// Removes the header and the 16 rows of one glyph.
void EraseGlyph(std::vector<std::string>& lines, const std::string& header) {
    const auto at = lines.begin() + static_cast<std::ptrdiff_t>(FindLine(lines, header));
    lines.erase(at, at + 1 + GlyphRows);
}

struct BrokenCase {
    const char* name;
    void (*breakIt)(std::vector<std::string>&);
    const char* anchor;  // header of the glyph the faulty line is counted from, or nullptr
    int delta;           // the faulty line's distance from that header
    const char* message; // expected part of the generator's message
};

const BrokenCase BrokenCases[] = {
    {"row too short", [](std::vector<std::string>& l) { l[FindLine(l, "glyph 41") + 3] = "#######"; }, "glyph 41", 3,
     "glyph 41 row 3: expected 8 characters"},
    {"foreign dot", [](std::vector<std::string>& l) { l[FindLine(l, "glyph 41") + 1] = "...x...."; }, "glyph 41", 1,
     "glyph 41 row 1: expected 8 characters"},
    {"code twice", [](std::vector<std::string>& l) { l[FindLine(l, "glyph 42")].replace(6, 2, "41"); }, "glyph 42", 0,
     "glyph 41 defined twice"},
    {"code missing", [](std::vector<std::string>& l) { EraseGlyph(l, "glyph 7E"); }, nullptr, 0, "glyph 7E missing"},
    {"glyph cut short", [](std::vector<std::string>& l) { l.resize(FindLine(l, "glyph FF") + 10); }, "glyph FF", 9,
     "glyph FF ends after 9 of 16 rows"},
    {"comment in the wrong form", [](std::vector<std::string>& l) { l.insert(l.begin(), "# a comment"); }, nullptr, 0,
     "line 1: expected a glyph header"},
    {"bad header", [](std::vector<std::string>& l) { l[FindLine(l, "glyph 30")] = "glyph 3G zero"; }, "glyph 30", 0,
     "expected a glyph header"},
    {"row after a glyph's 16", [](std::vector<std::string>& l) { l[FindLine(l, "glyph 31") - 1] = "........"; },
     "glyph 31", -1, "expected a glyph header"},
};

TEST(FontGenerator, AcceptsTheFontFile) {
    std::string message;
    EXPECT_EQ(RunGenerator(ReadLines(std::string(QUADR_SOURCE_DIR) + "/data/font.txt"), message), 0) << message;
}

TEST(FontGenerator, RefusesBrokenDrawingsWithTheLineAtFault) {
    const std::vector<std::string> good = ReadLines(std::string(QUADR_SOURCE_DIR) + "/data/font.txt");
    ASSERT_FALSE(good.empty());
    for (const BrokenCase& b : BrokenCases) {
        std::vector<std::string> lines = good;
        b.breakIt(lines);
        std::string message;
        EXPECT_EQ(RunGenerator(lines, message), 1) << b.name;
        EXPECT_NE(message.find(b.message), std::string::npos) << b.name << ": " << message;
        if (b.anchor != nullptr) {
            const long line = static_cast<long>(FindLine(good, b.anchor)) + 1 + b.delta;
            const std::string where = "line " + std::to_string(line) + ": ";
            EXPECT_NE(message.find(where), std::string::npos) << b.name << ": " << message;
        }
    }
}

}  // namespace
