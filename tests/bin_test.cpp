// The binary problem-with-solutions format: the length rule, refused malformed files,
// and the write and read round trip with the solutions in their order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/bin.h"
#include "model/board.h"
#include "model/params.h"
#include "model/pieces.h"
#include "shell/makesearch.h"
#include "solver/store.h"
#include "tests/files_support.h"
#include "tests/harness.h"

namespace {

// Placement words on the 6 x 10 rectangle, which normalisation puts into columns 6-11
// and rows 8-17: I upright at (6, 8) and (7, 8), L in orientation 2 at (6, 8).
constexpr uint16_t IAt150 = 150 + 512 * 4;
constexpr uint16_t IAt151 = 151 + 512 * 4;
// The sum 2 * 8192 + 5 * 512 + 150, that is orientation 2, piece index 5 and anchor 150. The
// anchor is row 8 times 18 columns plus column 6.
constexpr uint16_t LAt150 = 19094;

// The record of a width x height rectangle with the Num limit and comment.
ProblemRecord Rectangle(int width, int height, uint8_t num = 12, const std::string& comment = "") {
    // Starts from all zeros, so bytes 2 and 3 and the unused end of the bitmap stay 0.
    ProblemRecord r{};
    r[0] = static_cast<uint8_t>(width - 1);
    r[1] = static_cast<uint8_t>(height - 1);
    r[4] = num;
    r[5] = 16;
    // Bytes 6-20 take at most 15 characters of the comment, padded with blanks. Longer text is cut
    // here, which is why the round trip below compares only 15 characters.
    for (int i = 0; i < 15; ++i) r[static_cast<size_t>(6 + i)] = i < static_cast<int>(comment.size()) ? comment[i] : ' ';
    const int rowBytes = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The bitmap starts at byte 21, and each row begins on a new byte with its leftmost
            // square in the highest bit. For a 6 x 10 shape, x = 2 in row 3 is bit 0x20 of byte
            // 24.
            size_t at = static_cast<size_t>(21 + y * rowBytes + x / 8);
            // The bound matters for shapes too big for the bitmap: 17 x 16 needs 48 bytes where 46
            // are left, and the surplus squares are dropped instead of written past the record.
            if (at < r.size()) r[at] = static_cast<uint8_t>(r[at] | (0x80 >> (x % 8)));
        }
    return r;
}

// A file: the record, P, S, the reserved word, dx, dy and the words.
Bytes BinFile(const ProblemRecord& record, uint8_t pieces, uint16_t count, const std::vector<uint16_t>& words) {
    Bytes out(record.begin(), record.end());
    out.push_back(pieces);
    // The count is written as given and not compared with the number of words, so a test can build
    // a file whose length contradicts its header.
    AppendWord(out, count);
    AppendWord(out, 0);
    // dx and dy repeat the record's first two bytes, so a case that alters those bytes still has a
    // header that agrees with itself.
    AppendWord(out, record[0]);
    AppendWord(out, record[1]);
    for (uint16_t w : words) AppendWord(out, w);
    return out;
}

// Gives only the fault; the parsed contents are dropped.
BinFault Parse(const Bytes& file) {
    BinContents c;
    return ParseBin(file.data(), file.size(), c);
}

TEST(BinReader, ReadsAWellFormedFile) {
    const Bytes file = BinFile(Rectangle(6, 10), 2, 3, {IAt150, IAt151, LAt150, IAt151, IAt151, IAt150});
    BinContents c;
    ASSERT_EQ(ParseBin(file.data(), file.size(), c), BinFault::None);
    EXPECT_EQ(c.record, Rectangle(6, 10));
    EXPECT_EQ(c.piecesPerSolution, 2);
    EXPECT_EQ(c.solutionCount, 3);
    EXPECT_EQ(c.words, (std::vector<uint16_t>{IAt150, IAt151, LAt150, IAt151, IAt151, IAt150}));
}

TEST(BinReader, TheLengthIs76Plus2PS) {
    // The same word 4279 times will do, because this test is about length: 76 + 2 * 11 * 389 =
    // 8634 bytes, and one solution is 22 bytes.
    const std::vector<uint16_t> words(11 * 389, IAt150);
    const Bytes file = BinFile(Rectangle(6, 10), 11, 389, words);
    EXPECT_EQ(file.size(), 8634u);
    EXPECT_EQ(Parse(file), BinFault::None);

    const struct {
        const char* what;
        int sizeChange;
        BinFault fault;
    } cases[] = {
        {"one byte short", -1, BinFault::Short},
        {"one solution short", -22, BinFault::Short},
        {"one byte over", +1, BinFault::BadLength},
        {"one solution over", +22, BinFault::BadLength},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes changed = file;
        // Cuts the copy or pads it with zero bytes; the header still promises 389 solutions.
        changed.resize(static_cast<size_t>(static_cast<int>(file.size()) + c.sizeChange), 0);
        EXPECT_EQ(Parse(changed), c.fault);
    }
    Bytes header = file;
    // One byte less than the fixed 76 bytes that come before the first word.
    header.resize(75);
    EXPECT_EQ(Parse(header), BinFault::Short);
    EXPECT_EQ(Parse(Bytes{}), BinFault::Short);
    // No solutions at all: the header alone.
    EXPECT_EQ(Parse(BinFile(Rectangle(6, 10), 12, 0, {})), BinFault::None);
}

// Each file here has the length its P and S call for, so the expected fault has to come from the
// altered field and not from the length rule.
TEST(BinReader, RefusesWhatWouldLeaveTheBoardOrTheStore) {
    // Takes the record by value, so the good record stays unchanged for the next case.
    auto withByte = [](ProblemRecord r, size_t at, uint8_t value) {
        r[at] = value;
        return r;
    };
    const ProblemRecord good = Rectangle(6, 10);
    ProblemRecord noSquares = good;
    // Clears the squares but keeps the 6 x 10 extents, so only the bitmap says that the shape is
    // empty.
    std::fill(noSquares.begin() + RecordBitmapOffset, noSquares.end(), 0);
    const struct {
        const char* what;
        Bytes file;
        BinFault fault;
    } cases[] = {
        {"P of 0", BinFile(good, 0, 1, {}), BinFault::BadPieceCount},
        {"P of 13", BinFile(good, 13, 1, std::vector<uint16_t>(13, IAt150)), BinFault::BadPieceCount},
        {"18 columns", BinFile(withByte(good, 0, 17), 1, 1, {IAt150}), BinFault::BadExtents},
        {"24 rows", BinFile(withByte(good, 1, 23), 1, 1, {IAt150}), BinFault::BadExtents},
        {"17 columns and 16 rows", BinFile(Rectangle(17, 16), 1, 0, {}), BinFault::BadExtents},
        {"Num 0", BinFile(withByte(good, 4, 0), 1, 1, {IAt150}), BinFault::BadNumLimit},
        {"Num 13", BinFile(withByte(good, 4, 13), 1, 1, {IAt150}), BinFault::BadNumLimit},
        {"a comment of 17 bytes", BinFile(withByte(good, 5, 17), 1, 1, {IAt150}), BinFault::BadComment},
        {"an anchor past the board", BinFile(good, 1, 1, {511}), BinFault::BadPlacement},
        {"a piece index of 12", BinFile(good, 1, 1, {150 + 512 * 12}), BinFault::BadPlacement},
        {"an orientation X does not have", BinFile(good, 1, 1, {150 + 512 * 8 + 8192}), BinFault::BadPlacement},
        {"a piece off the shape", BinFile(good, 1, 1, {IAt150 - 18}), BinFault::BadPlacement},
        {"a piece sticking out below", BinFile(good, 1, 1, {IAt150 + 6 * 18}), BinFault::BadPlacement},
        {"solutions on an empty shape", BinFile(noSquares, 1, 1, {IAt150}), BinFault::BadPlacement},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(c.file), c.fault);
    }
    // The largest shapes that fit are read.
    EXPECT_EQ(Parse(BinFile(Rectangle(17, 15), 1, 0, {})), BinFault::None);
    // Sixteen columns take 2 bytes a row, so 23 rows fill the 46 bitmap bytes exactly. Seventeen
    // columns take 3, so 15 rows need 45 bytes and fit, while 16 rows would need 48.
    EXPECT_EQ(Parse(BinFile(Rectangle(16, 23), 1, 0, {})), BinFault::None);
}

TEST(BinReader, AMalformedFileEndsTheBinCommandWithReadError100) {
    Session s;
    // P and S ask for four words and only three follow, so the file is 2 bytes short.
    Bytes file = BinFile(Rectangle(6, 10), 2, 2, {IAt150, IAt151, IAt150});
    s.WriteFile("broken.BIN", std::string(file.begin(), file.end()));
    s.Press(Keys::Alt('b')).Press(Keys::Enter);
    EXPECT_TRUE(s.Exited());
    EXPECT_EQ(s.ExitCode(), 100);
    EXPECT_NE(s.Console().find("broken.BIN"), std::string::npos) << s.Console();
}

TEST(BinReader, TheRefusalOfAMalformedRecordSaysWhatIsWrongWithIt) {
    const struct {
        const char* what;
        size_t offset;
        uint8_t value;
        const char* says;
    } cases[] = {
        {"Num 0", 4, 0, "the problem record's Num limit lies outside 1-12"},
        {"a comment length byte of 200", 5, 200, "the problem record's comment is longer than 16 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProblemRecord record = Rectangle(6, 10);
        record[c.offset] = c.value;
        // The placement is a valid one, which leaves the altered record byte as the only thing to
        // refuse.
        const Bytes file = BinFile(record, 1, 1, {IAt150});
        Session s;
        s.WriteFile("odd.BIN", std::string(file.begin(), file.end()));
        s.Press(Keys::Alt('b')).Press(Keys::Enter);
        EXPECT_EQ(s.ExitCode(), 100);
        // Compares the whole console text, so a change to the wording or any extra output fails
        // the test.
        EXPECT_EQ(s.Console(), std::string("Runtime error 100: cannot read odd.BIN: ") + c.says);
    }
}

// Puts the 6 x 10 rectangle on the board with the given solutions of two words.
void RectangleWithSolutions(const std::vector<std::vector<uint16_t>>& solutions) {
    FreeSolutions();
    WorkingRecord = Rectangle(6, 10, 7, "Rectangle of sixty squares");
    RecordToBoard();
    PiecesPerSolution = 2;
    for (const auto& s : solutions) {
        // Allocated with new[] because the list takes the array over and FreeSolutions releases it
        // with delete[]. Filling it after the append works, as the node keeps the pointer.
        uint16_t* words = new uint16_t[2];
        AppendSolution(words, 2);
        words[0] = s[0];
        words[1] = s[1];
    }
}

TEST(BinFile, WriteAndReadGiveBackProblemAndSolutionsInOrder) {
    InTempDir dir;
    const std::vector<std::vector<uint16_t>> solutions = {{IAt150, IAt151}, {LAt150, IAt151}, {IAt151, IAt150}};
    RectangleWithSolutions(solutions);
    ResetPermissions();
    // A prohibited piece, to see that the permissions travel through the file as well.
    PieceTable[PieceIndexOf('X')].blocked = 1;
    DrawPalette();
    FileName = "rect";
    WriteBinFile();
    const std::string bytes = ReadBytes("rect.BIN");
    ASSERT_EQ(bytes.size(), 76u + 2 * 2 * 3);
    EXPECT_EQ(static_cast<uint8_t>(bytes[67]), 2);
    // S = 3, the reserved word, dx = 5 and dy = 9, low byte first. The explicit length of 8 is
    // needed because the text would otherwise end at its first zero byte.
    EXPECT_EQ(bytes.substr(68, 8), std::string("\x03\x00\x00\x00\x05\x00\x09\x00", 8));

    // Wipes the working state, so that what is checked below can only come from the file. FileName
    // stays, since the read needs it.
    FreeSolutions();
    ClearBoard();
    ResetPermissions();
    NumLimit = 12;
    Comment.clear();
    ReadBinFile();
    EXPECT_EQ(SolutionList.nodeCount, 3);
    std::vector<std::vector<uint16_t>> back;
    for (const SolutionNode* n = SolutionList.head; n != nullptr; n = n->next) back.push_back({n->words[0], n->words[1]});
    EXPECT_EQ(back, solutions);
    EXPECT_EQ(SolutionList.current, SolutionList.tail);
    EXPECT_EQ(PiecesPerSolution, 2);
    EXPECT_EQ(NumLimit, 7);
    EXPECT_EQ(Comment.substr(0, 15), "Rectangle of si");
    EXPECT_EQ(ProhibitedLettersText(), "~X");
    EXPECT_EQ(ShapeBox.squareCount, 60);
    // The top left square at its normalised place: 8 * 18 + 6 = 150.
    EXPECT_EQ(ShapeBox.firstFree, 150);
    FreeSolutions();
}

TEST(BinFile, EverySolutionOfASearchIsReadBack) {
    InTempDir dir;
    FreeSolutions();
    ResetPermissions();
    WorkingRecord = Rectangle(5, 4, 12, "five by four");
    RecordToBoard();
    PiecesPerSolution = TargetCount;
    SolutionCount = 0;
    CoverSearch();
    RestoreFlags();
    Uncover();
    ASSERT_GT(SolutionList.nodeCount, 0);
    std::vector<std::vector<uint16_t>> found;
    // Copies the words, because FreeSolutions releases the originals before the comparison.
    for (const SolutionNode* n = SolutionList.head; n != nullptr; n = n->next)
        found.emplace_back(n->words, n->words + n->size);
    FileName = "search";
    WriteBinFile();
    // Four pieces cover the 20 squares, so each solution adds 8 bytes to the 76 of the header.
    EXPECT_EQ(ReadBytes("search.BIN").size(), 76 + 2 * 4 * found.size());
    FreeSolutions();
    ClearBoard();
    ReadBinFile();
    std::vector<std::vector<uint16_t>> back;
    for (const SolutionNode* n = SolutionList.head; n != nullptr; n = n->next)
        back.emplace_back(n->words, n->words + n->size);
    EXPECT_EQ(back, found);
    FreeSolutions();
}

TEST(BinFile, WritesNothingWithoutSolutionsAndNamesAnUnnamedFile) {
    InTempDir dir;
    RectangleWithSolutions({});
    // Without a name the second write has to choose one itself.
    FileName.clear();
    WriteBinFile();
    EXPECT_TRUE(std::filesystem::is_empty("."));
    RectangleWithSolutions({{IAt150, IAt151}});
    WriteBinFile();
    EXPECT_EQ(FileName, "$quadr$");
    EXPECT_EQ(ReadBytes("$quadr$.BIN").size(), 80u);
    FreeSolutions();
}

TEST(BinFile, AShapeTooBigForARecordIsNotWritten) {
    InTempDir dir;
    // Put on the board as text rows, because a record has no room for 17 x 16 squares.
    std::vector<std::string> rows(16, std::string(17, '.'));
    std::vector<const char*> lines;
    for (const std::string& r : rows) lines.push_back(r.c_str());
    PutShape(lines.data(), 16);
    ASSERT_EQ(ShapeBox.squareCount, 17 * 16);
    FreeSolutions();
    PiecesPerSolution = 1;
    // The list must hold a solution here, since an empty list alone would already keep the file
    // from being written.
    AppendSolution(new uint16_t[1]{0}, 1);
    FileName = "big";
    WriteBinFile();
    EXPECT_TRUE(std::filesystem::is_empty("."));
    FreeSolutions();
}

TEST(BinCommand, CancellingThePickerKeepsTheWorkingProblem) {
    Session s;
    Bytes file = BinFile(Rectangle(6, 10), 2, 1, {IAt150, IAt151});
    s.WriteFile("r.bin", std::string(file.begin(), file.end()));
    s.Press(Keys::Alt('d'));
    const std::string example = s.Dump();
    s.Press(Keys::Alt('b')).Press(Keys::Esc);
    EXPECT_FALSE(s.Exited());
    // Taken after the example was loaded, so a cancelled picker that cleared or redrew anything
    // differently would show up here.
    EXPECT_EQ(s.Dump(), example);  // the example's shape, comment and fields stay
}

TEST(BinCommand, LoadsAFileAndShowsItsLastSolution) {
    Session s;
    Bytes file = BinFile(Rectangle(6, 10), 2, 2, {IAt150, IAt151, LAt150, IAt151});
    // The extension is in lower case here, while WriteBinFile writes it in capitals; the picker
    // has to offer both.
    s.WriteFile("r.bin", std::string(file.begin(), file.end()));
    s.Press(Keys::Alt('b')).Press(Keys::Enter);
    EXPECT_FALSE(s.Exited());
    EXPECT_EQ(s.Text(9, 4, 1), "r");
    // The count field is six characters wide with the number at its right end.
    EXPECT_EQ(s.Text(38, 7, 6), "     2");
}

}  // namespace
