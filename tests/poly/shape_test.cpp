// The piece library: how many polyominoes of each order, free and one-sided, their
// names, and the orientations each takes.
#include <gtest/gtest.h>

#include <set>

#include "poly/names.h"
#include "poly/shape.h"

namespace {

using namespace poly;

// Each row gives the order, the number with mirror images merged and the number with them kept
// apart. The two differ by the shapes that no turn brings onto their mirror image: order 4 has two
// of these, L and S, so 5 free become 7 one-sided.
TEST(PolyShapes, EnumerationGivesTheKnownNumbersOfPolyominoes) {
    const struct {
        int order;
        size_t free, oneSided;
    } cases[] = {{1, 1, 1}, {2, 1, 1}, {3, 2, 2}, {4, 5, 7}, {5, 12, 18}, {6, 35, 60}, {7, 108, 196}};
    for (const auto& c : cases) {
        EXPECT_EQ(AllPolyominoes(c.order, false).size(), c.free) << c.order;
        EXPECT_EQ(AllPolyominoes(c.order, true).size(), c.oneSided) << c.order;
    }
}

TEST(PolyShapes, TheNamedSetsAreEveryPolyominoOnceUnderDistinctNames) {
    // Filled by both passes, free and one-sided, so a name used in both is held once.
    std::set<std::string> names;
    for (bool oneSided : {false, true})
        for (int order = 1; order <= MaxNamedOrder; ++order) {
            const std::vector<NamedPiece> set = PiecesOfOrder(order, oneSided);
            std::set<Shape> shapes;
            for (const NamedPiece& p : set) {
                EXPECT_EQ(static_cast<int>(p.shape.size()), order) << p.name;
                EXPECT_TRUE(Connected(p.shape)) << p.name;
                // Reduced to one representative per piece, as the named shape may be drawn in
                // another orientation than the enumerated one. The set swallows a piece listed
                // twice; the size comparison after the loop catches that.
                shapes.insert(Canonical(p.shape, oneSided));
                names.insert(p.name);
            }
            const std::vector<Shape> all = AllPolyominoes(order, oneSided);
            EXPECT_EQ(shapes, std::set<Shape>(all.begin(), all.end())) << order << (oneSided ? " one-sided" : " free");
            EXPECT_EQ(set.size(), all.size()) << order;
        }
    // The sum of the one-sided counts of orders 1 to 6, which is 89. Free names add nothing to it,
    // so each must also be a one-sided name. Raising MaxNamedOrder needs another term here.
    EXPECT_EQ(names.size(), 1u + 1 + 2 + 7 + 18 + 60);
}

TEST(PolyShapes, NamesAliasesAndMirrorNamesFindTheirPieces) {
    const struct {
        const char* name;
        bool oneSided;
        bool found;
        const char* as;       // the name it is known by
        const char* picture;  // its shape as drawn
    } cases[] = {
        {"O1", false, true, "O1", "#"},
        {"L3", false, true, "L3", "##/#."},
        {"S4", false, true, "S4", ".##/##."},
        {"F", false, true, "F", ".##/##./.#."},
        {"F5", false, true, "F", ".##/##./.#."},
        {"f", true, true, "f", "##./.##/.#."},
        {"f5", true, true, "f", "##./.##/.#."},
        {"f", false, false, "", ""},
        {"x", true, false, "", ""},  // X is its own mirror image
        {"l4", true, true, "l4", "###/..#"},
        {"N16", false, true, "N16", ".#/##/#./#./#."},
        {"n16", true, true, "n16", "#./##/.#/.#/.#"},
        {"I06", false, true, "I06", "######"},
        {"Q", false, false, "", ""},
        {"F6", false, false, "", ""},
    };
    // In a picture a slash starts the next row and a dot is an empty square. Rows with found false
    // stop after the lookup, so their empty strings are not compared.
    for (const auto& c : cases) {
        NamedPiece p;
        ASSERT_EQ(FindPiece(c.name, c.oneSided, &p), c.found) << c.name;
        if (!c.found) continue;
        EXPECT_EQ(p.name, c.as) << c.name;
        EXPECT_EQ(Picture(p.shape), c.picture) << c.name;
    }
}

// A piece without symmetry, such as F, has 4 turns and 4 mirrored ones: 8 free, 4 one-sided. S4
// looks the same after a half turn, which halves both to 4 and 2.
TEST(PolyShapes, OrientationsAreTheDistinctTurnsAndMirrors) {
    const struct {
        const char* name;
        size_t free, oneSided;
    } cases[] = {{"O1", 1, 1}, {"I2", 2, 2}, {"L3", 4, 4}, {"O4", 1, 1}, {"S4", 4, 2}, {"L4", 8, 4},
                 {"X", 1, 1},  {"I", 2, 2},  {"F", 8, 4},  {"T", 4, 4},  {"Z", 4, 2},  {"O06", 2, 2}};
    for (const auto& c : cases) {
        NamedPiece p;
        ASSERT_TRUE(FindPiece(c.name, false, &p)) << c.name;
        EXPECT_EQ(Orientations(p.shape, false).size(), c.free) << c.name;
        EXPECT_EQ(Orientations(p.shape, true).size(), c.oneSided) << c.name;
    }
}

TEST(PolyShapes, ConnectedOnlyThroughEdges) {
    EXPECT_TRUE(Connected(FromPicture("##/.#")));
    EXPECT_FALSE(Connected(FromPicture("#./.#")));
    EXPECT_FALSE(Connected(FromPicture("#.#")));
    // A shape without squares counts as not connected, so callers need no separate test for it.
    EXPECT_FALSE(Connected(Shape{}));
}

}  // namespace
