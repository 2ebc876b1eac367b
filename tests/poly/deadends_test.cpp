// The walk's dead-end table: a position is found again only with the same squares in
// both words and the same copies placed; the copies as one number in mixed radix.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "poly/deadends.h"
#include "poly/names.h"
#include "poly/problem.h"

namespace {

using namespace poly;

TEST(PolyDeadEnds, APositionIsFoundOnlyWithTheSameSquaresAndCopies) {
    // Two slots: most of the positions asked for below share the noted one's slot.
    DeadEnds table(1);
    ASSERT_TRUE(table.Made());
    const uint64_t noted[DeadEndWords] = {0x00FF00FF00FF00FFULL, 0x3ULL};
    const uint64_t used = 5;
    EXPECT_FALSE(table.Has(noted, used));  // a new table holds nothing
    EXPECT_FALSE(table.Has(noted, 0));     // not even the empty position's copies
    table.Note(noted, used);
    EXPECT_TRUE(table.Has(noted, used));
    EXPECT_FALSE(table.Has(noted, used + 1));
    EXPECT_FALSE(table.Has(noted, used - 1));
    for (int word = 0; word < DeadEndWords; ++word)
        for (int bit = 0; bit < 64; ++bit) {
            uint64_t words[DeadEndWords] = {noted[0], noted[1]};
            words[word] ^= uint64_t{1} << bit;
            EXPECT_FALSE(table.Has(words, used)) << "word " << word << " bit " << bit;
        }
    for (uint64_t other = 0; other < 64; ++other) {
        if (other != used) {
            EXPECT_FALSE(table.Has(noted, other)) << other;
        }
    }
}

TEST(PolyDeadEnds, TheCopiesPlacedAreOneNumberWhileTheyFit) {
    Problem p;
    const NamedPiece piece = PiecesOfOrder(1, false)[0];
    p.kinds = {MakeKind("A", piece.shape, false, 0, 1), MakeKind("B", piece.shape, false, 0, 3),
               MakeKind("C", piece.shape, false, 1, 2)};
    EXPECT_EQ(UsedRadix(p), (std::vector<uint64_t>{1, 2, 8}));
    // 64 kinds of up to two copies make 3^64 counts: more than the number holds.
    Problem many;
    for (int k = 0; k < 64; ++k) many.kinds.push_back(MakeKind("K", piece.shape, false, 0, 2));
    EXPECT_TRUE(UsedRadix(many).empty());
}

}  // namespace
