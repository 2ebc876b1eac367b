// The symmetry analysis of shapes and the filter that lists one of two mirror-image
// coverings.
#include <gtest/gtest.h>

#include "solver/working.h"
#include "tests/solver_fixture.h"

namespace {

// Each test starts from a fresh start's state.
class SymmetryTest : public fixture::SolverTest {};

using fixture::BoxPos;
using fixture::Shape;

TEST_F(SymmetryTest, TheFirstSymmetryOfTheShapeGivesThePair) {
    // Shape, whether a pair is found, and A and B as (row, column) in the box.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        bool symmetric;
        int aRow, aCol, bRow, bCol;
    } cases[] = {
        {"rectangle: left-right", {"...", "...", "..."}, true, 0, 0, 0, 2},
        {"X: left-right", {" . ", "...", " . "}, true, 1, 0, 1, 2},
        {"notched: left-right from the first square down column 0", {" . ", "...", "..."}, true, 1, 0, 1, 2},
        {"T on its side: top-bottom", {".  ", "...", ".  "}, true, 0, 0, 2, 0},
        {"corner: main diagonal", {"...", ".  ", ".  "}, true, 0, 2, 2, 0},
        {"corner: other diagonal", {"...", "  .", "  ."}, true, 0, 0, 2, 2},
        {"S: half turn", {".. ", " . ", " .."}, true, 0, 0, 2, 2},
        {"S with a gap at the top-left: half turn", {" ...", "....", "... "}, true, 0, 1, 2, 2},
        {"F: none", {" ..", ".. ", " . "}, false, 0, 0, 0, 0},
        {"two rows: never", {".....", "....."}, false, 0, 0, 0, 0},
        {"two columns: never", {"..", "..", ".."}, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        Shape(c.rows);
        if (!c.symmetric) {
            EXPECT_EQ(SymmetryCount, 0) << c.name;
            continue;
        }
        EXPECT_EQ(SymmetryCount, 2) << c.name;
        EXPECT_EQ(SymmetryPair[0], BoxPos(c.aRow, c.aCol)) << c.name;
        EXPECT_EQ(SymmetryPair[1], BoxPos(c.bRow, c.bCol)) << c.name;
    }
}

TEST_F(SymmetryTest, TheIndicatorShowsTheFlagAndTheSymmetry) {
    const struct {
        bool flag;
        std::vector<std::string> rows;
        uint8_t shown;
    } cases[] = {
        {true, {"...", "...", "..."}, 0xAB},
        {true, {" ..", ".. ", " . "}, 0x01},
        {false, {"...", "...", "..."}, ' '},
    };
    for (const auto& c : cases) {
        IgnoreSymmetric = c.flag;
        Shape(c.rows);
        EXPECT_EQ(fixture::Cell(35, 24).ch, c.shown);
        EXPECT_EQ(fixture::Cell(35, 24).attr, 0x6F);
    }
}

TEST_F(SymmetryTest, TheFilterKeepsTheCoveringWhosePieceInAComesFirst) {
    Shape({"...", "...", "..."});
    const int a = SymmetryPair[0], b = SymmetryPair[1];
    // Codes in A and B, the flag, whether the covering is listed. A free cell ranks
    // after every piece.
    const struct {
        uint8_t inA, inB;
        bool flag;
        bool listed;
    } cases[] = {
        {'P', 'F', true, true},  {'F', 'P', true, false}, {'X', 'X', true, true},  {'N', Free, true, true},
        {Free, 'N', true, false}, {Free, Free, true, true}, {'F', 'P', false, true},
    };
    for (const auto& c : cases) {
        IgnoreSymmetric = c.flag;
        Board[a] = c.inA;
        Board[b] = c.inB;
        EXPECT_EQ(AcceptCovering(WorkingSearchProblem(TargetCount), Board), c.listed) << c.inA << " " << c.inB << " " << c.flag;
    }
    // Without a recognised symmetry everything is listed.
    IgnoreSymmetric = true;
    Shape({" ..", ".. ", " . "});
    EXPECT_TRUE(AcceptCovering(WorkingSearchProblem(TargetCount), Board));
}

TEST_F(SymmetryTest, TheFilterOfAProblemValueIgnoresTheWorkingState) {
    // The problem's filter, its symmetry, the codes on its reference squares and
    // whether the covering is accepted; the working state's switch is set the other
    // way and its board holds nothing.
    constexpr uint16_t A = 3 * BoardCols + 4, B = 3 * BoardCols + 9;
    const struct {
        bool filter;
        uint8_t symmetryCount;
        uint8_t inA, inB;
        bool accepted;
    } cases[] = {
        {true, 2, 'P', 'F', true},  {true, 2, 'F', 'P', false}, {true, 2, Free, 'N', false}, {true, 2, 'N', Free, true},
        {false, 2, 'F', 'P', true}, {true, 0, 'F', 'P', true},
    };
    ClearBoard();
    for (const auto& c : cases) {
        SearchProblem problem;
        problem.filter = c.filter;
        problem.symmetryCount = c.symmetryCount;
        problem.symmetryPair[0] = A;
        problem.symmetryPair[1] = B;
        uint8_t board[BoardCells + 2] = {};
        board[A] = c.inA;
        board[B] = c.inB;
        IgnoreSymmetric = !c.filter;
        EXPECT_EQ(AcceptCovering(problem, board), c.accepted) << c.inA << " " << c.inB << " " << c.filter;
    }
}

TEST_F(SymmetryTest, TheXPieceShapeIsListedOnce) {
    Shape({" . ", "...", " . "});
    EXPECT_EQ(fixture::Solve(), 1);
}

TEST_F(SymmetryTest, TheFilterHalvesACountUnlessOnePieceCoversBothReferenceSquares) {
    // Shape, coverings listed with the flag off and on. In a 6-wide rectangle no
    // piece reaches from the top-left to the top-right square; in the 3 x 20
    // rectangle U or V always covers both.
    const struct {
        int width, height;
        int all, filtered;
    } cases[] = {{6, 5, 2164, 1082}, {3, 20, 8, 8}};
    for (const auto& c : cases) {
        const std::vector<std::string> rows(static_cast<size_t>(c.height), std::string(static_cast<size_t>(c.width), '.'));
        IgnoreSymmetric = false;
        Shape(rows);
        EXPECT_EQ(fixture::Solve(), c.all) << c.width << "x" << c.height;
        IgnoreSymmetric = true;
        Shape(rows);
        EXPECT_EQ(fixture::Solve(), c.filtered) << c.width << "x" << c.height;
    }
}

}  // namespace
