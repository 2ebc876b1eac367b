// The print driver over a known solution list, and the print menu through the whole
// program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "model/board.h"
#include "model/params.h"
#include "model/pieces.h"
#include "print/driver.h"
#include "print/print.h"
#include "print/settings.h"
#include "solver/store.h"
#include "tests/harness.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Piece indexes and orientation numbers used below.
constexpr uint16_t PieceI = 4, PieceL = 5;
constexpr uint16_t Word(uint16_t anchor, uint16_t piece, uint16_t orientation) {
    return static_cast<uint16_t>(anchor + 512 * piece + 8192 * orientation);
}

// The shape
//   #####
//   #####
//   ...#.
// from a record, covered by I across the top row and L (orientation 0) from the
// second row's first square, which leaves the second row's last square free.
class PrintDriver : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeTempDir();
        ASSERT_EQ(getcwd(oldDir, sizeof oldDir), oldDir);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        PrintSettings = DefaultSettings;
        FreeSolutions();
        WorkingRecord.fill(0);
        WorkingRecord[0] = 4;   // width - 1
        WorkingRecord[1] = 2;   // height - 1
        WorkingRecord[4] = 12;  // Num limit
        WorkingRecord[RecordBitmapOffset + 0] = 0xF8;
        WorkingRecord[RecordBitmapOffset + 1] = 0xF8;
        WorkingRecord[RecordBitmapOffset + 2] = 0x10;
        RecordToBoard();
        PiecesPerSolution = 2;
        FileName.clear();
    }
    void TearDown() override {
        FreeSolutions();
        PiecesPerSolution = 0;
        FileName.clear();
        ASSERT_EQ(chdir(oldDir), 0);
        std::filesystem::remove_all(dir);
    }
    // Appends count copies of the covering.
    void AddSolutions(int count) {
        const uint16_t corner = static_cast<uint16_t>(ShapeBox.minRow * BoardCols + ShapeBox.minCol);
        for (int i = 0; i < count; ++i) {
            uint16_t* words = new uint16_t[2]{Word(corner, PieceI, 1), Word(corner + BoardCols, PieceL, 0)};
            AppendSolution(words, 2);
        }
    }
    std::string dir;
    char oldDir[4096] = {};
};

std::string Pad(const std::string& text) { return text + std::string(78 - text.size(), ' ') + "\r\n"; }

TEST_F(PrintDriver, AsciiFileOfTheStoredSolutions) {
    AddSolutions(3);
    PrintSolutions(PrintAscii);
    EXPECT_EQ(FileName, "$quadr$");
    const std::string expected = Pad("    1.      2.      3.") + Pad("") + Pad("IIIII   IIIII   IIIII") +
                                 Pad("LLLL.   LLLL.   LLLL.") + Pad("   L       L       L") + Pad("");
    EXPECT_EQ(ReadAll("$quadr$.ASC"), expected);
    EXPECT_EQ(PrintJob.solutionNumber, 3);
    // The board keeps the last solution printed.
    const int corner = ShapeBox.minRow * BoardCols + ShapeBox.minCol;
    EXPECT_EQ(Board[corner], 'I');
    EXPECT_EQ(Board[corner + BoardCols + 4], Free);
    EXPECT_EQ(Board[corner + 2 * BoardCols + 3], 'L');
}

TEST_F(PrintDriver, TheWorkingFileNameAndTheKindsExtension) {
    AddSolutions(1);
    const struct {
        uint8_t kind;
        const char* file;
        const char* start;
    } cases[] = {
        {PrintAscii, "SHAPE.ASC", "    1."},
        {PrintEpson, "SHAPE.EPS", "\x1B\x33\x18\x1B\x2A\x05\xD0\x01"},
        {PrintLaser, "SHAPE.LJ2", "\x1B*t300R\x1B*p200X\x1B*r1A"},
    };
    for (const auto& c : cases) {
        FileName = "SHAPE";
        PrintSolutions(c.kind);
        EXPECT_EQ(ReadAll(c.file).substr(0, std::string(c.start).size()), c.start) << c.file;
        EXPECT_EQ(FileName, "SHAPE");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 3);
}

TEST_F(PrintDriver, BinHoldsTheProblemAndEverySolution) {
    AddSolutions(3);
    PrintSolutions(PrintBin);
    EXPECT_EQ(FileName, "$quadr$");
    EXPECT_EQ(PrintJob.solutionNumber, 3);  // counted as for the other outputs
    const std::string file = ReadAll("$quadr$.BIN");
    ASSERT_EQ(file.size(), 76u + 3 * 2 * 2);
    EXPECT_EQ(file[67], 2);  // pieces per solution
    EXPECT_EQ(file[68], 3);  // solutions
    const uint16_t corner = static_cast<uint16_t>(ShapeBox.minRow * BoardCols + ShapeBox.minCol);
    const uint16_t first = Word(corner, PieceI, 1);
    EXPECT_EQ(static_cast<uint8_t>(file[76]), first & 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(file[77]), first >> 8);
}

TEST_F(PrintDriver, NoSolutionNoFile) {
    for (uint8_t kind : {PrintAscii, PrintBin, PrintEpson, PrintLaser}) PrintSolutions(kind);
    EXPECT_TRUE(FileName.empty());
    EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(PrintDriver, EpsonDrawsEveryPaintedSolution) {
    AddSolutions(2);
    PrintSolutions(PrintEpson);
    const std::string file = ReadAll("$quadr$.EPS");
    ASSERT_EQ(file.size(), 6u * 474);
    // Pin line 3, solution 2 at cell 8: the left end of I (top, bottom, left: mask 13).
    const std::string line3 = file.substr(2 * 474 + 8, 464);
    EXPECT_EQ(line3.substr(64, 8), std::string("\xFF\x81\x81\x81\x81\x81\x81\x81", 8));
    // Pin line 4: the free square at cell 12 outlined all round (15).
    const std::string line4 = file.substr(3 * 474 + 8, 464);
    EXPECT_EQ(line4.substr(96, 8), std::string("\xFF\x81\x81\x81\x81\x81\x81\xFF", 8));
}

// ---- The print menu through the whole program ------------------------------------------

TEST(PrintMenu, ListOfKindsEscAndChoice) {
    Session s;
    s.Press(Keys::Alt('p'));
    ASSERT_FALSE(s.Exited()) << s.Console();
    // A single-line box at column 27, row 3, four of the five items shown.
    EXPECT_EQ(s.Char(27, 3), 0xDA);
    EXPECT_EQ(s.Char(33, 3), 0xBF);
    EXPECT_EQ(s.Text(28, 4, 5), "ASCII");
    EXPECT_EQ(s.Text(28, 5, 5), "BIN  ");
    EXPECT_EQ(s.Text(28, 6, 5), "EPSON");
    EXPECT_EQ(s.Text(28, 7, 5), "HPLJ2");
    EXPECT_EQ(s.Char(27, 8), 0xC0);
    EXPECT_EQ(s.Attr(28, 4), 0x1A);  // the highlighted first item
    // Esc after moving: nothing printed, the kind stays, the beep sounds.
    const unsigned tones = s.Tones();
    s.Send({Keys::Down, Keys::Down, Keys::Esc});
    EXPECT_EQ(s.Text(28, 4, 5), "ASCII");
    EXPECT_EQ(s.Tones(), tones + 1);
    // The menu opens on the item where Esc left it; Enter chooses EPSON.
    s.Press(Keys::Alt('p'));
    EXPECT_EQ(s.Attr(28, 6), 0x1A);
    s.Press(Keys::Enter);
    EXPECT_EQ(s.Text(28, 4, 5), "EPSON");
    EXPECT_FALSE(s.FileExists("$quadr$.EPS"));  // no solution stored
    // CONFG gives the dialog and leaves the kind and the highlight as they were.
    s.Send({Keys::Alt('p'), Keys::Down, Keys::Down, Keys::Enter});
    EXPECT_NE(s.Text(29, 5, 10).find("Setting"), std::string::npos);
    s.Press(Keys::Esc);
    EXPECT_EQ(s.Text(28, 4, 5), "EPSON");
    s.Press(Keys::Alt('p'));
    EXPECT_EQ(s.Attr(28, 6), 0x1A);
    s.Send({Keys::Esc, Keys::Alt('x')});
    EXPECT_EQ(s.ExitCode(), 0);
}

TEST(PrintMenu, PageKindsScrollIntoTheFourRowsAndPrint) {
    Session s;
    // Example 122 and its 5 solutions; stepping to an example names it "$quadr$".
    s.Send({Keys::CtrlD, Keys::CtrlD, Keys::CtrlD, Keys::Alt('m')});
    s.Press(Keys::Alt('p'));
    // Five steps down: the list has scrolled to items 3-6, PDF highlighted at the bottom.
    s.Send({Keys::Down, Keys::Down, Keys::Down, Keys::Down, Keys::Down});
    EXPECT_EQ(s.Text(28, 4, 5), "EPSON");
    EXPECT_EQ(s.Text(28, 5, 5), "HPLJ2");
    EXPECT_EQ(s.Text(28, 6, 5), "CONFG");
    EXPECT_EQ(s.Text(28, 7, 5), "PDF  ");
    EXPECT_EQ(s.Attr(28, 7), 0x1A);
    EXPECT_EQ(s.Char(27, 8), 0xC0);  // still four rows high
    const unsigned tones = s.Tones();
    s.Press(Keys::Enter);
    EXPECT_EQ(s.Text(28, 4, 5), "PDF  ");
    EXPECT_EQ(s.Tones(), tones + 1);
    EXPECT_EQ(s.ReadFile("$quadr$.pdf").substr(0, 5), "%PDF-");
    // SVG and PNG follow; the last item stays the last.
    s.Send({Keys::Alt('p'), Keys::Down, Keys::Enter});
    EXPECT_EQ(s.Text(28, 4, 5), "SVG  ");
    EXPECT_NE(s.ReadFile("$quadr$-1.svg").find("<g id=\"solution-5\">"), std::string::npos);
    EXPECT_FALSE(s.FileExists("$quadr$-2.svg"));
    EXPECT_FALSE(s.FileExists("$quadr$.svg"));
    s.Send({Keys::Alt('p'), Keys::Down, Keys::Down});
    EXPECT_EQ(s.Text(28, 7, 5), "PNG  ");
    EXPECT_EQ(s.Attr(28, 7), 0x1A);
    s.Press(Keys::Enter);
    EXPECT_EQ(s.Text(28, 4, 5), "PNG  ");
    EXPECT_EQ(s.ReadFile("$quadr$-1.png").substr(1, 3), "PNG");
    EXPECT_FALSE(s.FileExists("$quadr$-2.png"));
    // Esc on another item keeps PNG; the menu opens again where Esc left it.
    s.Send({Keys::Alt('p'), Keys::Up, Keys::Up, Keys::Esc});
    EXPECT_EQ(s.Text(28, 4, 5), "PNG  ");
    EXPECT_FALSE(s.FileExists("$quadr$.ASC"));
    s.Press(Keys::Alt('p'));
    EXPECT_EQ(s.Text(28, 7, 5), "PDF  ");
    EXPECT_EQ(s.Attr(28, 7), 0x1A);
    s.Send({Keys::Esc, Keys::Alt('x')});
    EXPECT_EQ(s.ExitCode(), 0);
}

// The first example solved: 389 solutions stored.
void MakeFirstExample(Session& s) {
    s.Send({Keys::Alt('d'), Keys::Alt('m')});
    ASSERT_FALSE(s.Exited()) << s.Console();
    ASSERT_EQ(s.Text(38, 7, 6), "   389");
}

// The files of the session's folder.
long Entries(const Session& s) {
    return std::distance(std::filesystem::directory_iterator(s.Dir()), std::filesystem::directory_iterator());
}

TEST(PrintMenu, ABreakDuringAPrintStopsItAtOnceAndKeepsTheOldFile) {
    Session s;
    s.WriteFile("$quadr$.ASC", "old");
    MakeFirstExample(s);
    s.Send({Keys::Alt('p'), Keys::Enter, Step::Break()});
    EXPECT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitCode(), 255);
    EXPECT_EQ(s.ReadFile("$quadr$.ASC"), "old");
    EXPECT_EQ(Entries(s), 1);
}

TEST(PrintMenu, AFileSizeLimitEndsAPrintAsAFullDiskDoes) {
    SessionOptions options;
    options.fileSizeLimit = 20000;  // the ASCII file of 389 solutions takes 45,760 bytes
    Session s(options);
    s.WriteFile("$quadr$.ASC", "old");
    MakeFirstExample(s);
    s.Send({Keys::Alt('p'), Keys::Enter});
    EXPECT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitCode(), 101);
    EXPECT_EQ(s.Console(), "Runtime error 101: cannot write $quadr$.ASC: File too large");
    EXPECT_EQ(s.ReadFile("$quadr$.ASC"), "old");
    EXPECT_EQ(Entries(s), 1);
}

}  // namespace
