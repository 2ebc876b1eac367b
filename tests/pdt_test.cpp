// The text problem format: the reader's rules on small files, the Num number syntax,
// the writer's layout, save and load round trips and the 24-shape-line end.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "files/pdt.h"
#include "model/board.h"
#include "model/params.h"
#include "model/pieces.h"
#include "tests/harness.h"
#include "tests/files_support.h"

namespace {

// The prohibited letters of a read problem, in table order.
std::string Prohibited(const PdtProblem& p) {
    std::string s;
    for (int i = 0; i < PieceCount; ++i)
        if (p.prohibited[i]) s += PieceLetters[i];
    return s;
}

// The shape lines of a read problem as rows of "." and " ", trailing spaces dropped,
// up to the last row that holds a square.
std::vector<std::string> Rows(const PdtProblem& p) {
    std::vector<std::string> rows;
    // Rows and columns count from 1 and a cell's index is row * BoardCols + column, so row 0 and
    // column 0 of the array are not looked at.
    for (int r = 1; r <= MaxShapeLines; ++r) {
        std::string row;
        for (int c = 1; c <= MaxShapeColumns; ++c) row += p.squares[r * BoardCols + c] ? '.' : ' ';
        // For a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole row
        // is erased.
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
    }
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    // Blank rows at the end are gone from this result, which is why the tests compare shapeLines
    // as well.
    return rows;
}

// A numLimit of 12 is also what a file without a usable count gives. The rows are in the form that
// Rows() returns, and prohibited is in table order, whatever the order in the file.
struct ReaderCase {
    const char* what;
    std::string bytes;
    std::string comment;
    std::string prohibited;
    int numLimit;
    std::vector<std::string> rows;
    int shapeLines;
};

// n shape lines of one square each, with CR LF ends.
std::string ShapeLines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += ".\r\n";
    return s;
}

TEST(PdtReader, FollowsTheLineRules) {
    // Far wider than the board: of the 300 points only the first 17 become squares.
    const std::string longLine(300, '.');
    std::string longComment;
    // This makes 256 characters, one more than the reader takes from a line. The "~X" added in the
    // case lies past the cut, so it prohibits nothing and the line is an ordinary comment of 255
    // characters.
    for (int i = 0; i < 128; ++i) longComment += "ab";
    // Before the first shape line, a line of one repeated character is a shape line and "..##" is
    // a comment; after it, "..##" gives four squares. Lines with a tilde or colon set parameters
    // and count as no shape line, so 12 + 11 squares around two of them stay within the limit of
    // 23. The count 65541 is 65536 + 5, so a reader that kept just 16 bits would wrongly find 5.
    const ReaderCase cases[] = {
        {"the writer's layout", "a comment\r\n~WX :8\r\n  ..             \r\n  ...            \r\n", "a comment", "WX",
         8, {"  ..", "  ..."}, 2},
        {"CR alone ends lines", "abc\r~X\r..\r.\r", "abc", "X", 12, {"..", "."}, 2},
        {"Ctrl-Z ends the file", ".\r\n\x1A.\r\n.\r\n", "", "", 12, {"."}, 1},
        {"Ctrl-Z ends the file within a line", "..\x1A..\r\n", "", "", 12, {".."}, 1},
        {"no line end on the last line", "x y\r\n.", "x y", "", 12, {"."}, 1},
        {"colon first: the count is no number", ":8 ~XW\r\n.\r\n", "", "WX", 12, {"."}, 1},
        {"letters first, then the count", "~XW :8\r\n.\r\n", "", "WX", 8, {"."}, 1},
        {"lower-case letters prohibit nothing", "~xw\r\n.\r\n", "", "", 12, {"."}, 1},
        {"letters after the first tilde", "~P~F\r\n.\r\n", "", "PF", 12, {"."}, 1},
        {"the last tilde line decides", "~P\r\n.\r\n~F\r\n", "", "F", 12, {"."}, 1},
        {"the last colon line decides", ":5\r\n.\r\n:7\r\n", "", "", 7, {"."}, 1},
        {"a last colon line without a number", ":5\r\n.\r\n:x\r\n", "", "", 12, {"."}, 1},
        {"a colon followed by 5 anywhere", "squares\r\n..\r\n:5\r\n..\r\n", "squares", "", 5, {"..", ".."}, 2},
        {"the count at its full size", ":65541\r\n.\r\n", "", "", 12, {"."}, 1},
        {"two points and two number signs in the header", "..##\r\n", "..##", "", 12, {}, 0},
        {"the same after the first shape line", ".\r\n..##\r\n", "", "", 12, {".", "...."}, 2},
        {"blank lines before the shape are ignored", "\r\n   \r\n.\r\n", "", "", 12, {"."}, 1},
        {"blank lines after it are board rows", ".\r\n\r\n  \r\n.\r\n", "", "", 12, {".", "", "", "."}, 4},
        {"the last comment line counts", "ab\r\ncd\r\n.\r\n", "cd", "", 12, {"."}, 1},
        {"a comment keeps its spaces", "  a b  \r\n.\r\n", "  a b  ", "", 12, {"."}, 1},
        {"a comment line after the shape is a shape line", ".\r\nab\r\n", "", "", 12, {".", ".."}, 2},
        {"spaced squares of one character", "  #  #\r\n", "", "", 12, {"  .  ."}, 1},
        {"columns past 17 are ignored", longLine + "\r\n.\r\n", "", "", 12, {std::string(17, '.'), "."}, 2},
        {"only 255 characters of a line count", longComment + "~X\r\n", longComment.substr(0, 255), "", 12, {}, 0},
        {"an empty file", "", "", "", 12, {}, 0},
        {"23 shape lines", ShapeLines(23), "", "", 12, std::vector<std::string>(23, "."), 23},
        {"parameter lines between 23 shape lines", ShapeLines(12) + "~P\r\n:3\r\n" + ShapeLines(11), "", "P", 3,
         std::vector<std::string>(23, "."), 23},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        PdtProblem p;
        // The assertion leaves the whole test, not just this case, so the fields of a failed parse
        // are never compared and the cases after it do not run.
        ASSERT_EQ(ParsePdt(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), p), PdtResult::Ok);
        EXPECT_EQ(p.comment, c.comment);
        EXPECT_EQ(Prohibited(p), c.prohibited);
        EXPECT_EQ(p.numLimit, c.numLimit);
        EXPECT_EQ(Rows(p), c.rows);
        EXPECT_EQ(p.shapeLines, c.shapeLines);
    }
}

// Every way of ending lines gives the same problem as the writer's CR LF: the same comment, parameters
// and rows, blank rows included.
TEST(PdtReader, ReadsEveryLineEnd) {
    // The rule behind the cases is that an LF directly after a CR belongs to that CR, and any
    // other CR or LF ends a line by itself. So "..\r\r\n." has two line ends after the points, a
    // CR and a CR LF, and one blank row between the squares. In "..\n\r." the LF and the CR each
    // count, with the same result.
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> rows;
        int shapeLines;
    } cases[] = {
        {"CR LF", "two rows\r\n~X :8\r\n..\r\n\r\n.\r\n", {"..", "", "."}, 3},
        {"CR", "two rows\r~X :8\r..\r\r.\r", {"..", "", "."}, 3},
        {"LF", "two rows\n~X :8\n..\n\n.\n", {"..", "", "."}, 3},
        {"LF without one on the last line", "two rows\n~X :8\n..\n\n.", {"..", "", "."}, 3},
        {"mixed", "two rows\n~X :8\r\n..\r\r\n.\n", {"..", "", "."}, 3},
        {"LF CR is two line ends", "two rows\n~X :8\n..\n\r.\r\n", {"..", "", "."}, 3},
        {"CR LF CR is two line ends", "two rows\r\n~X :8\r\n..\r\n\r.\r\n", {"..", "", "."}, 3},
        {"LF LF CR LF is three line ends", "two rows\n~X :8\n..\n\n\r\n.\n", {"..", "", "", "."}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PdtProblem p;
        ASSERT_EQ(ParsePdt(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), p), PdtResult::Ok);
        EXPECT_EQ(p.comment, "two rows");
        EXPECT_EQ(Prohibited(p), "X");
        EXPECT_EQ(p.numLimit, 8);
        EXPECT_EQ(Rows(p), c.rows);
        EXPECT_EQ(p.shapeLines, c.shapeLines);
    }
}

// 23 shape lines with LF ends load; a 24th ends the reading as with CR LF.
TEST(PdtReader, CountsShapeLinesEndedByLf) {
    std::string lines;
    for (int i = 0; i < MaxShapeLines; ++i) lines += ".\n";
    PdtProblem p;
    EXPECT_EQ(ParsePdt(reinterpret_cast<const uint8_t*>(lines.data()), lines.size(), p), PdtResult::Ok);
    // One more line turns the same text from Ok into TooManyShapeLines. The problem object is used
    // again, since only the result matters here.
    lines += ".\n";
    EXPECT_EQ(ParsePdt(reinterpret_cast<const uint8_t*>(lines.data()), lines.size(), p),
              PdtResult::TooManyShapeLines);
}

TEST(PdtReader, RefusesA24thShapeLine) {
    // The second file shows that a blank line after the shape counts as the 24th, and the third
    // that a comment line in front does not keep the shape lines from being counted.
    const std::string files[] = {ShapeLines(24), ShapeLines(23) + "\r\n", "comment\r\n" + ShapeLines(30)};
    for (const std::string& f : files) {
        PdtProblem p;
        EXPECT_EQ(ParsePdt(reinterpret_cast<const uint8_t*>(f.data()), f.size(), p), PdtResult::TooManyShapeLines);
    }
}

TEST(PdtReader, ReadsTheCountAfterTheColon) {
    // A value from 1 to 12 is taken as it is and everything else gives 12. Spaces may stand before
    // the number but not after it, "$" starts a hexadecimal number ("$A" is 10), and a plus sign
    // is accepted. The long row of zeros shows that many digits alone do not make a number too
    // large.
    const struct {
        const char* text;
        int limit;
    } cases[] = {
        {"5", 5},    {" 7", 7},    {"7 ", 12},  {"0", 12},   {"13", 12},  {"300", 12},   {"$A", 10},
        {"$a", 10},  {"  $B", 11}, {"$C", 12},  {"$", 12},   {"+5", 5},   {"-5", 12},    {"", 12},
        {"65541", 12}, {"05", 5},  {"5x", 12},  {"x5", 12},  {"- 5", 12}, {"1", 1},      {"12", 12},
        {"$00000000000000000000001", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(NumLimitFromText(c.text), c.limit) << '"' << c.text << '"';
}

TEST(PdtWriter, WritesTheLayoutWithCrLf) {
    // The board is global, so it is filled first to keep squares of earlier tests out of the
    // written text.
    std::fill(std::begin(Board), std::end(Board), Outside);
    Board[12 * BoardCols + 8] = Free;
    Board[12 * BoardCols + 9] = 'L';  // a covered cell is saved as a square
    Board[13 * BoardCols + 9] = Free;
    // The squares are put into the board directly, so the range of rows is set by hand too. Rows
    // 12 and 13 give two shape lines.
    ShapeBox.minRow = 12;
    ShapeBox.maxRow = 13;
    Comment = "Two rows";
    NumLimit = 8;
    for (PieceEntry& p : PieceTable) p.blocked = (p.letter == 'X' || p.letter == 'W') ? 1 : 0;
    const Bytes out = FormatPdt();
    // Each shape line is 17 characters wide. Columns 8 and 9 of row 12 come out as seven spaces,
    // two points and eight spaces. The letters follow the table, so W stands before X.
    EXPECT_EQ(std::string(out.begin(), out.end()),
              "Two rows\r\n~WX :8\r\n       ..        \r\n        .        \r\n");
    NumLimit = 12;
    for (PieceEntry& p : PieceTable) p.blocked = 0;
    const Bytes plain = FormatPdt();
    // With 12 as the limit no colon is written, so the parameter line is the tilde alone. The
    // first 13 characters are 8 of comment, 2 of line end, the tilde and 2 of line end.
    EXPECT_EQ(std::string(plain.begin(), plain.end()).substr(0, 13), "Two rows\r\n~\r\n");
}

TEST(PdtFile, SaveAndLoadGiveBackTheProblem) {
    InTempDir dir;
    // The squares in the three lines are 2 + 5 + 2 = 9, the count checked after loading.
    const char* shape[] = {"..  ", ".....", "  . ."};
    PutShape(shape, 3);
    Comment = "A shape of nine";
    NumLimit = 2;
    ResetPermissions();
    PieceTable[PieceIndexOf('Z')].blocked = 1;
    PieceTable[PieceIndexOf('P')].blocked = 1;
    DrawPalette();
    // With an empty name the save falls back to "quadr" and stores that name, which the later read
    // then uses.
    FileName.clear();
    // The whole board is kept and compared, so the loaded shape must also lie in the same cells,
    // not just have the same form.
    const std::vector<uint8_t> before(std::begin(Board), std::end(Board));
    SaveProblemFile();
    EXPECT_EQ(FileName, "quadr");
    ASSERT_TRUE(std::filesystem::exists("quadr.pdt"));

    // Everything that was saved is changed before the read, so that the checks can pass only with
    // values from the file.
    Comment = "other";
    NumLimit = 12;
    ResetPermissions();
    ClearBoard();
    ReadProblemFile();
    EXPECT_EQ(std::vector<uint8_t>(std::begin(Board), std::end(Board)), before);
    EXPECT_EQ(Comment, "A shape of nine");
    EXPECT_EQ(NumLimit, 2);
    EXPECT_EQ(ProhibitedLettersText(), "~PZ");
    EXPECT_EQ(ShapeBox.squareCount, 9);

    // Num 12 is saved without a colon and read back as 12.
    NumLimit = 12;
    SaveProblemFile();
    // Any value but 12 will do here: it shows that the reader sets 12 itself and does not leave
    // the old limit in place.
    NumLimit = 4;
    ClearBoard();
    ReadProblemFile();
    EXPECT_EQ(NumLimit, 12);
}

TEST(PdtFile, CommentsThatDoNotComeBack) {
    InTempDir dir;
    const char* shape[] = {"....."};
    const struct {
        const char* comment;
        const char* readBack;
        int squares;
    } cases[] = {{"=== ===", "", 11}, {"ratio 1:2", "", 5}, {"about ~X", "", 5}, {"fine one", "fine one", 5}};
    // The comment is written as it is, and the reader then judges it like any other line. "===
    // ===" is one repeated character and so becomes a shape line, which adds 6 squares to the 5 of
    // the shape. A colon or a tilde turns the comment into a parameter line, so it is lost but
    // adds no squares.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.comment);
        PutShape(shape, 1);
        Comment = c.comment;
        FileName = "c";
        SaveProblemFile();
        ClearBoard();
        ReadProblemFile();
        EXPECT_EQ(Comment, c.readBack);
        EXPECT_EQ(ShapeBox.squareCount, c.squares);
    }
}

TEST(PdtFile, SavingReplacesTheOldFileWhole) {
    InTempDir dir;
    const char* shape[] = {"....."};
    PutShape(shape, 1);
    Comment = "new";
    FileName = "keep";
    WriteBytes("keep.pdt", "old\r\n.\r\n");
    SaveProblemFile();
    EXPECT_EQ(ReadBytes("keep.pdt").substr(0, 5), "new\r\n");
    // Nothing but the file itself is left in the directory.
    int entries = 0;
    // Counting the regular files would reveal a second file left over from the saving.
    for (const auto& e : std::filesystem::directory_iterator(".")) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

TEST(PdtFile, AFileInOtherCaseIsReadAndReplaced) {
    InTempDir dir;
    WriteBytes("Mixed.PDT", "upper\r\n.....\r\n");
    FileName = "Mixed";
    // No picked name is remembered, so the read has to find "Mixed.PDT" from the name and the
    // extension alone. The save must then write to that same file and not create a second one in
    // lower case.
    PickedFileName.clear();
    ClearBoard();
    ReadProblemFile();
    EXPECT_EQ(Comment, "upper");
    Comment = "again";
    SaveProblemFile();
    EXPECT_EQ(ReadBytes("Mixed.PDT").substr(0, 7), "again\r\n");
    EXPECT_FALSE(std::filesystem::exists("Mixed.pdt"));
}

TEST(PdtFile, SaveIntoAReadOnlyDirectoryIsARunTimeError) {
    // Permission bits do not stop root from writing, so the save would succeed and the test would
    // fail for no reason.
    if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    Session s;
    std::filesystem::permissions(s.Dir(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Alt-S writes nothing on a board without a shape, so Alt-D has to come first.
    s.Press(Keys::Alt('d')).Press(Keys::Alt('s'));
    // The rights are given back before the checks, so the directory can be cleaned up however they
    // turn out.
    std::filesystem::permissions(s.Dir(), std::filesystem::perms::owner_all);
    EXPECT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitCode(), 5);
    EXPECT_NE(s.Console().find("$quadr$.pdt"), std::string::npos) << s.Console();
}

TEST(PdtFile, AFullDiskEndsWithWriteError101AndKeepsTheOldFile) {
    const std::string old = "the old file\r\n.....\r\n";
    // The program runs with a file size limit of 30 bytes, as on a nearly full disk.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays as it was, so the process can raise the
    // soft one again afterwards.
    small.rlim_cur = 30;
    // By default SIGXFSZ kills a process that writes past the limit. Ignored, it lets the write
    // fail with an error that the program can report.
    void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    // The session must start between the two setrlimit calls: the forked program inherits the
    // limit and the ignored signal, while the test itself goes back to its old values right after.
    Session s;
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    s.WriteFile("keep.pdt", old);
    s.Press(Keys::Alt('l')).Press(Keys::Enter);
    // If the load had failed, the later checks would say nothing about the save, so the test stops
    // here.
    ASSERT_EQ(s.Text(9, 4, 4), "keep");
    s.Press(Keys::Alt('c'));
    s.Type("a comment long enough to pass the limit").Press(Keys::Enter);
    s.Press(Keys::Alt('s'));
    EXPECT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitCode(), 101);
    EXPECT_NE(s.Console().find("keep.pdt"), std::string::npos) << s.Console();
    EXPECT_EQ(s.ReadFile("keep.pdt"), old);
    // One entry means that the failed save left no partial file beside the old one.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(s.Dir())) entries += e.is_regular_file() ? 1 : 0;
    EXPECT_EQ(entries, 1);
}

TEST(PdtFile, SaveWithNoShapeWritesNothing) {
    Session s;
    // The session starts with an empty board, and saving it is quietly ignored: the program goes
    // on and no file appears.
    s.Press(Keys::Alt('s'));
    EXPECT_FALSE(s.Exited());
    EXPECT_FALSE(s.FileExists("quadr.pdt"));
}

TEST(PdtFile, LoadEndsWithExitCode1OnThe24thShapeLine) {
    Session s23;
    s23.WriteFile("tall.pdt", ShapeLines(23));
    s23.Press(Keys::Alt('l')).Press(Keys::Enter);
    EXPECT_FALSE(s23.Exited());
    EXPECT_EQ(s23.Text(9, 4, 4), "tall");

    Session s24;
    // The blank line is the 24th shape line, the only difference from the file that loads above.
    s24.WriteFile("tall.pdt", ShapeLines(23) + "\r\n");
    s24.Press(Keys::Alt('l')).Press(Keys::Enter);
    EXPECT_TRUE(s24.Exited());
    EXPECT_EQ(s24.ExitCode(), 1);
    // This end is silent, unlike the failed saves, which name the file on the console.
    EXPECT_EQ(s24.Console(), "");
}

}  // namespace
