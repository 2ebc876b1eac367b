// The shape editor, driven by keys and the mouse in-process and through the Alt-E
// command.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/board.h"
#include "shell/editor.h"
#include "screen/platform/headless.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "tests/harness.h"
#include "tests/support.h"

namespace {

// Where the hardware cursor stood when the editor waited for a key after the script.
int SeenCol = 0, SeenRow = 0;
uint16_t SeenShape = 0;
// The guard for the snapshot: while it is false, the next starved wait records the cursor. A test
// that runs the editor again must set it back to false, or the old snapshot stays and the check in
// Run passes without proving anything.
bool Starved = false;

// Called when the editor wants input and the queue is empty. Only the first call takes the
// snapshot, but each call queues an Esc, so a script without its own exit ends instead of waiting
// forever.
void SnapshotAndEscape() {
    if (!Starved) {
        SeenCol = HeadlessInfo().cursorCol;
        SeenRow = HeadlessInfo().cursorRow;
        SeenShape = HeadlessInfo().cursorShape;
    }
    Starved = true;
    HeadlessPushKey(Keys::Esc);
}

void Push(const std::vector<BiosKey>& keys) {
    for (const BiosKey& k : keys) HeadlessPushKey(k);
}

std::vector<BiosKey> Repeat(BiosKey k, int n) { return std::vector<BiosKey>(static_cast<size_t>(n), k); }

// Takes the first list by value, so the caller's list stays as it was and may be assigned the
// result.
std::vector<BiosKey> Join(std::vector<BiosKey> a, const std::vector<BiosKey>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Board coordinates count from 0 and run row by row. The edit area starts at (1, 1), so row 0 and
// column 0 lie outside it.
inline uint8_t& At(int x, int y) { return Board[x + BoardCols * y]; }

// Puts a picture ('#' a square) on the empty board with its top-left corner at (x, y).
void PutShape(const std::vector<std::string>& rows, int x, int y) {
    // Clears what an earlier case left. ShapeBox.squareCount is not touched here, so a test that
    // needs it to match the picture sets it itself.
    std::memset(Board, 0, sizeof Board);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == '#') At(x + static_cast<int>(c), y + static_cast<int>(r)) = Free;
}

// The board's squares as a picture cut to their bounding box.
std::vector<std::string> ShapeOnBoard() {
    // The bounds start inverted, so the first square found sets all four. On an empty board they
    // stay inverted, the row loop below never runs and the result is an empty list.
    int x0 = BoardCols, x1 = -1, y0 = BoardRows, y1 = -1;
    for (int y = 0; y < BoardRows; ++y)
        for (int x = 0; x < BoardCols; ++x)
            if (At(x, y) != Outside) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    std::vector<std::string> rows;
    for (int y = y0; y <= y1; ++y) {
        std::string row;
        // Rows are padded with blanks to the width of the box, so a picture put down as "##", "#"
        // reads back as "##", "# ".
        for (int x = x0; x <= x1; ++x) row += At(x, y) == Outside ? ' ' : '#';
        rows.push_back(row);
    }
    return rows;
}

// Counts on the board itself, independent of ShapeBox.squareCount, so that the two can be checked
// against each other.
int SquaresOnBoard() {
    int n = 0;
    for (int i = 0; i < BoardCells; ++i) n += At(i % BoardCols, i / BoardCols) != Outside ? 1 : 0;
    return n;
}

// A solid picture of w columns and h rows.
std::vector<std::string> Rect(int w, int h) {
    return std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '#'));
}

// Runs RunShapeEditor in this process. Input is queued in full before the editor starts, and the
// starve handler photographs the cursor and ends the run once that input is used up.
class Editor : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetToolkit();
        std::memset(Board, 0, sizeof Board);
        // The count is stored apart from the board, so clearing the board alone would leave the
        // two disagreeing.
        ShapeBox.squareCount = 0;
        Starved = false;
        HeadlessSetStarveHandler(SnapshotAndEscape);
    }
    void TearDown() override {
        // The session tests fork this process: leave them an empty board.
        std::memset(Board, 0, sizeof Board);
        ShapeBox.squareCount = 0;
        HeadlessSetStarveHandler(nullptr);
        // Input left over here means that the editor returned before it had read the whole script.
        EXPECT_TRUE(HeadlessQueueEmpty());
    }
    // Runs the editor over the keys; the snapshot's Esc ends it.
    void Run(const std::vector<BiosKey>& keys) {
        Push(keys);
        RunShapeEditor();
        // Fails if the editor returned by itself before the script ran out, in which case the Seen
        // values would be stale.
        ASSERT_TRUE(Starved);
    }
    // Runs the editor over keys and mouse events; the snapshot's Esc ends it.
    void RunSteps(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            if (step.kind == Step::Kind::Mouse) HeadlessPushMouse(step.mouse);
            else HeadlessPushKey(step.key);
        }
        RunShapeEditor();
        ASSERT_TRUE(Starved);
    }
};

// The mouse on the left and on the right half of board cell (x, y).
Step ClickCell(int x, int y) { return Step::Click(2 * x + 46, y + 1); }
// A board cell is two screen columns wide and one row high: cell (1, 1) is columns 48 and 49 of
// row 2, cell (16, 23) columns 78 and 79 of row 24.
Step ClickRightHalf(int x, int y) { return Step::Click(2 * x + 47, y + 1); }
Step DragCell(int x, int y) { return Step::Drag(2 * x + 46, y + 1); }

struct MoveCase {
    const char* what;
    std::vector<BiosKey> keys;
    int x, y;  // the cursor cell afterwards
};

TEST_F(Editor, ArrowsWrapAroundTheEditArea) {
    const MoveCase cases[] = {
        {"the start is (1, 1)", {}, 1, 1},
        {"Left from column 1 goes to 16", {Keys::Left}, 16, 1},
        {"Right from column 16 goes to 1", {Keys::Left, Keys::Right}, 1, 1},
        {"Up from row 1 goes to 23", {Keys::Up}, 1, 23},
        {"Down from row 23 goes to 1", {Keys::Up, Keys::Down}, 1, 1},
        {"Right and Down move one cell", {Keys::Right, Keys::Right, Keys::Down}, 3, 2},
        {"sixteen Rights come back", Repeat(Keys::Right, 16), 1, 1},
        {"twenty-three Downs come back", Repeat(Keys::Down, 23), 1, 1},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp runs once per test, not per case, so each pass of the loop has to arm the snapshot
        // again.
        Starved = false;
        Run(c.keys);
        // The left half of the cell: column 16 gives 2 * 16 + 46 = 78.
        EXPECT_EQ(SeenCol, 2 * c.x + 46);
        EXPECT_EQ(SeenRow, c.y + 1);
        EXPECT_EQ(SeenShape, 0x020E);
        // Read after the editor has returned, whereas SeenShape was taken while it was still
        // waiting for a key.
        EXPECT_EQ(HeadlessInfo().cursorShape, 0x2020);
    }
}

TEST_F(Editor, EveryEntryStartsAtTheFirstCell) {
    // This script brings its own Esc, so the handler is not called and Starved is still false for
    // the Run below. The cursor is left at (2, 2); a remembered position would put the next Space
    // there.
    Push({Keys::Right, Keys::Down, Keys::Esc});
    RunShapeEditor();
    Run({Keys::Space});
    EXPECT_EQ(At(1, 1), Free);
}

TEST_F(Editor, SpaceTogglesTheSquareAndTheCount) {
    Run({Keys::Right, Keys::Space, Keys::Down, Keys::Space});
    EXPECT_EQ(At(2, 1), Free);
    EXPECT_EQ(At(2, 2), Free);
    EXPECT_EQ(ShapeBox.squareCount, 2);
    Starved = false;
    // The board is kept between the runs: (2, 1) is already a square, so the first Space removes
    // it and the second puts it back, and the count goes 2, 1, 2.
    Run({Keys::Right, Keys::Space, Keys::Space});
    EXPECT_EQ(At(2, 1), Free);
    EXPECT_EQ(ShapeBox.squareCount, 2);
    Starved = false;
    Run({Keys::Right, Keys::Space});
    EXPECT_EQ(At(2, 1), Outside);
    EXPECT_EQ(ShapeBox.squareCount, 1);
}

TEST_F(Editor, TheSquaresFieldFollowsEveryChange) {
    // Reads the four characters straight from screen memory; the field's row and column count from
    // 1, hence the two subtractions.
    auto field = [] {
        std::string s;
        for (int i = 0; i < 4; ++i) s += static_cast<char>(ScreenMem[(SquaresRow - 1) * ScreenCols + SquaresCol - 1 + i].ch);
        return s;
    };
    std::vector<BiosKey> seven;
    for (int i = 0; i < 7; ++i) seven = Join(seven, {Keys::Space, Keys::Right});
    Run(seven);
    // The field shows whole fives and the squares left over, not a decimal fraction: 7 squares are
    // 1 * 5 + 2.
    EXPECT_EQ(field(), " 1.2");
    Starved = false;
    // A new entry starts on row 1, so Enter copies the seven squares to row 2: 14 = 2 * 5 + 4.
    Run({Keys::Enter});
    EXPECT_EQ(field(), " 2.4");
    Starved = false;
    Run({Keys::F(10)});
    EXPECT_EQ(field(), " 0.0");
}

TEST_F(Editor, EnterCopiesTheRowDownToRow23AndStops) {
    PutShape({"# ## #"}, 3, 1);
    // Row 23 is reached after 22 Enters; the other 8 must neither write to row 24 nor move the
    // cursor.
    Run(Repeat(Keys::Enter, 30));
    for (int y = 1; y <= 23; ++y)
        for (int x = 1; x <= 16; ++x) EXPECT_EQ(At(x, y), At(x, 1)) << x << "," << y;
    for (int x = 0; x < BoardCols; ++x) EXPECT_EQ(At(x, 24), Outside);
    // The stored count was 0 when the editor started, although the picture has 4 squares. Adding 4
    // for each of the 22 copies would give only 88, so the expected 92 needs a count of the whole
    // board.
    EXPECT_EQ(ShapeBox.squareCount, 4 * 23);
    EXPECT_EQ(SeenRow, 23 + 1);
}

TEST_F(Editor, EnterOverwritesTheRowBelow) {
    PutShape({"#   ", " ###"}, 1, 1);
    Run({Keys::Enter});
    // Row 2 loses its three squares and takes over the single one of row 1: the copy replaces the
    // row, blanks included, and does not merge.
    EXPECT_EQ(ShapeOnBoard(), (std::vector<std::string>{"#", "#"}));
    EXPECT_EQ(ShapeBox.squareCount, 2);
    EXPECT_EQ(SeenRow, 2 + 1);
}

TEST_F(Editor, F10ClearsAndTheCursorStays) {
    PutShape(Rect(5, 5), 4, 4);
    // Set by hand to match the 25 squares on the board, so that the zero expected below has to
    // come from the editor.
    ShapeBox.squareCount = 25;
    Run({Keys::Right, Keys::Down, Keys::F(10)});
    EXPECT_EQ(SquaresOnBoard(), 0);
    EXPECT_EQ(ShapeBox.squareCount, 0);
    EXPECT_EQ(SeenCol, 2 * 2 + 46);
    EXPECT_EQ(SeenRow, 2 + 1);
}

TEST_F(Editor, OtherKeysChangeNothing) {
    PutShape({"##", "#"}, 2, 2);
    Run({Keys::Ch('a'), Keys::Home, Keys::PgDn, Keys::Ext(127), Keys::Alt('m')});
    EXPECT_EQ(ShapeOnBoard(), (std::vector<std::string>{"##", "# "}));
}

struct TransformCase {
    const char* what;
    std::vector<std::string> shape;
    // The top-left corner where the shape is put, not a cursor cell as in MoveCase.
    int x, y;
    std::vector<BiosKey> keys;
    std::vector<std::string> after;
};

TEST_F(Editor, MirrorsAndTurns) {
    // Has no symmetry of its own, so a mirror along the wrong axis, or a turn in place of a
    // mirror, gives a different picture.
    const std::vector<std::string> ell = {"#  ", "#  ", "###", "  #"};
    // Exchanging rows and columns would make this 17 columns wide, one more than the 16 of the
    // edit area, so F7 has to leave it alone. The foot in the last row makes it unlike its mirror
    // images.
    std::vector<std::string> tall17(17, "# ");
    tall17[16] = "##";
    const TransformCase cases[] = {
        {"F5 mirrors top to bottom", ell, 3, 5, {Keys::F(5)}, {"  #", "###", "#  ", "#  "}},
        {"F6 mirrors left to right", ell, 3, 5, {Keys::F(6)}, {"  #", "  #", "###", "#  "}},
        {"F5 twice gives the shape back", ell, 7, 12, {Keys::F(5), Keys::F(5)}, ell},
        {"F6 twice gives the shape back", ell, 1, 1, {Keys::F(6), Keys::F(6)}, ell},
        {"F7 exchanges rows and columns", ell, 10, 2, {Keys::F(7)}, {"### ", "  # ", "  ##"}},
        {"F7 twice gives the shape back", ell, 2, 9, {Keys::F(7), Keys::F(7)}, ell},
        {"F7 turns a shape 16 rows tall", {std::string("##"), "# ", "# ", "# ", "# ", "# ", "# ", "# ", "# ", "# ",
                                           "# ", "# ", "# ", "# ", "# ", "# "},
         5, 3, {Keys::F(7)}, {std::string(16, '#'), "#" + std::string(15, ' ')}},
        {"F7 leaves a shape 17 rows tall unchanged", tall17, 5, 2, {Keys::F(7)}, tall17},
        {"transformations of an empty board leave it empty", {}, 1, 1, {Keys::F(5), Keys::F(6), Keys::F(7)}, {}},
    };
    for (const TransformCase& c : cases) {
        SCOPED_TRACE(c.what);
        Starved = false;
        PutShape(c.shape, c.x, c.y);
        const int squares = SquaresOnBoard();
        // Moves the cursor off its starting cell first; otherwise a transformation that sent it
        // back to (1, 1) would go unnoticed.
        Run(Join({Keys::Right, Keys::Down}, c.keys));
        // Compares the shape only: the picture is cut to its box, so where on the board the result
        // lies is not checked.
        EXPECT_EQ(ShapeOnBoard(), c.after);
        EXPECT_EQ(SquaresOnBoard(), squares);
        // The cursor is not moved by a transformation.
        EXPECT_EQ(SeenCol, 2 * 2 + 46);
        EXPECT_EQ(SeenRow, 2 + 1);
        // The drawing follows the whole edit area again.
        EXPECT_EQ(ShapeBox.minCol, 1);
        EXPECT_EQ(ShapeBox.maxCol, 16);
        EXPECT_EQ(ShapeBox.minRow, 1);
        EXPECT_EQ(ShapeBox.maxRow, 23);
        EXPECT_EQ(ShapeBox.rowBytes, 64);
    }
}

// The editor draws the whole edit area but leaves the shape's extents alone: a shape
// cleared in the editor keeps those of the last shape, as Normalise of an empty board
// does.
TEST_F(Editor, AClearedShapeKeepsTheExtentsOfTheLastShape) {
    // The second list also transforms the board once it is empty, which must not disturb the
    // extents either.
    const std::vector<BiosKey> clearings[] = {
        {Keys::F(10)},
        {Keys::F(10), Keys::F(5), Keys::F(6), Keys::F(7)},
    };
    for (const std::vector<BiosKey>& keys : clearings) {
        Starved = false;
        PutShape(Rect(3, 4), 2, 2);
        // Sets the extents that must survive. They are one less than the size: 3 columns and 4
        // rows give dx 2 and dy 3.
        Normalise();
        ASSERT_EQ(ShapeBox.dx, 2);
        ASSERT_EQ(ShapeBox.dy, 3);
        Run(keys);
        Normalise();
        EXPECT_EQ(ShapeBox.squareCount, 0);
        EXPECT_EQ(ShapeBox.dx, 2);
        EXPECT_EQ(ShapeBox.dy, 3);
    }
}

// A shape 17 columns wide, as only a text file makes, keeps all its columns under the
// mirrors: it is mirrored whole.
TEST_F(Editor, SeventeenColumnShapeIsMirroredWhole) {
    // Placed at column 1 it reaches column 17, one past the edit area. The last row has its only
    // square there, so a mirror limited to 16 columns would misplace or lose it.
    std::vector<std::string> wide = {std::string(17, '#'), "#" + std::string(15, ' ') + "#",
                                     std::string(16, ' ') + "#"};
    std::vector<std::string> mirrored = {std::string(17, '#'), "#" + std::string(15, ' ') + "#",
                                         "#" + std::string(16, ' ')};
    struct Case {
        std::vector<BiosKey> keys;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {{Keys::F(6)}, mirrored},
        {{Keys::F(6), Keys::F(6)}, wide},
        {{Keys::F(5)}, {wide[2], wide[1], wide[0]}},
        {{Keys::F(5), Keys::F(5)}, wide},
    };
    for (const Case& c : cases) {
        Starved = false;
        PutShape(wide, 1, 4);
        Run(c.keys);
        EXPECT_EQ(ShapeOnBoard(), c.after);
        // The full row, the two ends of the second row and the single square of the third, 20 in
        // all.
        EXPECT_EQ(SquaresOnBoard(), 17 + 2 + 1);
    }
}

struct MouseCase {
    const char* what;
    std::vector<std::string> shape;  // on the board at (1, 1) before
    std::vector<Step> steps;
    std::vector<std::string> after;  // the squares cut to their box
    int x, y;                        // the cursor cell afterwards
};

// The square under the click decides the whole drag: starting on an empty cell sets the cells
// passed, starting on a square clears them. Cells between two mouse events are filled in along the
// line, so a drag from (1, 1) to (4, 4) also sets (2, 2) and (3, 3).
TEST_F(Editor, ClicksToggleAndDragsSetOrClearWhatTheyPass) {
    const MouseCase cases[] = {
        {"a click toggles the square and the cursor goes there", {}, {ClickCell(3, 4)}, {"#"}, 3, 4},
        {"either half of the cell is the cell", {}, {ClickRightHalf(16, 23)}, {"#"}, 16, 23},
        {"a second click takes the square away", {"#"}, {ClickCell(1, 1)}, {}, 1, 1},
        {"Space after a click toggles where the click was", {}, {ClickCell(5, 6), Keys::Space}, {}, 5, 6},
        {"a drag from an empty square sets every square it passes",
         {},
         {ClickCell(2, 2), DragCell(3, 2), DragCell(4, 2), DragCell(4, 3)},
         {"###", "  #"},
         4,
         3},
        {"cells a fast drag skips are set too", {}, {ClickCell(1, 1), DragCell(6, 1)}, {"######"}, 6, 1},
        {"a fast diagonal drag sets the cells on its line",
         {},
         {ClickCell(1, 1), DragCell(4, 4)},
         {"#   ", " #  ", "  # ", "   #"},
         4,
         4},
        {"a drag from a square clears every square it passes",
         {"######", "######", "######"},
         {ClickCell(2, 2), DragCell(6, 2), DragCell(6, 3)},
         {"######", "#     ", "##### "},
         6,
         3},
        {"a drag leaving the area paints nothing there and goes on when it comes back",
         {},
         {ClickCell(1, 1), Step::Drag(40, 2), Step::Drag(47, 3), DragCell(3, 1)},
         {"###"},
         3,
         1},
        {"a drag without a click in the editor does nothing", {}, {DragCell(2, 2), DragCell(5, 5)}, {}, 1, 1},
        {"the wheel does nothing",
         {"#"},
         {Step::WheelUp(50, 5), Step::WheelDown(50, 5)},
         {"#"},
         1,
         1},
        {"keys go on after the mouse", {}, {ClickCell(2, 2), Keys::Right, Keys::Space}, {"##"}, 3, 2},
    };
    for (const MouseCase& c : cases) {
        SCOPED_TRACE(c.what);
        Starved = false;
        PutShape(c.shape, 1, 1);
        ShapeBox.squareCount = static_cast<uint16_t>(SquaresOnBoard());
        RunSteps(c.steps);
        EXPECT_EQ(ShapeOnBoard(), c.after);
        // Checks the editor's own count against a fresh scan of the board, so a cell passed twice
        // or skipped by the mouse cannot be miscounted unseen.
        EXPECT_EQ(ShapeBox.squareCount, SquaresOnBoard());
        EXPECT_EQ(SeenCol, 2 * c.x + 46);
        EXPECT_EQ(SeenRow, c.y + 1);
    }
}

// A click outside the edit area leaves the editor as Esc does: the cursor hidden,
// the shape as drawn.
TEST_F(Editor, AClickOutsideTheEditAreaLeavesTheEditor) {
    // The first four points lie just past the left, right, top and bottom edges of the area, which
    // spans columns 48 to 79 and rows 2 to 24; the last is far away from it.
    for (const Step& outside : {Step::Click(47, 5), Step::Click(80, 5), Step::Click(60, 1), Step::Click(60, 25),
                                Step::Click(3, 2)}) {
        PutShape({"#"}, 1, 1);
        // Draws a second square first, so the result also shows that leaving this way keeps the
        // changes made.
        HeadlessPushMouse(ClickCell(2, 1).mouse);
        HeadlessPushMouse(outside.mouse);
        RunShapeEditor();
        // The click alone must end the editor. Had it gone on waiting, the handler would have
        // ended it with Esc and set Starved.
        EXPECT_FALSE(Starved);
        EXPECT_EQ(ShapeOnBoard(), (std::vector<std::string>{"##"}));
        EXPECT_EQ(HeadlessInfo().cursorShape, 0x2020);
    }
}

// The squares field follows what the mouse draws.
TEST_F(Editor, TheSquaresFieldFollowsTheMouse) {
    // Only the two end cells are named; the five between are filled in, which makes 7 squares.
    RunSteps({ClickCell(1, 1), DragCell(7, 1)});
    EXPECT_EQ(ScreenText(SquaresCol, SquaresRow, 4), " 1.2");
}

// ---- Through the Alt-E command -------------------------------------------------------

TEST(EditCommand, ShowsTheCursorWhileEditingAndHidesItOnEsc) {
    // The editor runs in a session of its own here, so the cursor is read through the session and
    // not from the Seen variables.
    Session s;
    s.Press(Keys::Alt('e'));
    EXPECT_EQ(s.CursorShape(), 0x020E);
    EXPECT_EQ(s.CursorCol(), 48);
    EXPECT_EQ(s.CursorRow(), 2);
    s.Send({Keys::Right, Keys::Down});
    EXPECT_EQ(s.CursorCol(), 50);
    EXPECT_EQ(s.CursorRow(), 3);
    s.Press(Keys::Esc);
    EXPECT_EQ(s.CursorShape(), 0x2020);
}

TEST(EditCommand, AShapeDrawnByTheMouseIsCentredAndShownWhenTheClickOutsideLeaves) {
    Session drawn;
    // In screen coordinates: 48 is the left half of column 1 and 57 the right half of column 5.
    // The drag sets five squares in row 1 and one below the last, 6 = 1 * 5 + 1.
    drawn.Send({Keys::Alt('e'), Step::Click(48, 2), Step::Drag(57, 2), Step::Drag(57, 3), Step::Click(20, 20)});
    EXPECT_EQ(drawn.CursorShape(), 0x2020);
    EXPECT_EQ(drawn.Text(SquaresCol, SquaresRow, 4), " 1.1");
    // The same shape drawn by keys.
    Session typed;
    std::vector<Step> keys = {Keys::Alt('e')};
    for (int i = 0; i < 5; ++i) keys.insert(keys.end(), {Keys::Space, Keys::Right});
    // The five Rights leave the cursor in column 6, so Left is needed before going down to (5, 2),
    // the sixth square.
    keys.insert(keys.end(), {Keys::Left, Keys::Down, Keys::Space, Keys::Esc});
    typed.Send(keys);
    // Neither the way of drawing nor the way of leaving, a click outside or Esc, may make a
    // difference to what the session shows.
    EXPECT_EQ(drawn.Dump(), typed.Dump());
}

TEST(EditCommand, TheSquaresFieldCountsTheDrawnSquares) {
    Session s;
    // No Esc is sent: the field is read while the editor is still open. Two squares copied down
    // one row make 4, less than one five.
    s.Send({Keys::Alt('e'), Keys::Space, Keys::Right, Keys::Space, Keys::Enter});
    EXPECT_EQ(s.Text(SquaresCol, SquaresRow, 4), " 0.4");
}

}  // namespace
