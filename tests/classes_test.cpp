// The count-only search and the classes of coverings under the symmetries of the
// shape: counts past the store's cap, and the first covering of each class checked
// against a class count done another way, by the canonical picture of every covering
// the search reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "solver/classes.h"
#include "solver/working.h"
#include "tests/solver_fixture.h"

namespace {

class ClassesTest : public fixture::SolverTest {};

using Picture = std::vector<std::string>;

// One covering the search reported: its picture over the shape's box, its placement
// words, and whether FirstOfClass took it as the first of its class.
struct Covering {
    Picture picture;
    std::vector<uint16_t> words;
    bool first;
};
std::vector<Covering> Seen;
bool JudgeClasses = false;  // ask FirstOfClass about every covering

// The covering hook: keeps the covering now on the board.
bool Keep() {
    Covering c;
    for (int row = ShapeBox.minRow; row <= ShapeBox.maxRow; ++row) {
        std::string line;
        for (int col = ShapeBox.minCol; col <= ShapeBox.maxCol; ++col) {
            const uint8_t code = Board[row * BoardCols + col];
            line += IsSquare(code) ? static_cast<char>(code) : ' ';
        }
        c.picture.push_back(line);
    }
    for (int i = 0; i < TargetCount; ++i) c.words.push_back(EncodePlacement(i));
    c.first = JudgeClasses && FirstOfClass(c.words.data(), TargetCount);
    Seen.push_back(c);
    return true;
}

// Prepares the classes of the problem the Make command searches.
void PrepareWorkingClasses() { PrepareClasses(WorkingSearchProblem(TargetCount)); }

// Runs a count-only search of the shape on the board and keeps every covering.
uint64_t CountAndKeep(bool judge) {
    Seen.clear();
    JudgeClasses = judge;
    MakeRequest request;
    request.countOnly = true;
    request.afterCovering = Keep;
    fixture::Solve(judge ? PrepareWorkingClasses : nullptr, request);
    return fixture::LastResult.count;
}

// A picture mirrored left to right.
Picture Mirrored(const Picture& p) {
    Picture out = p;
    for (std::string& row : out) std::reverse(row.begin(), row.end());
    return out;
}

// A picture turned upside down.
Picture Flipped(const Picture& p) { return Picture(p.rbegin(), p.rend()); }

// A picture with rows and columns exchanged.
Picture Transposed(const Picture& p) {
    Picture out(p.empty() ? 0 : p[0].size(), std::string(p.size(), ' '));
    for (size_t r = 0; r < p.size(); ++r)
        for (size_t c = 0; c < p[r].size(); ++c) out[c][r] = p[r][c];
    return out;
}

// The eight pictures made by mirroring, flipping and transposing.
std::vector<Picture> AllMoves(const Picture& p) {
    std::vector<Picture> out;
    for (const Picture& q : {p, Mirrored(p), Flipped(p), Mirrored(Flipped(p))}) {
        out.push_back(q);
        out.push_back(Transposed(q));
    }
    return out;
}

// The squares of a picture: '#' for every cell that is not blank.
Picture Squares(const Picture& p) {
    Picture out = p;
    for (std::string& row : out)
        for (char& c : row) c = c == ' ' ? ' ' : '#';
    return out;
}

// The indices of the moves (in AllMoves order) that map the shape onto itself.
std::vector<size_t> ShapeMoves(const Picture& shape) {
    const std::vector<Picture> moved = AllMoves(Squares(shape));
    std::vector<size_t> keep;
    for (size_t g = 0; g < moved.size(); ++g)
        if (moved[g] == Squares(shape)) keep.push_back(g);
    return keep;
}

// The canonical form of a covering: the least of its pictures under the shape's moves.
std::string Canonical(const Picture& p, const std::vector<size_t>& moves) {
    const std::vector<Picture> moved = AllMoves(p);
    std::string least;
    for (size_t g : moves) {
        std::string text;
        for (const std::string& row : moved[g]) text += row + "|";
        if (least.empty() || text < least) least = text;
    }
    return least;
}

// Draws the shape ('.' a square) padded into its box, for the test's own moves.
Picture Boxed(const std::vector<std::string>& rows) {
    size_t width = 0;
    for (const std::string& r : rows) width = std::max(width, r.size());
    Picture out;
    for (const std::string& r : rows) out.push_back(r + std::string(width - r.size(), ' '));
    return out;
}

// A row of top squares centred over a block of the given width and rows.
std::vector<std::string> TopOn(int top, int width, int rows) {
    const std::string side(static_cast<size_t>((width - top) / 2), ' ');
    std::vector<std::string> out{side + std::string(static_cast<size_t>(top), '.') + side};
    out.insert(out.end(), static_cast<size_t>(rows), std::string(static_cast<size_t>(width), '.'));
    return out;
}

TEST_F(ClassesTest, TheFirstOfEachClassIsWhatCanonicalPicturesFind) {
    const struct {
        const char* name;
        std::vector<std::string> rows;
        int num;
        const char* prohibited;
        int symmetries;
    } cases[] = {
        {"none", {"......", "......", "......", "......", ".....", "."}, 12, "", 1},
        {"one mirror", {" .... ", "......", "......", "......", "......", "  ..  "}, 12, "", 2},
        {"half turn", {"...   ", "......", "......", "......", "......", "   ..."}, 12, "", 2},
        {"diagonal", {"  ... ", "  ....", "......", "......", "......", " ....."}, 12, "", 2},
        {"rectangle: two mirrors and the half turn", {"......", "......", "......", "......", "......"}, 12, "", 4},
        {"all eight", {"........", "........", "........", "...  ...", "...  ...", "........", "........", "........"}, 12, "", 8},
        {"all eight, partial (two squares left)", {"  ...  ", " ..... ", ".......", ".......", ".......", " ..... ", "  ...  "}, 12, "", 8},
        {"all eight, partial with F and P prohibited", {" .... ", "......", "......", "......", "......", " .... "}, 12, "FP", 8},
        {"rectangle, X and I prohibited", {"......", "......", "......", "......", "......"}, 12, "XI", 4},
        {"half turn, L prohibited", {"...   ", "......", "......", "......", "......", "   ..."}, 12, "L", 2},
        {"rectangle, Num 5 (partial)", {"......", "......", "......", "......", "......"}, 5, "", 4},
        // More coverings than are judged by painting them; squares beyond one word of
        // bits, and a shape too large for bits at all.
        {"rectangle 6 x 10", std::vector<std::string>(10, std::string(6, '.')), 12, "", 4},
        {"13 x 10, Num 3 (partial)", std::vector<std::string>(10, std::string(13, '.')), 3, "", 4},
        {"a T of 264 squares, Num 2 (partial)", TopOn(8, 16, 16), 2, "", 2},
    };
    for (const auto& c : cases) {
        for (bool filter : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (filter ? ", filter on" : ", filter off"));
            IgnoreSymmetric = filter;
            ResetPermissions();
            for (const char* p = c.prohibited; *p != '\0'; ++p) PieceTable[PieceIndexOf(*p)].blocked = 1;
            NumLimit = static_cast<uint8_t>(c.num);
            fixture::Shape(c.rows);
            const uint64_t counted = CountAndKeep(true);
            ASSERT_EQ(ShapeSymmetryCount(), c.symmetries);
            const std::vector<size_t> moves = ShapeMoves(Boxed(c.rows));
            ASSERT_EQ(moves.size(), static_cast<size_t>(c.symmetries));
            ASSERT_GT(counted, 0u);
            ASSERT_EQ(Seen.size(), counted);

            std::set<std::string> classes;
            uint64_t firsts = 0;
            for (size_t i = 0; i < Seen.size(); ++i) {
                const bool expected = classes.insert(Canonical(Seen[i].picture, moves)).second;
                ASSERT_EQ(Seen[i].first, expected) << "covering " << i + 1;
                firsts += Seen[i].first;
            }
            EXPECT_EQ(firsts, classes.size());
            if (!filter && c.symmetries > 1) {
                EXPECT_LT(classes.size(), counted);
            }
        }
    }
}

TEST_F(ClassesTest, TheClassesOfAProblemValueIgnoreTheWorkingState) {
    // Shapes, their symmetries; each searched as the Make command does and then as a
    // problem value while the working state holds another shape, another piece count
    // and the filter the other way.
    const struct {
        const char* name;
        std::vector<std::string> rows;
        int symmetries;
    } cases[] = {
        {"rectangle", {"......", "......", "......", "......", "......"}, 4},
        {"half turn", {"...   ", "......", "......", "......", "......", "   ..."}, 2},
        {"all eight, partial", {"  ...  ", " ..... ", ".......", ".......", ".......", " ..... ", "  ...  "}, 8},
    };
    for (const auto& c : cases) {
        for (bool filter : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (filter ? ", filter on" : ", filter off"));
            IgnoreSymmetric = filter;
            fixture::Shape(c.rows);
            const int pieces = std::min(ShapeBox.squareCount / 5, 12);
            SearchProblem problem = WorkingSearchProblem(pieces);
            problem.countOnly = true;
            problem.classJudge = FirstOfClass;
            MakeRequest request;
            request.countOnly = true;
            request.classJudge = FirstOfClass;
            fixture::Solve(PrepareWorkingClasses, request);
            const SearchResult working = fixture::LastResult;
            ASSERT_GT(working.classes, 0u);

            IgnoreSymmetric = !filter;
            fixture::Shape({"..........", ".........."});
            TargetCount = 1;
            uint8_t before[sizeof Board];
            std::memcpy(before, Board, sizeof Board);
            PrepareClasses(problem);
            EXPECT_EQ(ShapeSymmetryCount(), c.symmetries);
            const SearchResult value = SearchCoverings(problem, SearchSink{});
            EXPECT_EQ(value.count, working.count);
            EXPECT_EQ(value.classes, working.classes);
            EXPECT_EQ(std::memcmp(before, Board, sizeof Board), 0) << "the working board is left alone";
        }
    }
}

TEST_F(ClassesTest, TheCountIsWhatTheListingFindsBelowTheCapAndPastIt) {
    // 6 x 5 has 2,164 coverings (1,082 with the filter); 7 x 5 with six pieces has
    // 237,868 (120,581 with the filter), far past what one list holds.
    const struct {
        int width, height, num;
        bool pastCap;
    } cases[] = {{6, 5, 12, false}, {7, 5, 6, true}};
    for (const auto& c : cases) {
        for (bool filter : {false, true}) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (filter ? ", filter on" : ", filter off"));
            IgnoreSymmetric = filter;
            NumLimit = static_cast<uint8_t>(c.num);
            fixture::Shape(std::vector<std::string>(static_cast<size_t>(c.height), std::string(static_cast<size_t>(c.width), '.')));
            const uint64_t counted = CountAndKeep(false);
            EXPECT_EQ(SolutionCount, 0);
            EXPECT_EQ(SolutionList.head, nullptr) << "a count stores nothing";
            ASSERT_EQ(Seen.size(), counted);
            std::set<std::vector<uint16_t>> different;
            for (const Covering& k : Seen) different.insert(k.words);
            EXPECT_EQ(different.size(), counted) << "every covering counted once";

            // The literal search counts the same coverings in the same order.
            const std::vector<Covering> fast = Seen;
            MakeSearch.literal = true;
            EXPECT_EQ(CountAndKeep(false), counted);
            MakeSearch.literal = false;
            for (size_t i = 0; i < Seen.size() && i < fast.size(); ++i) ASSERT_EQ(Seen[i].words, fast[i].words) << "covering " << i + 1;

            // The listing stores them in that order, up to the cap.
            const int listed = fixture::Solve();
            EXPECT_EQ(static_cast<uint64_t>(listed), std::min<uint64_t>(counted, MaxSolutions));
            EXPECT_EQ(counted > MaxSolutions, c.pastCap);
            const auto stored = fixture::StoredWords();
            ASSERT_EQ(stored.size(), static_cast<size_t>(listed));
            for (size_t i = 0; i < stored.size(); ++i) ASSERT_EQ(stored[i], fast[i].words) << "covering " << i + 1;
        }
    }
}

}  // namespace
