// The pages of boards of any pieces: the kinds' colour table and its assignment, the
// colour at every cell centre of the PNG pages, the lines between copies of one kind,
// and the least colour difference between touching kinds on a page of 56 kinds.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "print/kindcolours.h"
#include "print/pages.h"
#include "print/print.h"
#include "print/settings.h"
#include "tests/harness.h"
#include "tests/png_image.h"

namespace {

// Reference pairs of the CIEDE2000 formula's published test data (Sharma, Wu and
// Dalal), each with its difference.
struct LabPair {
    LabColour p, q;
    double difference;
};
const LabPair ReferencePairs[] = {
    {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
    {{50, 0, 0}, {50, -1, 2}, 2.3669},
    {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{50, 2.5, 0}, {50, 3.1736, 0.5854}, 1.0},
    {{22.7233, 20.0904, -46.694}, {23.0331, 14.973, -42.5619}, 2.0373},
};

TEST(KindColours, DifferenceMatchesThePublishedPairs) {
    for (const LabPair& pair : ReferencePairs) {
        EXPECT_NEAR(LabDifference(pair.p, pair.q), pair.difference, 1e-4);
        EXPECT_NEAR(LabDifference(pair.q, pair.p), pair.difference, 1e-4);
    }
}

// The least differences the table keeps between two of its colours and from white.
constexpr double LeastPairDifference = 12;
constexpr double LeastWhiteDifference = 13;
constexpr size_t KindsAtLeast = 56;
// The least difference between touching kinds that the assignment reaches on the
// page of 56 kinds (the table alone promises LeastPairDifference).
constexpr double LeastTouchingDifference = 25;

TEST(KindColours, TableHoldsColoursThatDifferClearlyFromEachOtherAndFromWhite) {
    ASSERT_GE(KindPalette.size(), KindsAtLeast);
    for (size_t i = 0; i < KindPalette.size(); ++i) {
        EXPECT_GE(ColourDifference(KindPalette[i], EmptyColour), LeastWhiteDifference) << i;
        for (size_t j = i + 1; j < KindPalette.size(); ++j)
            EXPECT_GE(ColourDifference(KindPalette[i], KindPalette[j]), LeastPairDifference) << i << " " << j;
    }
}

bool Same(const PieceColour& a, const PieceColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Kinds on a grid of cols x rows, each cell a kind of its own, touching its neighbours.
std::vector<KindContact> GridContacts(int cols, int rows) {
    std::vector<KindContact> contacts;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            if (c + 1 < cols) contacts.push_back({r * cols + c, r * cols + c + 1, 1});
            if (r + 1 < rows) contacts.push_back({r * cols + c, (r + 1) * cols + c, 1});
        }
    return contacts;
}
std::vector<KindContact> RingContacts(int kinds) {
    std::vector<KindContact> contacts;
    for (int k = 0; k < kinds; ++k) contacts.push_back({std::min(k, (k + 1) % kinds), std::max(k, (k + 1) % kinds), 1});
    return contacts;
}

struct AssignmentCase {
    const char* name;
    int kinds;
    std::vector<KindContact> contacts;
    bool allDistinct;  // no two kinds share a colour
};

TEST(KindColours, TouchingKindsNeverShareAColour) {
    const AssignmentCase cases[] = {
        {"three kinds, none touching", 3, {}, true},
        {"a chain of five", 5, {{0, 1, 4}, {1, 2, 1}, {2, 3, 9}, {3, 4, 2}}, true},
        {"56 kinds on a grid of 8 x 7", 56, GridContacts(8, 7), true},
        {"the table's size on a grid", static_cast<int>(KindPalette.size()), GridContacts(8, 8), true},
        {"more kinds than the table in a ring", 100, RingContacts(100), false},
        {"more kinds than the table on a grid", 120, GridContacts(12, 10), false},
    };
    for (const AssignmentCase& c : cases) {
        const std::vector<PieceColour> colours = KindColours(c.kinds, c.contacts);
        ASSERT_EQ(colours.size(), static_cast<size_t>(c.kinds)) << c.name;
        for (const KindContact& t : c.contacts)
            EXPECT_FALSE(Same(colours[static_cast<size_t>(t.a)], colours[static_cast<size_t>(t.b)]))
                << c.name << ": " << t.a << " and " << t.b;
        if (!c.allDistinct) continue;
        for (size_t i = 0; i < colours.size(); ++i)
            for (size_t j = i + 1; j < colours.size(); ++j) {
                EXPECT_FALSE(Same(colours[i], colours[j])) << c.name << ": " << i << " and " << j;
            }
    }
}

using testpng::Describe;
using testpng::Image;

// The boards of a test document, as the drawing asks for them.
std::vector<GridCoveringRecord> Boards;
void BoardOf(void*, uint32_t index, GridCoveringRecord& covering) { covering = Boards[index]; }

class GridPages : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = MakeTempDir();
        PrintSettings = DefaultSettings;
        PageLetters = false;
        Boards.clear();
    }
    void TearDown() override {
        PrintSettings = DefaultSettings;
        PageLetters = false;
        PngPixelsPerPoint = 2;
        Boards.clear();
        std::filesystem::remove_all(dir);
    }
    // The document of the boards, on a box of cols x rows that is all squares.
    GridPagesRecord Document(int cols, int rows, const std::vector<GridPieceRecord>& pieces) {
        GridPagesRecord g;
        g.name = "test";
        g.problemLines = {{{"Shape", "a box"}}};
        g.rows = rows;
        g.cols = cols;
        g.squares.assign(static_cast<size_t>(rows * cols), GridSquare::Required);
        g.pieces = pieces;
        g.boards = static_cast<uint32_t>(Boards.size());
        g.board = BoardOf;
        return g;
    }
    std::string dir;
};

// The pixel at the centre of cell (col, row) of board index, and the pixel on the
// side between it and the cell to its right.
struct CellPixels {
    double x, y, rightSideX;
};
CellPixels PixelsOf(const GridPagesRecord& g, uint32_t index, int col, int row) {
    const PageLayoutRecord layout = GridPageLayout(PrintSettings, g);
    const BoardPlaceRecord place = BoardPlace(layout, index);
    const double cell = GridCellPoints(PrintSettings, g.cols, g.rows) * PngPixelsPerPoint;
    const double left = place.left * PngPixelsPerPoint, top = place.top * PngPixelsPerPoint;
    return {left + (col + 0.5) * cell, top + (row + 0.5) * cell, left + (col + 1) * cell};
}

TEST_F(GridPages, FiftySixKindsShowTheirColoursAndTouchingOnesDifferClearly) {
    constexpr int Cols = 8, Rows = 7;
    const std::vector<PieceColour> colours = KindColours(Cols * Rows, GridContacts(Cols, Rows));
    std::vector<GridPieceRecord> pieces;
    for (int k = 0; k < Cols * Rows; ++k) {
        std::string name = "K";
        name.append(std::to_string(k + 1));
        pieces.push_back({name, colours[static_cast<size_t>(k)], {{0, 0}}});
    }
    // Board 1: every cell a kind of its own; board 2: the same kinds turned about.
    for (int b = 0; b < 2; ++b) {
        GridCoveringRecord covering;
        for (int i = 0; i < Cols * Rows; ++i) {
            covering.placement.push_back(static_cast<uint32_t>(i + 1));
            covering.kinds.push_back(static_cast<uint32_t>(b == 0 ? i : Cols * Rows - 1 - i));
        }
        Boards.push_back(covering);
    }
    const GridPagesRecord g = Document(Cols, Rows, pieces);
    const std::string prefix = dir + "/k";
    ASSERT_EQ(PrintGridPages(PrintPng, prefix, g), 1u);
    const Image image(prefix + "-1.png");
    ASSERT_TRUE(image.Ok());
    double least = 1e9;
    for (uint32_t b = 0; b < Boards.size(); ++b)
        for (int r = 0; r < Rows; ++r)
            for (int c = 0; c < Cols; ++c) {
                const CellPixels at = PixelsOf(g, b, c, r);
                const PieceColour want = colours[Boards[b].kinds[static_cast<size_t>(r * Cols + c)]];
                const PieceColour got = image.At(at.x, at.y);
                EXPECT_TRUE(Same(got, want)) << "board " << b + 1 << " cell " << c << "," << r << ": " << Describe(got)
                                             << " for " << Describe(want);
                if (c + 1 < Cols) least = std::min(least, ColourDifference(got, image.At(PixelsOf(g, b, c + 1, r).x, at.y)));
                if (r + 1 < Rows) least = std::min(least, ColourDifference(got, image.At(at.x, PixelsOf(g, b, c, r + 1).y)));
            }
    std::printf("least CIEDE2000 difference between touching kinds: %.1f\n", least);
    EXPECT_GE(least, LeastTouchingDifference);
}

TEST_F(GridPages, CopiesOfOneKindShowTheLineBetweenThemAndNoneWithinAPiece) {
    // A 4 x 2 box: two copies of kind 0, each 2 x 2, side by side; board 2 leaves the
    // right-hand copy out, so that its squares stay white.
    const std::vector<GridPieceRecord> pieces = {{"O4", KindPalette[0], {{0, 0}, {1, 0}, {0, 1}, {1, 1}}}};
    Boards.push_back({{1, 1, 2, 2, 1, 1, 2, 2}, {0, 0}});
    Boards.push_back({{1, 1, 0, 0, 1, 1, 0, 0}, {0}});
    GridPagesRecord g = Document(4, 2, pieces);
    g.squares[2] = g.squares[3] = g.squares[6] = g.squares[7] = GridSquare::Optional;
    const std::string prefix = dir + "/c";
    ASSERT_EQ(PrintGridPages(PrintPng, prefix, g), 1u);
    const Image image(prefix + "-1.png");
    ASSERT_TRUE(image.Ok());
    const PieceColour black = {0, 0, 0};
    struct Side {
        uint32_t board;
        int col;         // the side right of this column, in row 0
        bool line;       // a line is drawn there
    };
    const Side sides[] = {{0, 0, false}, {0, 1, true}, {0, 2, false}, {1, 0, false}, {1, 1, true}, {1, 2, true}};
    for (const Side& s : sides) {
        const CellPixels at = PixelsOf(g, s.board, s.col, 0);
        const PieceColour got = image.At(at.rightSideX, at.y);
        EXPECT_EQ(Same(got, black), s.line) << "board " << s.board + 1 << " right of column " << s.col << ": "
                                            << Describe(got);
    }
    for (int c = 0; c < 4; ++c) {
        const CellPixels at = PixelsOf(g, 1, c, 1);
        EXPECT_TRUE(Same(image.At(at.x, at.y), c < 2 ? KindPalette[0] : EmptyColour)) << c;
    }
}

TEST_F(GridPages, LargeBoardsTakeSmallerCellsAndStayWithinTheArea) {
    const PageFrameRecord frame = PageFrame(PrintSettings);
    const std::array<int, 2> boxes[] = {{1, 1}, {8, 2}, {62, 2}, {64, 64}, {100, 3}, {128, 128}, {2, 128}, {1, 80}};
    for (const auto& [cols, rows] : boxes) {
        Boards.assign(3, GridCoveringRecord{});
        const GridPagesRecord g = Document(cols, rows, {});
        const PageLayoutRecord layout = GridPageLayout(PrintSettings, g);
        const double cell = GridCellPoints(PrintSettings, cols, rows);
        const std::string box = std::to_string(cols) + " x " + std::to_string(rows);
        EXPECT_LE(layout.boardWidth, frame.areaWidth + 1e-9) << box;
        EXPECT_DOUBLE_EQ(layout.boardWidth, cols * cell) << box;
        EXPECT_DOUBLE_EQ(layout.boardHeight, rows * cell) << box;
        if (cols * PointsPerCell <= frame.areaWidth && rows * PointsPerCell <= frame.areaHeight / 2) {
            EXPECT_EQ(cell, PointsPerCell) << box;
        }
        for (uint32_t i = 0; i < 3; ++i) {
            const BoardPlaceRecord place = BoardPlace(layout, i);
            EXPECT_GE(place.left, frame.left - 1e-9) << box;
            EXPECT_LE(place.left + layout.boardWidth, frame.left + frame.areaWidth + 1) << box;
            EXPECT_LE(place.top + layout.boardHeight, frame.top + frame.areaHeight) << box << " board " << i;
        }
    }
}

TEST_F(GridPages, NoBoardWritesNoPage) {
    const GridPagesRecord g = Document(2, 2, {});
    EXPECT_EQ(PrintGridPages(PrintPdf, dir + "/none.pdf", g), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir + "/none.pdf"));
}

}  // namespace
