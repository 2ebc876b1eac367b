// The piece table, the orientation runs, permissions, the edge mask and the palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "screen/font.h"
#include "shell/palette.h"
#include "tests/solver_fixture.h"

namespace {

// Each test starts from a fresh start's state.
class PiecesTest : public fixture::SolverTest {};

using Cells = std::vector<std::pair<int, int>>;  // (row, column) pairs

// The five cells of a run as (row, column) offsets of the anchor, following the path
// on a board of 18 columns where every step moves at most two columns.
Cells RunCells(int start) {
    Cells cells = {{0, 0}};
    int row = 0, col = 0;
    for (int k = 0; k < 4; ++k) {
        const int step = OrientationTable[static_cast<size_t>(start + k)];
        // Split a board offset into rows and columns: the column change is -2 to +2.
        int dr = (step + 2 + 18 * 2) / 18 - 2;
        int dc = step - 18 * dr;
        if (dc > 2) {
            dc -= 18;
            ++dr;
        }
        row += dr;
        col += dc;
        cells.push_back({row, col});
    }
    return cells;
}

// A set of cells moved so that its smallest row and column are 0, sorted.
Cells Canonical(Cells cells) {
    int minRow = 99, minCol = 99;
    for (auto [r, c] : cells) minRow = std::min(minRow, r), minCol = std::min(minCol, c);
    for (auto& [r, c] : cells) r -= minRow, c -= minCol;
    std::sort(cells.begin(), cells.end());
    return cells;
}

// The eight rotations and reflections of a set of cells, each canonical.
std::set<Cells> AllImages(const Cells& cells) {
    std::set<Cells> images;
    for (int t = 0; t < 8; ++t) {
        Cells image;
        for (auto [r, c] : cells) {
            int a = r, b = c;
            if (t & 1) a = -a;
            if (t & 2) b = -b;
            if (t & 4) std::swap(a, b);
            image.push_back({a, b});
        }
        images.insert(Canonical(image));
    }
    return images;
}

TEST(OrientationTable, RunsAreTheDistinctImagesOfEachPieceAnchoredAtTheirFirstCell) {
    std::set<Cells> allRuns;
    int runs = 0;
    for (int i = 0; i < PieceCount; ++i) {
        const int start = PieceTable[i].orientationStart;
        EXPECT_EQ(start, PieceOrientationStart[i]);
        EXPECT_EQ(PieceTable[i].letter, PieceLetters[i]);
        const std::set<Cells> images = AllImages(RunCells(start));
        EXPECT_EQ(images.size(), PieceOrientationCount[i]) << PieceLetters[i];
        std::set<Cells> own;
        int k = 0;
        for (; OrientationTable[static_cast<size_t>(start + 5 * k)] != 0; ++k) {
            const int run = start + 5 * k;
            EXPECT_EQ(OrientationTable[static_cast<size_t>(run + 4)], End);
            const Cells cells = RunCells(run);
            // The anchor comes first in scan order: every other cell lies below it or
            // to its right in its row.
            for (size_t j = 1; j < cells.size(); ++j)
                EXPECT_TRUE(cells[j].first > 0 || (cells[j].first == 0 && cells[j].second > 0))
                    << PieceLetters[i] << k;
            // Five distinct cells, one of the piece's images.
            EXPECT_EQ((std::set<std::pair<int, int>>(cells.begin(), cells.end()).size()), 5u);
            EXPECT_TRUE(images.count(Canonical(cells))) << PieceLetters[i] << k;
            own.insert(Canonical(cells));
            allRuns.insert(Canonical(cells));
            ++runs;
        }
        EXPECT_EQ(k, PieceOrientationCount[i]) << PieceLetters[i];
        EXPECT_EQ(own, images) << PieceLetters[i];
        // The next piece's runs start right after the closing 0.
        if (i + 1 < PieceCount) {
            EXPECT_EQ(start + 5 * k + 1, PieceOrientationStart[i + 1]);
        } else {
            EXPECT_EQ(OrientationTable[static_cast<size_t>(start + 5 * k + 1)], 0);
        }
    }
    EXPECT_EQ(runs, OrientationRunCount);
    EXPECT_EQ(allRuns.size(), static_cast<size_t>(OrientationRunCount));
}

TEST(OrientationTable, OnlyTheFourthRunOfVStepsTwoColumnsLeftIntoTheAnchorColumn) {
    std::vector<int> found;
    for (int pos = 0; pos < OrientationTableSize; ++pos)
        if (OrientationTable[static_cast<size_t>(pos)] == 16) found.push_back(pos);
    ASSERT_EQ(found, std::vector<int>{280 + 2});
    EXPECT_EQ(RunCells(280)[3], std::make_pair(1, 0));
}

TEST_F(PiecesTest, PermissionsAreCountedAndRestoredFromTheLetters) {
    for (char c : std::string("PFZ")) PieceTable[PieceIndexOf(c)].blocked = 1;
    RecountAllowed();
    EXPECT_EQ(AllowedCount, 9);
    EXPECT_EQ(ProhibitedLetters, "PFZ");
    // A search leaves its pieces blocked; RestoreFlags goes back to the letters.
    PieceTable[PieceIndexOf('N')].blocked = 1;
    RestoreFlags();
    for (int i = 0; i < PieceCount; ++i)
        EXPECT_EQ(PieceTable[i].blocked, std::string("PFZ").find(PieceLetters[i]) != std::string::npos ? 1 : 0);
    HighlightLetters = "X";
    ResetPermissions();
    RecountAllowed();
    EXPECT_EQ(AllowedCount, 12);
    EXPECT_EQ(ProhibitedLetters, "");
    EXPECT_EQ(HighlightLetters, "");
}

TEST(PieceIndexOf, GivesTheTablePositionOrNone) {
    const std::pair<char, int> cases[] = {{'P', 0}, {'N', 11}, {'X', 8}, {'V', 10}, {'.', -1}, {'\0', -1}, {'A', -1}};
    for (auto [letter, index] : cases) EXPECT_EQ(PieceIndexOf(letter), index) << letter;
}

TEST(EdgeMask, MarksTheSidesWhoseNeighbourDiffers) {
    // A grid of 6 columns with a border of zeros around a P region and an F region.
    const std::string grid =
        "......"
        ".PPF.."
        ".PFF.."
        "......";
    std::vector<uint8_t> cells;
    for (char c : grid) cells.push_back(c == '.' ? 0 : static_cast<uint8_t>(c));
    cells.push_back(0);
    // Position, mask (1 below, 2 right, 4 above, 8 left).
    const std::pair<int, uint8_t> cases[] = {
        {7, 4 | 8}, {8, 1 | 2 | 4}, {13, 1 | 2 | 8}, {9, 2 | 4 | 8}, {14, 1 | 4 | 8}, {15, 1 | 2}, {0, 0}, {10, 0},
    };
    for (auto [pos, mask] : cases) EXPECT_EQ(EdgeMask(cells.data(), pos, 6), mask) << pos;
    // A code that is negative as a signed byte has no edges.
    cells[7] = 0x80;
    EXPECT_EQ(EdgeMask(cells.data(), 7, 6), 0);
}

// The edges each cell glyph draws: top, bottom, left, right.
struct GlyphEdges {
    uint8_t code;
    bool top, bottom, left, right;
};
constexpr GlyphEdges EdgeGlyphs[] = {
    {0x20, false, false, false, false}, {0xC6, true, false, false, false}, {0xC7, false, true, false, false},
    {0xC8, true, true, false, false},   {0xC9, true, false, true, false},  {0xCA, true, false, false, true},
    {0xCB, false, true, true, false},   {0xCC, false, true, false, true},  {0xCD, true, true, true, false},
    {0xCE, true, true, false, true},    {0xCF, false, false, true, false}, {0xD0, false, false, false, true},
};

// The edges of a glyph, or null for a glyph that is no cell glyph.
const GlyphEdges* EdgesOf(uint8_t code) {
    for (const GlyphEdges& g : EdgeGlyphs)
        if (g.code == code) return &g;
    return nullptr;
}

TEST(CellGlyphPairs, EachPairDrawsExactlyTheSidesOfItsMask) {
    for (int m = 0; m < 16; ++m) {
        const GlyphEdges* left = EdgesOf(CellGlyphPairs[m].left);
        const GlyphEdges* right = EdgesOf(CellGlyphPairs[m].right);
        ASSERT_NE(left, nullptr) << m;
        ASSERT_NE(right, nullptr) << m;
        const bool below = m & 1, toRight = m & 2, above = m & 4, toLeft = m & 8;
        EXPECT_EQ(left->top, above) << m;
        EXPECT_EQ(left->bottom, below) << m;
        EXPECT_EQ(left->left, toLeft) << m;
        EXPECT_FALSE(left->right) << m;
        EXPECT_EQ(right->top, above) << m;
        EXPECT_EQ(right->bottom, below) << m;
        EXPECT_FALSE(right->left) << m;
        EXPECT_EQ(right->right, toRight) << m;
    }
}

TEST_F(PiecesTest, PaletteOutlinesPiecesInTheirPermissionColours) {
    PieceTable[PieceIndexOf('P')].blocked = 1;
    PieceTable[PieceIndexOf('F')].blocked = 1;
    PieceTable[PieceIndexOf('Z')].blocked = 1;
    HighlightLetters = "X";
    DrawPalette();
    EXPECT_EQ(AllowedCount, 9);
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 5; ++j) {
            const char letter = static_cast<char>(PaletteGrid[i * 6 + j]);
            uint8_t attr = std::string("PFZ").find(letter) != std::string::npos ? 0x2E : 0x7E;
            if (letter == 'X') attr = 0x71;
            const GlyphPair pair = CellGlyphPairs[EdgeMask(PaletteGrid, i * 6 + j, 6)];
            const ScreenCell& left = fixture::Cell(35 + 2 * j, i + 10);
            const ScreenCell& right = fixture::Cell(36 + 2 * j, i + 10);
            EXPECT_EQ(left.ch, pair.left) << i << "," << j;
            EXPECT_EQ(right.ch, pair.right) << i << "," << j;
            EXPECT_EQ(left.attr, attr) << letter;
            EXPECT_EQ(right.attr, attr) << letter;
        }
    // The palette picture: row 1 is PPFUU, row 12 NNVVV.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(PaletteGrid) + 6 + 1, 5), "PPFUU");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(PaletteGrid) + 72 + 1, 5), "NNVVV");
    // The top-left P square is framed above and on the left: pair 12.
    EXPECT_EQ(fixture::Cell(37, 11).ch, CellGlyphPairs[12].left);
    EXPECT_EQ(fixture::Cell(38, 11).ch, CellGlyphPairs[12].right);
}

}  // namespace
