// The print outputs: band and page layout, the ASCII text, the Epson and LaserJet byte
// streams with the header drawn from the font, the LaserJet row packing and the
// output file's temporary name. Solutions are put on the board by the test and handed
// to the band procedures one by one, as the driver does for each stored solution.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/board.h"
#include "print/driver.h"
#include "print/settings.h"
#include "screen/font.h"
#include "shell/shell.h"
#include "solver/store.h"
#include "tests/harness.h"

namespace {

using Bytes = std::string;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts a drawing on the board with its box's top-left at row 1, column 1: a space is
// outside, any other character the cell's code.
void SetShape(const std::vector<std::string>& rows) {
    std::memset(Board, 0, sizeof Board);
    size_t width = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        width = std::max(width, rows[r].size());
        for (size_t c = 0; c < rows[r].size(); ++c)
            Board[(r + 1) * BoardCols + c + 1] = rows[r][c] == ' ' ? Outside : static_cast<uint8_t>(rows[r][c]);
    }
    ShapeBox.minRow = 1;
    ShapeBox.minCol = 1;
    ShapeBox.maxRow = static_cast<uint8_t>(rows.size());
    ShapeBox.maxCol = static_cast<uint8_t>(width);
    ShapeBox.dx = static_cast<uint16_t>(width - 1);
    ShapeBox.dy = static_cast<uint16_t>(rows.size() - 1);
}

// A full block of rows x cols squares of one piece.
std::vector<std::string> Block(int rows, int cols, char code = 'P') {
    return std::vector<std::string>(static_cast<size_t>(rows), std::string(static_cast<size_t>(cols), code));
}

class PrintOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeTempDir();
        PrintSettings = DefaultSettings;
        PiecesPerSolution = 12;
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        PrintSettings = DefaultSettings;
    }
    // Prints count copies of the board's solution with the format; returns the file.
    Bytes Print(const BandFormat& format, int count, std::string_view missing = "") {
        const std::string name = dir + "/OUT." + format.extension;
        EndIfFailed(BeginBands(format, name));
        for (int i = 1; i <= count; ++i) {
            PrintJob.solutionNumber = static_cast<uint16_t>(i);
            AddToBand(HeaderText(PrintJob.solutionNumber, missing));
        }
        EndIfFailed(EndBands());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1)
            << "only the output file";
        return ReadAll(name);
    }
    std::string dir;
};

// ---- Band and page arithmetic, and the ASCII text ------------------------------------

// Splits an ASCII file into its lines, checking every line ends in CR LF.
std::vector<std::string> Lines(const Bytes& file) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < file.size()) {
        const size_t end = file.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "line without CR LF at " << pos;
        if (end == std::string::npos) break;
        lines.push_back(file.substr(pos, end - pos));
        pos = end + 2;
    }
    return lines;
}

TEST_F(PrintOutput, AsciiNineSolutionsABandAndSixBandsAPage) {
    // 10 rows by 6 columns, 12 pieces, the default page of 78 columns and 82 lines.
    SetShape(Block(10, 6));
    const std::vector<std::string> lines = Lines(Print(AsciiFormat, 55));
    EXPECT_EQ(PrintJob.slotWidth, 8);
    EXPECT_EQ(PrintJob.bandLines, 13);
    EXPECT_EQ(PrintJob.pageCells, 78);
    EXPECT_EQ(PrintJob.pageLines, 82);
    // Six bands of 9, the form-feed line, the seventh band with solution 55.
    ASSERT_EQ(lines.size(), 7u * 13 + 1);
    for (size_t i = 0; i < lines.size(); ++i)
        if (i != 78) {
            EXPECT_EQ(lines[i].size(), 78u) << "line " << i;
        }
    EXPECT_EQ(lines[78], "\f");
    EXPECT_EQ(lines[0].substr(0, 72),
              "    1.      2.      3.      4.      5.      6.      7.      8.      9.  ");
    EXPECT_EQ(lines[13].substr(0, 8), "   10.  ");
    EXPECT_EQ(lines[5 * 13].substr(64, 8), "   54.  ");
    EXPECT_EQ(lines[79].substr(0, 8), "   55.  ");
    EXPECT_EQ(lines[79].substr(6), std::string(72, ' '));
    EXPECT_EQ(lines[1], std::string(78, ' '));
    EXPECT_EQ(lines[2].substr(0, 16), "PPPPPP  PPPPPP  ");
    EXPECT_EQ(lines[12], std::string(78, ' '));
}

TEST_F(PrintOutput, AsciiCellsShowLettersPointsAndSpaces) {
    SetShape({"PF.", " F "});
    const std::vector<std::string> lines = Lines(Print(AsciiFormat, 1));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[2].substr(0, 4), "PF. ");
    EXPECT_EQ(lines[3].substr(0, 4), " F  ");
}

TEST_F(PrintOutput, SlotWidthAndHeaderByPiecesPerSolution) {
    const struct {
        int pieces, cols;
        std::string missing;
        uint16_t slot;
        std::string header;
    } cases[] = {
        {6, 3, "", 8, "    1."},           // six pieces or fewer: no letters, at least 8
        {6, 9, "", 11, "    1."},          // a wider box: cols + 2
        {12, 3, "", 6, "    1."},          // twelve pieces: no letter missing, at least 6
        {12, 5, "", 7, "    1."},
        {10, 3, "XN", 8, "    1.XN"},      // ten pieces: 18 - 10
        {7, 3, "WXTVN", 11, "    1.WXTVN"}, // seven pieces: 18 - 7
        {7, 12, "WXTVN", 14, "    1.WXTVN"},
    };
    for (const auto& c : cases) {
        PiecesPerSolution = static_cast<uint8_t>(c.pieces);
        SetShape(Block(2, c.cols));
        const std::vector<std::string> lines = Lines(Print(AsciiFormat, 2, c.missing));
        EXPECT_EQ(PrintJob.slotWidth, c.slot) << c.pieces << " pieces, " << c.cols << " columns";
        EXPECT_EQ(lines[0].substr(0, c.header.size()), c.header);
        EXPECT_EQ(lines[0].substr(c.slot, c.header.size()), "    2" + c.header.substr(5));
    }
}

TEST_F(PrintOutput, HeaderOfSolutionTwelveLeavingOutXAndN) {
    PiecesPerSolution = 10;
    EXPECT_EQ(HeaderText(12, "XN"), "   12.XN");
    PiecesPerSolution = 6;
    EXPECT_EQ(HeaderText(12, "XN"), "   12.");
    EXPECT_EQ(HeaderText(65535, ""), "65535.");
}

TEST_F(PrintOutput, SolutionWiderThanThePageGetsABandOfItsOwnCutAtThePage) {
    // 0.5 inch at 12 characters per inch: 6 columns, narrower than the 8-cell slot.
    PrintSettings.pageWidth = 5;
    SetShape(Block(1, 9, 'L'));
    const std::vector<std::string> lines = Lines(Print(AsciiFormat, 2));
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0], "    1.");
    EXPECT_EQ(lines[2], "LLLLLL");
    EXPECT_EQ(lines[4], "    2.");
}

TEST_F(PrintOutput, AsciiPageWidthBeyondTheBandIsPrintedAtTheBandWidth) {
    PrintSettings.pageWidth = 255;  // 306 columns at 12 per inch
    SetShape(Block(1, 6));
    const std::vector<std::string> lines = Lines(Print(AsciiFormat, 25));
    EXPECT_EQ(PrintJob.pageCells, 160);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 160u);
    // 19 x 8 = 152 < 160 holds 19 solutions; 20 x 8 = 160 stops the twentieth.
    EXPECT_EQ(lines[0].substr(144, 8), "   19.  ");
    EXPECT_EQ(lines[4].substr(0, 8), "   20.  ");
}

TEST_F(PrintOutput, FormFeedOnlyWhenTheNextBandWouldNotFit) {
    // Band lines 13; page lines by length: 26 holds 2 bands with a third not fitting.
    const struct {
        uint8_t pageLength;
        int count;
        int formFeeds;
    } cases[] = {
        {103, 1, 0},  // one band on 82 lines
        {20, 1, 1},   // 16 lines: 2 x 13 > 16, the page is full after one band
        {33, 9, 0},   // 26 lines: one band of 9 fits twice
        {33, 18, 1},  // two bands fill the page
        {33, 27, 1},  // the third band opens the second page
        {0, 10, 2},   // no length: a break after every band
    };
    SetShape(Block(10, 6));
    for (const auto& c : cases) {
        PrintSettings.pageLength = c.pageLength;
        const Bytes file = Print(AsciiFormat, c.count);
        EXPECT_EQ(std::count(file.begin(), file.end(), '\f'), c.formFeeds) << int{c.pageLength} << " " << c.count;
    }
}

// ---- Epson -------------------------------------------------------------------------

// The stream's prefix of one pin line for a mode byte and dot count.
Bytes EpsonPrefix(uint8_t mode, uint16_t n) {
    return Bytes{'\x1B', '\x33', '\x18', '\x1B', '\x2A', static_cast<char>(mode), static_cast<char>(n & 0xFF),
                 static_cast<char>(n >> 8)};
}

TEST_F(PrintOutput, EpsonLinePrefixAndLengthBySettings) {
    const struct {
        uint8_t width, mode;
        uint8_t modeByte;
        uint16_t n;
    } cases[] = {
        {65, 3, 5, 464},    // default: 468 dots, 58 cells
        {65, 1, 0, 384},    // 390 dots, 48 cells
        {65, 2, 4, 520},    // 80 per inch
        {65, 4, 5, 520},
        {255, 2, 4, 1088},  // 2040 dots limited to 1088
        {65, 0, 5, 464},    // a choice the dialog never makes: the default one
        {65, 9, 5, 464},
    };
    SetShape(Block(2, 3));
    for (const auto& c : cases) {
        PrintSettings.pageWidth = c.width;
        PrintSettings.epsonMode = c.mode;
        const Bytes file = Print(EpsonFormat, 1);
        const size_t lineBytes = 8 + c.n + 2;
        ASSERT_EQ(file.size(), 5 * lineBytes) << int{c.width} << " mode " << int{c.mode};
        for (size_t line = 0; line < 5; ++line) {
            EXPECT_EQ(file.substr(line * lineBytes, 8), EpsonPrefix(c.modeByte, c.n));
            EXPECT_EQ(file.substr(line * lineBytes + 8 + c.n, 2), "\x0A\x0D");
        }
    }
}

TEST_F(PrintOutput, EpsonDefaultPrefixBytes) {
    SetShape(Block(1, 1));
    const Bytes file = Print(EpsonFormat, 1);
    EXPECT_EQ(file.substr(0, 8), Bytes("\x1B\x33\x18\x1B\x2A\x05\xD0\x01", 8));
    EXPECT_EQ(file.size(), 4u * 474);
}

// Pin line (1-based) of an Epson file of n columns a line.
Bytes PinLineOf(const Bytes& file, int line, size_t n) { return file.substr((line - 1) * (n + 10) + 8, n); }

TEST_F(PrintOutput, EpsonHeaderDrawnFromTheFont) {
    PiecesPerSolution = 10;
    SetShape(Block(1, 1));
    const Bytes file = Print(EpsonFormat, 1, "XN");  // "    1.XN"
    const std::string header = "    1.XN";
    const Bytes top = PinLineOf(file, 1, 464);
    const Bytes bottom = PinLineOf(file, 2, 464);
    for (size_t i = 0; i < header.size(); ++i) {
        const uint8_t* glyph = CellFont + static_cast<uint8_t>(header[i]) * 16;
        for (int p = 0; p < 8; ++p) {
            uint8_t upper = 0, lower = 0;
            for (int r = 0; r < 8; ++r) {
                if (glyph[r] & (0x80 >> p)) upper |= static_cast<uint8_t>(0x80 >> r);
                if (glyph[8 + r] & (0x80 >> p)) lower |= static_cast<uint8_t>(0x80 >> r);
            }
            EXPECT_EQ(static_cast<uint8_t>(top[i * 8 + p]), upper) << "char " << i << " column " << p;
            EXPECT_EQ(static_cast<uint8_t>(bottom[i * 8 + p]), lower) << "char " << i << " column " << p;
        }
    }
    // The glyphs stay in their own cell columns: nothing beyond the eighth character.
    EXPECT_EQ(top.substr(64), Bytes(400, '\0'));
    EXPECT_EQ(bottom.substr(64), Bytes(400, '\0'));
    // Something was drawn for '1' and 'X'.
    EXPECT_NE(top.substr(32, 8) + bottom.substr(32, 8), Bytes(16, '\0'));
    EXPECT_NE(top.substr(48, 8) + bottom.substr(48, 8), Bytes(16, '\0'));
}

TEST_F(PrintOutput, EpsonCellsOutlineEachPieceAndFreeSquares) {
    // P P F / . F F: one row of three cells over another.
    SetShape({"PPF", ".FF"});
    const Bytes file = Print(EpsonFormat, 1);
    const Bytes row1 = PinLineOf(file, 3, 464);
    const Bytes row2 = PinLineOf(file, 4, 464);
    auto cell = [](const Bytes& line, int c) { return line.substr(static_cast<size_t>(c) * 8, 8); };
    auto pattern = [](uint8_t first, uint8_t middle, uint8_t last) {
        Bytes b(8, static_cast<char>(middle));
        b[0] = static_cast<char>(first);
        b[7] = static_cast<char>(last);
        return b;
    };
    // P at (0,0): above, left and below differ (mask 13); P at (0,1): above, below, right (7).
    EXPECT_EQ(cell(row1, 0), pattern(0xFF, 0x81, 0x81));
    EXPECT_EQ(cell(row1, 1), pattern(0x81, 0x81, 0xFF));
    // F at (0,2): above, right, left differ; below is F (mask 14).
    EXPECT_EQ(cell(row1, 2), pattern(0xFF, 0x80, 0xFF));
    // The free square: all four sides (15), outlined like a piece.
    EXPECT_EQ(cell(row2, 0), pattern(0xFF, 0x81, 0xFF));
    // F at (1,1): below, left, above differ (13); F at (1,2): below and right (3).
    EXPECT_EQ(cell(row2, 1), pattern(0xFF, 0x81, 0x81));
    EXPECT_EQ(cell(row2, 2), pattern(0x01, 0x01, 0xFF));
    // Between P and F two solid columns side by side, between the two Ps none.
    EXPECT_EQ(row1.substr(15, 2), Bytes("\xFF\xFF", 2));
    EXPECT_EQ(row1.substr(7, 2), Bytes("\x81\x81", 2));
    // Outside the box and the last pin line: blank.
    EXPECT_EQ(row1.substr(24), Bytes(440, '\0'));
    EXPECT_EQ(PinLineOf(file, 5, 464), Bytes(464, '\0'));
}

TEST_F(PrintOutput, EpsonAllSixteenCellPatterns) {
    // A cell of code A surrounded by codes chosen so that exactly the mask's sides differ.
    const uint8_t expected[16][3] = {
        {0x00, 0x00, 0x00}, {0x01, 0x01, 0x01}, {0x00, 0x00, 0xFF}, {0x01, 0x01, 0xFF},
        {0x80, 0x80, 0x80}, {0x81, 0x81, 0x81}, {0x80, 0x80, 0xFF}, {0x81, 0x81, 0xFF},
        {0xFF, 0x00, 0x00}, {0xFF, 0x01, 0x01}, {0xFF, 0x00, 0xFF}, {0xFF, 0x01, 0xFF},
        {0xFF, 0x80, 0x80}, {0xFF, 0x81, 0x81}, {0xFF, 0x80, 0xFF}, {0xFF, 0x81, 0xFF},
    };
    for (int mask = 0; mask < 16; ++mask) {
        auto side = [&](int bit) { return (mask & bit) != 0 ? 'B' : 'A'; };
        SetShape({std::string{'A', side(4), 'A'}, std::string{side(8), 'A', side(2)}, std::string{'A', side(1), 'A'}});
        const Bytes line = PinLineOf(Print(EpsonFormat, 1), 4, 464);
        EXPECT_EQ(static_cast<uint8_t>(line[8]), expected[mask][0]) << "mask " << mask;
        for (int i = 9; i < 15; ++i) EXPECT_EQ(static_cast<uint8_t>(line[i]), expected[mask][1]) << "mask " << mask;
        EXPECT_EQ(static_cast<uint8_t>(line[15]), expected[mask][2]) << "mask " << mask;
    }
}

TEST_F(PrintOutput, EpsonBandsAndPages) {
    // 58 cells, slot 8: 7 x 8 = 56 < 58 holds 7, the eighth starts a band. 4 pin lines
    // a band; 1.0 inch is 8 lines: two bands a page.
    PrintSettings.pageLength = 10;
    PiecesPerSolution = 6;
    SetShape(Block(1, 3));
    const Bytes file = Print(EpsonFormat, 22);
    const size_t band = 4 * 474;
    ASSERT_EQ(file.size(), 4 * band + 2);
    EXPECT_EQ(file[2 * band], '\x0C');
    EXPECT_EQ(file[4 * band + 1], '\x0C');  // the fourth band fills the second page
    // The seventh slot of band 1 holds a cell, the eighth slot nothing.
    const Bytes shapeLine = file.substr(2 * 474 + 8, 464);
    EXPECT_EQ(static_cast<uint8_t>(shapeLine[6 * 64]), 0xFF);
    EXPECT_EQ(shapeLine.substr(7 * 64), Bytes(464 - 448, '\0'));
}

// ---- LaserJet ----------------------------------------------------------------------

Bytes Packed(const Bytes& row) {
    std::vector<uint8_t> out(row.size() + 4);
    const size_t n = PackRasterRow(reinterpret_cast<const uint8_t*>(row.data()), row.size(), out.data());
    return Bytes(reinterpret_cast<const char*>(out.data()), n);
}

TEST(RasterPacking, RecordsForRunsAndLiterals) {
    const Bytes abc("\xA1\xB2\xC3", 3);
    const struct {
        Bytes row;
        Bytes packed;  // empty: sent as it is
    } cases[] = {
        {Bytes(243, '\0'), Bytes("\x80\xF3\x00", 3)},
        {abc + Bytes(240, '\0'), Bytes("\x00\x03\xA1\xB2\xC3\x80\xF0\x00", 8)},
        {Bytes(15, 'x') + "ab", ""},                                   // a run of 15 stays literal
        {Bytes(16, 'x') + "ab", Bytes("\x80\x10x\x00\x02" "ab", 7)},  // a run of 16 is packed
        {"ab" + Bytes(16, 'x'), Bytes("\x00\x02" "ab\x80\x10x", 7)},
        {Bytes(256, '\x55'), Bytes("\x81\x00\x55", 3)},
        {Bytes(16, '\0') + "q" + Bytes(5, 'z') + Bytes(20, '\xFF'),
         Bytes("\x80\x10\x00\x00\x06qzzzzz\x80\x14\xFF", 14)},
        {Bytes(16, '\0') + Bytes(16, '\x01'), Bytes("\x80\x10\x00\x80\x10\x01", 6)},
        {"", ""},
        {Bytes(200, 'a'), Bytes("\x80\xC8" "a", 3)},
    };
    for (const auto& c : cases) EXPECT_EQ(Packed(c.row), c.packed) << c.row.size() << " bytes";
}

TEST(RasterPacking, EveryAlternatingRowIsSentPlain) {
    Bytes row;
    for (int i = 0; i < 243; ++i) row += static_cast<char>(i % 3);
    EXPECT_EQ(Packed(row), "");
}

TEST_F(PrintOutput, LaserPageSizeByResolution) {
    const struct {
        uint8_t width, length, resolution;
        uint16_t cells, lines;
        std::string digits;
    } cases[] = {
        {65, 103, 4, 243, 386, "300"},
        {65, 103, 1, 60, 96, "75"},
        {65, 103, 2, 81, 128, "100"},
        {65, 103, 3, 121, 193, "150"},
        {255, 103, 4, 256, 386, "300"},  // 7650 dots limited to 256 cells
        {65, 103, 0, 243, 386, "300"},   // a choice the dialog never makes: the default
        {65, 103, 7, 243, 386, "300"},
    };
    SetShape(Block(1, 1));
    for (const auto& c : cases) {
        PrintSettings.pageWidth = c.width;
        PrintSettings.pageLength = c.length;
        PrintSettings.laserResolution = c.resolution;
        const Bytes file = Print(LaserFormat, 1);
        EXPECT_EQ(PrintJob.pageCells, c.cells) << int{c.resolution};
        EXPECT_EQ(PrintJob.pageLines, c.lines) << int{c.resolution};
        const Bytes prologue = "\x1B*t" + c.digits + "R\x1B*p200X\x1B*r1A";
        EXPECT_EQ(file.substr(0, prologue.size()), prologue);
        EXPECT_EQ(file.substr(prologue.size(), 3 + std::to_string(c.cells).size()), "\x1B*b" + std::to_string(c.cells));
    }
}

// The dot rows of a LaserJet band stream after ESC * r 1 A, unpacked, with its length.
std::vector<Bytes> LaserRows(const Bytes& file, size_t& pos, size_t n) {
    std::vector<Bytes> rows;
    const Bytes start = "\x1B*r1A";
    EXPECT_EQ(file.substr(pos, start.size()), start);
    pos += start.size();
    const Bytes count = "\x1B*b" + std::to_string(n);
    while (file.compare(pos, 4, "\x1B*rB") != 0) {
        EXPECT_EQ(file.substr(pos, count.size()), count);
        pos += count.size();
        const char kind = file[pos++];
        if (kind == 'W') {
            rows.push_back(file.substr(pos, n));
            pos += n;
            continue;
        }
        EXPECT_EQ(kind, 'C');
        Bytes row;
        while (row.size() < n) {
            const unsigned head = static_cast<uint8_t>(file[pos]) * 256u + static_cast<uint8_t>(file[pos + 1]);
            pos += 2;
            if (head & 0x8000) {
                row += Bytes(head & 0x7FFF, file[pos++]);
            } else {
                row += file.substr(pos, head);
                pos += head;
            }
        }
        EXPECT_EQ(row.size(), n);
        rows.push_back(row);
    }
    pos += 4;
    return rows;
}

TEST_F(PrintOutput, LaserBandLayoutHeaderAndCells) {
    PiecesPerSolution = 11;
    SetShape({"PF", " F"});
    const Bytes file = Print(LaserFormat, 1, "N");  // "    1.N"
    size_t pos = Bytes("\x1B*t300R\x1B*p200X").size();
    const std::vector<Bytes> rows = LaserRows(file, pos, 243);
    EXPECT_EQ(pos, file.size());
    ASSERT_EQ(rows.size(), 8u * 5);
    for (int r = 0; r < 7; ++r) EXPECT_EQ(rows[r], Bytes(243, '\0')) << r;
    const std::string header = "    1.N";
    for (int r = 0; r < 16; ++r) {
        for (size_t i = 0; i < header.size(); ++i)
            EXPECT_EQ(static_cast<uint8_t>(rows[7 + r][i]), CellFont[static_cast<uint8_t>(header[i]) * 16 + r]);
        EXPECT_EQ(rows[7 + r].substr(header.size()), Bytes(243 - header.size(), '\0'));
    }
    EXPECT_EQ(rows[23], Bytes(243, '\0'));
    // P (mask 15): solid first and last rows, both side dots between; F over F.
    EXPECT_EQ(static_cast<uint8_t>(rows[24][0]), 0xFF);
    for (int r = 25; r <= 30; ++r) EXPECT_EQ(static_cast<uint8_t>(rows[r][0]), 0x81);
    EXPECT_EQ(static_cast<uint8_t>(rows[31][0]), 0xFF);
    // F at (0,1): above, right, left differ (14); F at (1,1): below, right, left (11).
    EXPECT_EQ(static_cast<uint8_t>(rows[24][1]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(rows[31][1]), 0x81);
    EXPECT_EQ(static_cast<uint8_t>(rows[32][1]), 0x81);
    EXPECT_EQ(static_cast<uint8_t>(rows[39][1]), 0xFF);
    // The outside cell at (1,0) is blank.
    for (int r = 32; r < 40; ++r) EXPECT_EQ(rows[r][0], '\0');
}

TEST_F(PrintOutput, LaserRowsAsTheyAreSent) {
    SetShape(Block(1, 1));
    const Bytes file = Print(LaserFormat, 1);
    // The default page: a blank dot row is the packed single run of 243 zeros.
    const Bytes start = "\x1B*t300R\x1B*p200X\x1B*r1A";
    EXPECT_EQ(file.substr(start.size(), 10), Bytes("\x1B\x2A\x62\x32\x34\x33\x43\x80\xF3\x00", 10));
    EXPECT_EQ(file.substr(file.size() - 4), "\x1B*rB");
    // 0.4 inch: 120 dots, 15 cells; no row can hold 16 equal bytes, every row is plain.
    PrintSettings.pageWidth = 4;
    const Bytes narrow = Print(LaserFormat, 1);
    size_t rows = 0;
    for (size_t pos = narrow.find("\x1B*b"); pos != std::string::npos; pos = narrow.find("\x1B*b", pos + 1)) {
        EXPECT_EQ(narrow.substr(pos, 6), "\x1B*b15W");
        ++rows;
    }
    EXPECT_EQ(rows, 32u);
    EXPECT_EQ(narrow.size(), Bytes("\x1B*t300R\x1B*p200X\x1B*r1A").size() + 32 * (6 + 15) + 4);
}

TEST_F(PrintOutput, LaserPrologueOncePerFileAndPageBreaks) {
    // 1.0 inch at 75 per inch: 75 dots, 9 lines; band of 4 lines: two bands a page.
    PrintSettings.laserResolution = 1;
    PrintSettings.pageLength = 10;
    PrintSettings.pageWidth = 20;  // 150 dots, 18 cells: two slots of 8
    SetShape(Block(1, 3));
    for (int run = 0; run < 2; ++run) {
        const Bytes file = Print(LaserFormat, 6);
        size_t pos = 0;
        const Bytes prologue = "\x1B*t75R\x1B*p200X";
        ASSERT_EQ(file.substr(0, prologue.size()), prologue) << "run " << run;
        pos = prologue.size();
        // Bands of 2 solutions: 3 bands, a form feed after the second.
        for (int band = 0; band < 3; ++band) {
            const std::vector<Bytes> rows = LaserRows(file, pos, 18);
            EXPECT_EQ(rows.size(), 32u);
            if (band == 1) {
                EXPECT_EQ(file[pos++], '\x0C');
            }
        }
        EXPECT_EQ(pos, file.size());
    }
}

// ---- The output file ---------------------------------------------------------------

TEST_F(PrintOutput, AnExistingFileIsReplacedWhole) {
    const std::string name = dir + "/OUT.ASC";
    { std::ofstream(name) << std::string(10000, 'z'); }
    SetShape(Block(1, 1));
    const Bytes file = Print(AsciiFormat, 1);
    EXPECT_EQ(file.size(), 4u * 80);
    EXPECT_EQ(file.find('z'), std::string::npos);
}

TEST_F(PrintOutput, NoBandBufferEndsWithExitElevenAndNoFile) {
    SetShape(Block(1, 1));
    const std::string name = dir + "/OUT.EPS";
    EXPECT_EXIT(
        {
            ReserveBandBuffer = [](size_t) -> uint8_t* { return nullptr; };
            EndIfFailed(BeginBands(EpsonFormat, name));
        },
        ::testing::ExitedWithCode(11), "");
    EXPECT_TRUE(std::filesystem::is_empty(dir)) << "no output file and no temporary file";
}

TEST_F(PrintOutput, AFileThatCannotBeCreatedIsARunTimeError) {
    SetShape(Block(1, 1));
    // The folder is missing: "path not found".
    EXPECT_EXIT(EndIfFailed(BeginBands(AsciiFormat, dir + "/missing/OUT.ASC")), ::testing::ExitedWithCode(3), "Runtime error 3");
}

TEST_F(PrintOutput, AWriteThatFailsIsARunTimeErrorAndKeepsTheOldFile) {
    const std::string name = dir + "/OUT.EPS";
    { std::ofstream(name) << "old"; }
    SetShape(Block(4, 4));
    // A file size limit stands in for a full disk: the writes beyond it fail.
    auto printOnAFullDisk = [this] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = 4096;
        setrlimit(RLIMIT_FSIZE, &limit);
        Print(EpsonFormat, 40);
    };
    EXPECT_EXIT(printOnAFullDisk(), ::testing::ExitedWithCode(101), "Runtime error 101");
    EXPECT_EQ(ReadAll(name), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

}  // namespace
