// The Alt-E and Alt-A commands with the board, its normalisation and the palette
// behind them: the shape centred after editing, the palette colours of the
// permissions dialog.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/board.h"
#include "model/pieces.h"
#include "screen/platform/headless.h"
#include "screen/toolkit.h"
#include "shell/commands.h"
#include "tests/harness.h"
#include "tests/support.h"

namespace {

void Push(const std::vector<BiosKey>& keys) {
    for (const BiosKey& k : keys) HeadlessPushKey(k);
}

// The keys that draw a solid w × h rectangle with its top-left corner at (x, y),
// starting from the editor's first cell.
std::vector<BiosKey> DrawRect(int x, int y, int w, int h) {
    std::vector<BiosKey> keys;
    for (int i = 1; i < x; ++i) keys.push_back(Keys::Right);
    for (int i = 1; i < y; ++i) keys.push_back(Keys::Down);
    for (int i = 0; i < w; ++i) {
        keys.push_back(Keys::Space);
        keys.push_back(Keys::Right);
    }
    for (int i = 1; i < h; ++i) keys.push_back(Keys::Enter);
    keys.push_back(Keys::Esc);
    return keys;
}

class ProblemCommands : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetToolkit();
        ClearBoard();
    }
    void TearDown() override {
        // The session tests fork this process: leave them an empty board.
        ClearBoard();
        EXPECT_TRUE(HeadlessQueueEmpty());
    }
};

TEST_F(ProblemCommands, AfterEscTheShapeIsCentred) {
    struct Place {
        int x, y;
    };
    const Place places[] = {{1, 1}, {11, 14}, {4, 7}};
    for (const Place& p : places) {
        SCOPED_TRACE(p.x * 100 + p.y);
        ClearBoard();
        Push(DrawRect(p.x, p.y, 6, 10));
        RunCommand(Key::AltE);
        // A 6 × 10 rectangle ends in columns 6 to 11 and rows 8 to 17.
        for (int y = 0; y < BoardRows; ++y)
            for (int x = 0; x < BoardCols; ++x) {
                const bool inside = x >= 6 && x <= 11 && y >= 8 && y <= 17;
                EXPECT_EQ(Board[x + BoardCols * y], inside ? Free : Outside) << x << "," << y;
            }
        EXPECT_EQ(ShapeBox.squareCount, 60);
        EXPECT_EQ(ShapeBox.minCol, 6);
        EXPECT_EQ(ShapeBox.maxRow, 17);
        EXPECT_EQ(ShapeBox.rowBytes, 24);
    }
}

TEST_F(ProblemCommands, EditingACoveredBoardLeavesPlainSquares) {
    Push(DrawRect(3, 3, 5, 1));
    RunCommand(Key::AltE);
    for (int i = 0; i < BoardCells; ++i)
        if (Board[i] == Free) Board[i] = 'I';
    Push({Keys::Esc});
    RunCommand(Key::AltE);
    int free = 0;
    for (int i = 0; i < BoardCells; ++i) free += Board[i] == Free ? 1 : 0;
    EXPECT_EQ(free, 5);
    EXPECT_EQ(ShapeBox.squareCount, 5);
}

// The palette cells (columns 37-46, rows 11-22) whose attribute is attr.
int PaletteCells(const Session& s, uint8_t attr) {
    int n = 0;
    for (int row = 11; row <= 22; ++row)
        for (int col = 37; col <= 46; ++col) n += s.Attr(col, row) == attr ? 1 : 0;
    return n;
}

TEST(AllowCommand, ShowsTheHighlightInBlueAndProhibitedPiecesOnGreen) {
    constexpr uint8_t Allowed = 0x7E, Prohibited = 0x2E;
    Session s;
    EXPECT_EQ(PaletteCells(s, Allowed), 120);
    s.Press(Keys::Alt('a'));
    // Piece P, five squares of two cells, in blue on light grey.
    EXPECT_EQ(PaletteCells(s, 0x71), 10);
    s.Press(Keys::Space);
    EXPECT_EQ(PaletteCells(s, 0x21), 10);
    s.Press(Keys::Right);
    EXPECT_EQ(PaletteCells(s, Prohibited), 10);
    EXPECT_EQ(PaletteCells(s, 0x71), 10);
    s.Press(Keys::Esc);
    EXPECT_EQ(PaletteCells(s, Prohibited), 10);
    EXPECT_EQ(PaletteCells(s, Allowed), 110);
}

}  // namespace
