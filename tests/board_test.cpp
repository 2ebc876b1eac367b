// Normalisation of shapes on the board and the conversions between the problem record
// and the board.
#include <gtest/gtest.h>

#include "tests/solver_fixture.h"

namespace {

// Each test starts from a fresh start's state.
class BoardTest : public fixture::SolverTest {};

using fixture::Shape;

// A filled rectangle of the given size as text rows.
std::vector<std::string> Rectangle(int width, int height) {
    // A '.' is a square of the shape. The parentheses matter: they select the constructors that
    // take a count and a value.
    return std::vector<std::string>(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
}

TEST_F(BoardTest, NormaliseCentresTheShapeAndDerivesItsBox) {
    const struct {
        int width, height;
        int minCol, maxCol, minRow, maxRow;
        int firstFree, rowBytes, viewTop;
    } cases[] = {
        {6, 10, 6, 11, 8, 17, 150, 24, 9},
        {1, 1, 9, 9, 12, 12, 225, 4, 14},
        {16, 23, 1, 16, 1, 23, 19, 64, 6},
        {17, 2, 1, 17, 12, 13, 217, 68, 13},
        {3, 18, 8, 10, 4, 21, 80, 12, 6},
        {3, 17, 8, 10, 4, 20, 80, 12, 6},
    };
    // The expected values follow from the size with integer division: minCol is (19 - width) / 2,
    // minRow is (26 - height) / 2 and rowBytes is 4 * width. For 6 x 10 this gives 6, 8 and 24,
    // and firstFree is 8 * 18 + 6 = 150. The view has 17 rows from screen row 6, so viewTop is 6 +
    // (17 - 10) / 2 = 9; from 17 rows on it stays 6.
    for (const auto& c : cases) {
        Shape(Rectangle(c.width, c.height));
        EXPECT_EQ(ShapeBox.minCol, c.minCol) << c.width << "x" << c.height;
        EXPECT_EQ(ShapeBox.maxCol, c.maxCol) << c.width << "x" << c.height;
        EXPECT_EQ(ShapeBox.minRow, c.minRow) << c.width << "x" << c.height;
        EXPECT_EQ(ShapeBox.maxRow, c.maxRow) << c.width << "x" << c.height;
        EXPECT_EQ(ShapeBox.dx, c.width - 1);
        EXPECT_EQ(ShapeBox.dy, c.height - 1);
        EXPECT_EQ(ShapeBox.squareCount, c.width * c.height);
        EXPECT_EQ(ShapeBox.firstFree, c.firstFree) << c.width << "x" << c.height;
        EXPECT_EQ(ShapeBox.rowBytes, c.rowBytes);
        EXPECT_EQ(ShapeBox.viewTop, c.viewTop) << c.width << "x" << c.height;
    }
}

TEST_F(BoardTest, NormaliseMovesAShapeWithHolesAsOneBlock) {
    // Two separate pieces of shape, the lower one further left, drawn off-centre.
    Shape({"", "", "   ..", "   ..", "", " .", "    ."});
    // Box 4 wide (columns 2-5 of the drawing), 5 high: centred at column 7, row 10.
    EXPECT_EQ(ShapeBox.minCol, 7);
    EXPECT_EQ(ShapeBox.minRow, 10);
    EXPECT_EQ(ShapeBox.squareCount, 6);
    const int corner = 10 * BoardCols + 7;
    // An offset is 18 * r + c within the box: 20 is (1, 2), 54 is (3, 0) and 75 is (4, 3). Row 2
    // of the box has no square and must stay empty after the move.
    const int squares[] = {corner + 2, corner + 3, corner + 20, corner + 21, corner + 54, corner + 75};
    // Counting over the whole board shows that no square stayed behind where the shape was drawn.
    int found = 0;
    for (int p = 0; p < BoardCells; ++p)
        if (Board[p] == Free) ++found;
    EXPECT_EQ(found, 6);
    for (int p : squares) EXPECT_EQ(Board[p], Free) << p;
    // The corner of the box is not a square here, so firstFree is the third cell of the top row.
    EXPECT_EQ(ShapeBox.firstFree, corner + 2);
}

TEST_F(BoardTest, NormaliseOfAnEmptyBoardKeepsTheLastShapesValues) {
    Shape(Rectangle(6, 10));
    ClearBoard();
    EXPECT_EQ(ShapeBox.squareCount, 0);
    Normalise();
    EXPECT_EQ(ShapeBox.squareCount, 0);
    // With no square to narrow them, the bounds stay inverted, minimum above maximum, so a loop
    // from minRow to maxRow or from minCol to maxCol does not run at all.
    EXPECT_EQ(ShapeBox.minCol, 18);
    EXPECT_EQ(ShapeBox.maxCol, 0);
    EXPECT_EQ(ShapeBox.minRow, 25);
    EXPECT_EQ(ShapeBox.maxRow, 0);
    // From here on the values are those of the 6 x 10 rectangle. They describe no shape now, so
    // squareCount has to be checked before they are used.
    EXPECT_EQ(ShapeBox.firstFree, 150);
    EXPECT_EQ(ShapeBox.dx, 5);
    EXPECT_EQ(ShapeBox.dy, 9);
    EXPECT_EQ(ShapeBox.viewTop, 9);
}

TEST_F(BoardTest, ClearBoardEmptiesTheBoardAndSetsTheEditArea) {
    Shape(Rectangle(3, 3));
    // A count other than 0 is set first, so that the check below proves the reset.
    SolutionCount = 7;
    ClearBoard();
    for (int p = 0; p < BoardCells; ++p) ASSERT_EQ(Board[p], 0);
    // The edit area is 16 columns by 23 rows, which at 2 bytes a row is also the most that a
    // record's bitmap holds. Row 0, row 24 and column 0 stay outside it.
    EXPECT_EQ(ShapeBox.minCol, 1);
    EXPECT_EQ(ShapeBox.maxCol, 16);
    EXPECT_EQ(ShapeBox.minRow, 1);
    EXPECT_EQ(ShapeBox.maxRow, 23);
    EXPECT_EQ(SolutionCount, 0);
    EXPECT_EQ(fixture::Text(38, 7, 6), "     0");
    EXPECT_EQ(fixture::Text(38, 6, 8), " 0.0  12");
}

TEST_F(BoardTest, RecordToBoardUnpacksTheTellingEntries) {
    const struct {
        ProblemRecord record;
        int squares, width, height, num, allowed, target;
        const char* comment;
        const char* prohibited;
    } cases[] = {
        {fixture::Entry1(), 55, 6, 10, 12, 11, 11, "6x10/1 389", "X"},
        {fixture::Entry87(), 45, 6, 8, 12, 12, 9, "3255 solutions", ""},
        {fixture::Entry90(), 45, 3, 15, 12, 9, 9, "9 IFN", "FIN"},
        {fixture::Entry102(), 21, 8, 5, 1, 12, 1, "Num=1 !", ""},
        {fixture::Entry109(), 60, 9, 9, 12, 12, 12, "*F", ""},
        {fixture::Entry122(), 25, 5, 8, 12, 5, 5, "TRAVEL OF F", "PUYILZV"},
    };
    // The allowed count is 12 less the prohibited letters: seven of them in "PUYILZV" leave 5. The
    // target is a fifth of the squares, as in 55 / 5 = 11, unless the Num limit is lower: 21
    // squares would take 4 pieces, but Num 1 makes the target 1.
    for (const auto& c : cases) {
        fixture::Load(c.record);
        EXPECT_EQ(ShapeBox.squareCount, c.squares) << c.comment;
        EXPECT_EQ(ShapeBox.dx, c.width - 1) << c.comment;
        EXPECT_EQ(ShapeBox.dy, c.height - 1) << c.comment;
        EXPECT_EQ(NumLimit, c.num) << c.comment;
        EXPECT_EQ(AllowedCount, c.allowed) << c.comment;
        EXPECT_EQ(TargetCount, c.target) << c.comment;
        EXPECT_EQ(ProhibitedLetters, c.prohibited) << c.comment;
        // The length byte 16 with 15 stored characters; the 16th is a space.
        EXPECT_EQ(Comment, PadTo(c.comment, 16)) << c.comment;
        // Packing the board again gives back the same record.
        BoardToRecord();
        EXPECT_EQ(WorkingRecord, c.record) << c.comment;
    }
}

TEST_F(BoardTest, EntryOneHasItsCrossShapedHoleInRowsTwoToFour) {
    fixture::Load(fixture::Entry1());
    // The spaces are the five missing squares (1, 1), (2, 0), (2, 1), (2, 2) and (3, 1), which
    // leave 60 - 5 = 55. The hole touches the left edge, but other rows still reach column 0, so
    // the box keeps its width.
    const char* rows[] = {"......", ". ....", "   ...", ". ....", "......"};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(Board[fixture::BoxPos(r, c)], rows[r][c] == '.' ? Free : Outside) << r << "," << c;
    EXPECT_EQ(ShapeBox.firstFree, 150);
}

TEST_F(BoardTest, BoardToRecordPacksRowsCommentAndMask) {
    // A 9-column shape takes two bytes a row, of which the second uses its top bit.
    Shape({".........", "........."});
    // Covered squares pack like free ones.
    Board[fixture::BoxPos(1, 0)] = 'X';
    Board[fixture::BoxPos(1, 8)] = 'P';
    Comment = "abc";
    NumLimit = 7;
    for (char c : std::string("PFZ")) PieceTable[PieceIndexOf(c)].blocked = 1;
    BoardToRecord();
    // The bytes 08 and 01 are width and height less one. The mask 40 18 has three bits set, one
    // for each blocked letter. Nine squares fill one byte and the top bit of the next, FF 80, in
    // both rows, although two squares of the second row are covered.
    const ProblemRecord expected = fixture::Record("08 01 40 18 07", "abc", "FF 80 FF 80");
    EXPECT_EQ(WorkingRecord, expected);
    EXPECT_EQ(WorkingRecord[5], 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WorkingRecord[6]), 15), "abc            ");
    // A long comment is cut to 15 stored characters.
    Comment = "a comment longer than sixteen";
    BoardToRecord();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&WorkingRecord[6]), 15), "a comment longe");
}

TEST_F(BoardTest, RecordsBeyondTheBoardLimitsStayInsideTheGuards) {
    // Width 256 and height 256 claimed, every bitmap bit set.
    ProblemRecord r = fixture::Record("FF FF 00 00 0C", "", "");
    // The claimed size is far beyond both the board and the 46 bitmap bytes, so unpacking has to
    // stop at the limits of each.
    for (int i = RecordBitmapOffset; i < ProblemRecordSize; ++i) r[static_cast<size_t>(i)] = 0xFF;
    fixture::Load(r);
    for (int p = 0; p < BoardCells; ++p) {
        const int row = p / BoardCols, col = p % BoardCols;
        // These cells form the guard border and must stay 0. Column 17 is not among them, because
        // a shape 17 columns wide uses it.
        if (row == 0 || row == 24 || col == 0) {
            EXPECT_EQ(Board[p], 0) << p;
        }
    }
    EXPECT_GT(ShapeBox.squareCount, 0);
}

TEST_F(BoardTest, UncoverFreesCoveredSquaresOnly) {
    Shape({"...", "..."});
    Board[fixture::BoxPos(0, 0)] = 'P';
    Board[fixture::BoxPos(1, 2)] = 'X';
    Uncover();
    int free = 0;
    for (int p = 0; p < BoardCells; ++p) {
        // No letter may remain, and cells outside the shape must stay 0 instead of turning free;
        // the count of 6 then shows that no square was lost.
        EXPECT_TRUE(Board[p] == 0 || Board[p] == Free);
        if (Board[p] == Free) ++free;
    }
    EXPECT_EQ(free, 6);
}

}  // namespace
