// The .poly reader: what it makes of good files, and every fault it names with the
// file and the line.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "poly/reader.h"

namespace {

using namespace poly;

// Lists the kinds in the order the problem holds them, each as name*fewest-most, so a comparison
// with one string checks names, order and copies together. A kind with exactly two copies shows as
// "O1*2-2".
std::string Names(const Problem& p) {
    std::string out;
    for (const PieceKind& k : p.kinds)
        out += (out.empty() ? "" : " ") + k.name + "*" + std::to_string(k.minCopies) + "-" + std::to_string(k.maxCopies);
    return out;
}

// Draws the board back as one line: rows joined by '/', '.' for no square, '+' for one that may
// stay empty, '#' for the remaining type. Each row is written to its full p.cols, so the padding
// of a short row shows too.
std::string Board(const Problem& p) {
    std::string out;
    for (int r = 0; r < p.rows; ++r) {
        if (r > 0) out += '/';
        for (int c = 0; c < p.cols; ++c) {
            const Square s = p.At(r, c);
            out += s == Square::None ? '.' : s == Square::Optional ? '+' : '#';
        }
    }
    return out;
}

TEST(PolyReader, GoodFilesGiveTheirPiecesAndBoard) {
    const struct {
        const char* name;
        // A hex escape in C++ runs on through each hex digit that follows. The byte-order mark can
        // stand directly before "pieces" because 'p' is no hex digit; before "board" the 'b' would
        // be taken into the escape.
        const char* text;
        // In the form Names gives. The item "1-2*2" spreads over the range and its copies go to
        // each piece of it, O1*2-2 and I2*2-2, while the alias F5 is expected under the name F.
        const char* pieces;
        // In the form Board gives. The picture of rows "x+ab", "." and "cdef", each indented by
        // three spaces, is expected as "#+##/..../####": the shared indent is gone, letters count
        // as squares and the short middle row is filled up to four columns.
        const char* board;
        bool oneSided;
    } cases[] = {
        {"an order", "pieces: 3\nboard:\n###\n###\n", "I3*1-1 L3*1-1", "###/###", false},
        {"a range, copies, an alias", "pieces: 1-2*2, O4*0-3, F5\nboard:\n#\n", "O1*2-2 I2*2-2 O4*0-3 F*1-1", "#", false},
        {"one-sided order", "one-sided\npieces: 4\nboard:\n#\n", "I4*1-1 L4*1-1 l4*1-1 O4*1-1 S4*1-1 s4*1-1 T4*1-1", "#", true},
        {"one-sided mirror name", "pieces: f*2-2 # a comment\none-sided\nboard:\n#\n", "f*2-2", "#", true},
        {"comments, blank lines, CR LF", "# first\r\n\r\npieces: I2 # two\r\n  # indented comment\r\nboard:\r\n## \r\n",
         "I2*1-1", "##", false},
        {"a piece of one's own, used twice", "pieces: Hook*2\npiece Hook:\n##\n#.\n#\n\nboard:\n   x+ab\n   .\n   cdef\n",
         "Hook*2-2", "#+##/..../####", false},
        {"headings end a picture", "board:\n##\n##\npieces: O4\n", "O4*1-1", "##/##", false},
        {"the byte-order mark of a UTF-8 editor", "\xEF\xBB\xBFpieces: I2\r\nboard:\r\n##\r\n", "I2*1-1", "##", false},
    };
    for (const auto& c : cases) {
        const ReadResult r = ReadPolyText(c.text, "t.poly");
        // ASSERT leaves the whole test at the first text that is refused, since the problem
        // compared below means something only after a successful read.
        ASSERT_TRUE(r.ok) << c.name << ": " << r.error;
        EXPECT_EQ(Names(r.problem), c.pieces) << c.name;
        EXPECT_EQ(Board(r.problem), c.board) << c.name;
        EXPECT_EQ(r.problem.oneSided, c.oneSided) << c.name;
    }
}

TEST(PolyReader, EveryFaultNamesTheFileTheLineAndWhatIsWrong) {
    const struct {
        // A std::string, as one text is put together at run time: a row of 33 squares, one more
        // than the 32 columns a piece may have.
        std::string text;
        // The line number is part of what is checked. A bad character is reported on its own row,
        // a fault of a whole picture on its heading, and a missing pieces or board line on the
        // last line of the text, which makes it 0 for the empty text.
        const char* error;  // the whole message
    } cases[] = {
        {"pieces: 5\nsquare:\n", "f.poly:2: \"square:\" is not a heading (pieces:, piece NAME:, one-sided or board:)"},
        {"pieces:\nboard:\n#\n", "f.poly:1: the pieces line names no pieces"},
        {"pieces: 5,\nboard:\n#\n", "f.poly:1: an empty item in the pieces list"},
        {"pieces: 5\npieces: 4\nboard:\n#\n", "f.poly:2: a second pieces line (the first is line 1)"},
        {"pieces: 7\nboard:\n#\n", "f.poly:1: \"7\": orders go from 1 to 6"},
        {"pieces: 0\nboard:\n#\n", "f.poly:1: \"0\": orders go from 1 to 6"},
        {"pieces: 4-2\nboard:\n#\n", "f.poly:1: \"4-2\": the range runs backwards"},
        {"pieces: 4-\nboard:\n#\n", "f.poly:1: \"4-\" is not an order (N) or a range of orders (N-M)"},
        {"pieces: 5x\nboard:\n#\n", "f.poly:1: \"5x\" is not an order (N) or a range of orders (N-M)"},
        {"pieces: F*\nboard:\n#\n", "f.poly:1: \"*\" is not a number of copies (*K or *K-L)"},
        {"pieces: F*two\nboard:\n#\n", "f.poly:1: \"*two\" is not a number of copies (*K or *K-L)"},
        {"pieces: F*0\nboard:\n#\n", "f.poly:1: \"*0\": a piece asked for needs at least one copy (*0-L allows none)"},
        {"pieces: F*3-2\nboard:\n#\n", "f.poly:1: \"*3-2\": the fewest copies is more than the most"},
        {"pieces: F*0-0\nboard:\n#\n", "f.poly:1: \"*0-0\": at most no copies"},
        {"pieces: F*65537\nboard:\n#\n", "f.poly:1: \"*65537\": at most 65536 copies"},
        {"pieces: *2\nboard:\n#\n", "f.poly:1: copies of nothing: a piece or an order comes before '*'"},
        {"pieces: F+\nboard:\n#\n", "f.poly:1: \"F+\" is not a piece name"},
        {"pieces: Q\nboard:\n#\n", "f.poly:1: no piece is named \"Q\""},
        {"pieces: f\nboard:\n#\n", "f.poly:1: \"f\" is a mirror image, a piece of its own only in a one-sided set"},
        {"pieces: 5, F\nboard:\n#\n", "f.poly:1: piece F is asked for twice"},
        {"pieces: F, F5\nboard:\n#\n", "f.poly:1: piece F is asked for twice"},
        {"pieces: A\npiece :\n#\nboard:\n#\n", "f.poly:2: a piece heading without a name (piece NAME:)"},
        {"pieces: A\npiece A-B:\n#\nboard:\n#\n", "f.poly:2: \"A-B\" is not a piece name (letters, digits, _ and ')"},
        {"pieces: A\npiece 2A:\n#\nboard:\n#\n", "f.poly:2: \"2A\": a piece name starts with a letter"},
        {"pieces: A\npiece O4:\n#\nboard:\n#\n", "f.poly:2: \"O4\" is the name of a standard piece"},
        {"pieces: A\npiece A:\n#\npiece A:\n#\nboard:\n#\n", "f.poly:4: piece A is defined twice (first on line 2)"},
        {"pieces: A\npiece A:\n\nboard:\n#\n", "f.poly:2: piece A has no squares"},
        {"pieces: A\npiece A:\n#.\n.#\nboard:\n#\n", "f.poly:2: piece A is not connected (its squares must share edges)"},
        {"pieces: A\npiece A:\n# #\nboard:\n#\n", "f.poly:2: piece A is not connected (its squares must share edges)"},
        {"pieces: A\npiece A:\n#+\nboard:\n#\n", "f.poly:3: '+' (a square that may stay empty) in a piece's picture"},
        {"pieces: A\npiece A:\n" + std::string(33, '#') + "\nboard:\n#\n", "f.poly:3: piece A is more than 32 columns wide"},
        {"pieces: O1\npiece A:\n#\nboard:\n#\n", "f.poly:2: piece A is defined but not in the pieces line"},
        {"pieces: O1\nboard:\n#\nboard:\n#\n", "f.poly:4: a second board (the first is on line 2)"},
        {"pieces: O1\nboard: xx\n", "f.poly:2: text after board: (the picture starts on the next line)"},
        {"pieces: O1\nboard:\n...\n", "f.poly:2: the board has no squares"},
        {"pieces: O1\nboard:\n", "f.poly:2: the board has no squares"},
        {"pieces: O1\nboard:\n\n##\n",
         "f.poly:2: the board has no squares (a blank line ends its picture, which starts on the line after board:)"},
        {"pieces: O1\nboard:\n#\t#\n", "f.poly:3: a tab in a picture (draw with spaces)"},
        {"pieces: O1\nboard:\n#\xc3\xa9\n", "f.poly:3: the character 0xC3 in a picture"},
        {"pieces: O1\nboard:\n#\r#\n", "f.poly:3: the character 0x0D in a picture"},
        {"pieces: O1\n", "f.poly:1: no board: in the file"},
        {"board:\n#\n", "f.poly:2: no pieces: line in the file"},
        {"", "f.poly:0: no board: in the file"},
        {"pieces: x\none-sided\nboard:\n#\n", "f.poly:1: no piece is named \"x\""},  // X is its own mirror image
    };
    for (const auto& c : cases) {
        const ReadResult r = ReadPolyText(c.text, "f.poly");
        EXPECT_FALSE(r.ok) << c.text;
        // A fault in the content leaves unreadable false; the flag is set when the file itself
        // could not be read, as the file tests below expect.
        EXPECT_FALSE(r.unreadable) << c.text;
        EXPECT_TRUE(r.problem.kinds.empty() || !r.ok) << c.text;
        EXPECT_EQ(r.error, c.error) << c.text;
    }
}

TEST(PolyReader, BoardsUpToTheLargestSideAndNoLarger) {
    for (int side : {MaxBoardSide, MaxBoardSide + 1}) {
        // From 0 to 65536 copies is the widest range the pieces line accepts, so the size of the
        // board alone decides between the two rounds.
        std::string text = "pieces: O1*0-65536\nboard:\n";
        for (int r = 0; r < side; ++r) text += std::string(static_cast<size_t>(side), '#') + "\n";
        const ReadResult r = ReadPolyText(text, "big.poly");
        if (side == MaxBoardSide) {
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.problem.rows, side);
            EXPECT_EQ(r.problem.cols, side);
        } else {
            EXPECT_EQ(r.error, "big.poly:2: the board is 129 x 129 squares; at most 128 x 128");
        }
    }
}

TEST(PolyReader, AFileThatCannotBeReadSaysWhy) {
    const ReadResult r = ReadPolyFile("/nonexistent/none.poly");
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.unreadable);
    // A file that cannot be read has no line to name: the message is the path followed by the
    // system's own text for the error.
    EXPECT_EQ(r.error, "/nonexistent/none.poly: No such file or directory");
}

// Only a regular file is read: a FIFO is refused at once instead of waiting for a
// writer, a device instead of being read without end, and so is a file larger than
// any problem needs.
TEST(PolyReader, OnlyARegularFileOfSensibleSizeIsRead) {
    // mkdtemp writes the name it chose over the six X's, so this must be a writable array and not
    // a pointer to a literal.
    char folder[] = "/tmp/polyreaderXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // The owner may read the FIFO, so a refusal comes from the kind of file and not from its
    // permissions.
    ASSERT_EQ(mkfifo((dir + "/fifo.poly").c_str(), 0600), 0);
    // Making a device node takes special rights, so a link to an existing device is used.
    ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.poly").c_str()), 0);
    {
        // The inner block closes the stream, which writes out its buffer, before the file is read;
        // otherwise the file could still be shorter than the limit.
        std::ofstream big(dir + "/big.poly");
        // The three good lines take 21 bytes, so the file is MaxFileBytes + 21 bytes long, just
        // over the limit.
        big << "pieces: I2\nboard:\n##\n" << std::string(MaxFileBytes, '#');
    }
    const struct {
        // The empty name makes the path the folder itself with a closing slash, which is the
        // directory case.
        const char* name;
        const char* why;
    } cases[] = {
        {"fifo.poly", "not a regular file"},
        {"zero.poly", "not a regular file"},
        {"", "Is a directory"},
        {"big.poly", "larger than 4 MiB, more than any problem needs"},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/" + c.name;
        const ReadResult r = ReadPolyFile(path);
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_TRUE(r.unreadable) << c.name;
        EXPECT_EQ(r.error, path + ": " + c.why);
    }
    // The checks in the loop are EXPECTs, which carry on after a failure, so the folder is still
    // removed then. remove_all deletes the link and does not follow it to the device.
    std::filesystem::remove_all(dir);
}

}  // namespace
