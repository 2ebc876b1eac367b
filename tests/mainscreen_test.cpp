// The status fields of the main screen.
#include <gtest/gtest.h>

#include "model/board.h"
#include "model/params.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "solver/store.h"
#include "tests/support.h"

namespace {

// The tests write the model's globals, call one Show function and read the characters and
// attributes back from screen memory, so neither keys nor dialogs take part. The globals outlive
// each test, which is why most tests end by putting back what they changed. SetUp gives entries 3
// and 5 of AttrTable different values so that the position test can tell which one was used.
class StatusFields : public ::testing::Test {
  protected:
    void SetUp() override {
        InitVideo();
        AttrTable[3] = 0x6E;
        AttrTable[5] = 0x6F;
    }
};

TEST_F(StatusFields, SquaresShowPiecesRemainderAndNum) {
    const struct {
        uint16_t squares;
        uint8_t num;
        const char* text;
    } cases[] = {{60, 12, "12.0  12"}, {23, 4, " 4.3   4"}, {4, 12, " 0.4  12"}, {0, 1, " 0.0   1"}};
    for (const auto& c : cases) {
        // The text is squares / 5, a point, squares % 5, then Num: 23 squares with Num 4 give "
        // 4.3   4".
        ShapeBox.squareCount = c.squares;
        NumLimit = c.num;
        ShowSquares();
        EXPECT_EQ(ScreenText(38, 6, 8), c.text);
    }
    NumLimit = 12;
}

TEST_F(StatusFields, TextFieldsAreCutOrFilled) {
    FileName = "ABCDEFGHIJKL";
    ShowFileName();
    EXPECT_EQ(ScreenText(9, 4, 8), "ABCDEFGH");
    Comment.clear();
    ShowComment();
    EXPECT_EQ(ScreenText(12, 24, 22), std::string(22, ' '));
    SolutionCount = 65535;
    ShowCount();
    EXPECT_EQ(ScreenText(38, 7, 6), " 65535");
    SolutionCount = 0;
    FileName.clear();
}

TEST_F(StatusFields, PositionDiamondRows) {
    // Solution count, k, the row of the diamond (0: none).
    const struct {
        // The rows fit 6 + (k - 1) * 16 / (count - 1), rounded down: k = 50 of 100 gives 6 + 784 /
        // 99 = 13. A single solution takes the middle row, 14, and a k of 0 or beyond the count
        // shows no diamond.
        uint16_t count, k;
        int row;
    } cases[] = {{1, 1, 14}, {3, 1, 6}, {3, 2, 14}, {3, 3, 22}, {5, 2, 10}, {5, 4, 18},
                 {100, 50, 13}, {100, 101, 0}, {100, 0, 0}, {65535, 65534, 21}};
    for (const auto& c : cases) {
        SolutionCount = c.count;
        ShowPosition(c.k);
        int found = 0;
        for (int row = 6; row <= 22; ++row) {
            const ScreenCell& cell = ScreenMem[(row - 1) * 80 + 34];
            EXPECT_EQ(cell.attr, 0x6F);
            if (cell.ch == 0xE8) found = row;
            else EXPECT_EQ(cell.ch, ' ');
        }
        EXPECT_EQ(found, c.row) << c.count << " solutions, k = " << c.k;
    }
    SolutionCount = 0;
    ShowPosition(0);
    // Without solutions the column takes entry 3 of AttrTable.
    EXPECT_EQ(ScreenMem[5 * 80 + 34].attr, 0x6E);
}

TEST(StatusTexts, NumTextAndTimeText) {
    EXPECT_EQ(NumText(7, 3), "  7");
    EXPECT_EQ(NumText(12345, 2), "12345");
    EXPECT_EQ(TimeText(9, 5, 7), "09:05:07");
    EXPECT_EQ(TimeText(23, 59, 0), "23:59:00");
}

}  // namespace
