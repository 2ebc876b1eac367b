// The split of a search into subtrees: parts that together are the whole search in its
// order, subtree-done reports, searches that skip the subtrees already done, and the
// estimate of count and time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/examples.h"
#include "model/params.h"
#include "model/pieces.h"
#include "model/symmetry.h"
#include "solver/classes.h"
#include "solver/engine.h"
#include "solver/working.h"
#include "tests/solver_fixture.h"

namespace {

using Covering = std::vector<uint16_t>;
using Coverings = std::vector<Covering>;

// A problem of the test's table: an entry of the example library, or a shape drawn
// with a piece count; the duplicate filter on or off.
struct Case {
    // Goes into SCOPED_TRACE, so that a failure inside the nested loops tells which problem it
    // came from.
    const char* name;
    // Any other number makes Load copy that entry of the library; shape then stays empty and is
    // not read.
    int example;                     // 0: the drawn shape
    std::vector<std::string> shape;  // "." a square
    // An upper bound only: Load lowers it when the squares or the allowed pieces do not suffice,
    // and for an example also to NumLimit.
    int num;                         // pieces per covering at most
    bool filter;
};

// The order matters. Several tests take entry 0 as the large rectangle, and one test takes entries
// 1 and 5 as two different problems. A new drawn shape with num 12 is also expected to be searched
// over images when its whole split is searched, see the symmetric flag below.
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"6 x 10 tall", 0, std::vector<std::string>(10, "......"), 12, false},
        {"10 x 6 wide, by columns, filter on", 0, std::vector<std::string>(6, ".........."), 12, true},
        {"6 x 10 tall, 5 pieces", 0, std::vector<std::string>(10, "......"), 5, false},
        {"8 x 4 wide, 6 pieces, by columns leaving 2 free", 0, std::vector<std::string>(4, "........"), 6, true},
        {"example 87", 87, {}, 12, true},
        {"example 122", 122, {}, 12, false},
        {"5 x 12 tall, X on the mirror", 0, std::vector<std::string>(12, "....."), 12, false},
        {"8 x 8 holed, on the diagonal, filter on", 0,
         {"........", "........", "........", "...##...", "...##...", "........", "........", "........"}, 12, true},
    };
    return cases;
}

// Puts the case on the board as Make does and makes its problem; classes are
// prepared for --distinct.
SearchProblem Load(const Case& c, int threads) {
    // Both branches write the global board, so each call replaces the working state of the one
    // before. The problem returned is what a test keeps.
    if (c.example != 0) {
        InitExamples();
        CopyExample(c.example);
        RecordToBoard();
    } else {
        fixture::Shape(c.shape);
        // The piece table is global too. Freeing every piece keeps a drawn case independent of the
        // blocks the table held before.
        for (int p = 0; p < PieceCount; ++p) PieceTable[p].blocked = 0;
    }
    IgnoreSymmetric = c.filter;
    Normalise();
    Uncover();
    RecountAllowed();
    // RecountAllowed has to run first, since AllowedCount is read here. The division rounds down:
    // 8 x 4 has 32 squares, 32 / 5 = 6 pieces, and 2 squares stay free. The 6 x 10 case with num 5
    // has room for 12 but takes 5.
    int pieces = std::min<int>({ShapeBox.squareCount / 5, c.num, AllowedCount});
    if (c.example != 0) pieces = std::min<int>(pieces, NumLimit);
    TargetCount = static_cast<uint8_t>(pieces);
    PiecesPerSolution = static_cast<uint8_t>(pieces);
    // The problem is made from the working state, so the shape, the filter switch and the piece
    // counts must be in place by now.
    SearchProblem p = WorkingSearchProblem(pieces);
    PrepareClasses(p);
    p.threads = threads;
    p.handOver = std::chrono::microseconds(0);
    return p;
}

// What a sink saw: the coverings, and at each subtree-done report the subtree, its
// counts and how many coverings had come before it.
struct Done {
    // Counted from the start of the split, not of the range searched: the first report of a part
    // that begins at subtree 40 carries 40.
    size_t index;
    uint64_t coverings, classes;
    // Includes the subtree's own coverings, as its report comes after them. Subtrees with 4, 0 and
    // 3 coverings give 4, 4 and 7. In a count nothing is listed and it stays 0.
    size_t listedBefore;
};
// Only ever appended to. One Seen passed to several searches therefore joins their results, with
// listedBefore running on across them.
struct Seen {
    Coverings coverings;
    std::vector<Done> done;
};

// Copies the n words into a covering of its own, so nothing kept in Seen points into the search.
// It answers true each time, as the tests compare complete listings.
bool Take(void* context, const uint16_t* words, int n, const SearchView&) {
    static_cast<Seen*>(context)->coverings.emplace_back(words, words + n);
    return true;
}
// Reads the size of the listing at the moment of the report. That is what lets a test see whether
// a report came too early or too late among the coverings.
void SubtreeDone(void* context, const SearchSubtreeDone& d) {
    Seen& s = *static_cast<Seen*>(context);
    s.done.push_back({d.index, d.coverings, d.classes, s.coverings.size()});
}

SearchResult Search(const SearchProblem& p, Seen& seen, bool list) {
    SearchSink sink;
    sink.context = &seen;
    // Without a covering function the sink receives only the subtree reports, and the numbers have
    // to come from these and from the result.
    sink.covering = list ? Take : nullptr;
    sink.subtreeDone = SubtreeDone;
    return SearchCoverings(p, sink);
}

// Takes the problem by value, so the subset is set on a copy and the caller's problem can still be
// searched whole. A null done skips no subtree, and skip is the number of coverings left out at
// the start of the first subtree searched.
SearchResult Subset(SearchProblem p, const SearchSplit& split, SearchRange range, Seen& seen, bool list,
                    const std::vector<bool>* done = nullptr, uint64_t skip = 0) {
    // Lives on this stack frame, and the problem holds only its address. That is sound because the
    // search is over when Search returns its result.
    const SearchSubset subset{&split, range, done, skip};
    p.subset = &subset;
    return Search(p, seen, list);
}

constexpr int Threads[] = {1, 4};
// One part is the whole split, and 7 seldom divides it evenly. Where a split has fewer than 64
// subtrees some parts are empty, and the tests then expect no reports and a count of 0.
constexpr int PartCounts[] = {1, 2, 7, 64};

// Subtrees are named by index and parts by number, so both mean the same thing in two runs only if
// the split does not depend on the threads.
TEST(Split, IsTheSameForAnyThreadCountAndFineEnough) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const SearchSplit one = SplitSearch(Load(c, 1));
        const SearchSplit four = SplitSearch(Load(c, 4));
        // Asserted rather than expected, because the loop reads both vectors with the same index.
        ASSERT_EQ(one.subtrees.size(), four.subtrees.size());
        for (size_t i = 0; i < one.subtrees.size(); ++i) {
            ASSERT_EQ(one.subtrees[i].length, four.subtrees[i].length);
            // Only the first length entries of a prefix are compared. The lengths were asserted
            // equal just before, so neither prefix is read beyond its own.
            EXPECT_TRUE(std::equal(one.subtrees[i].prefix, one.subtrees[i].prefix + one.subtrees[i].length, four.subtrees[i].prefix));
            EXPECT_EQ(one.subtrees[i].weight, four.subtrees[i].weight);
            // A subtree without weight would add nothing to a part's share, nor to the share of
            // work reported as done.
            EXPECT_GE(one.subtrees[i].weight, 1);
        }
        EXPECT_EQ(one.coverings, four.coverings);
    }
    // A rectangle has thousands.
    EXPECT_GE(SplitSearch(Load(Cases()[0], 1)).subtrees.size(), 4096u);
}

TEST(Split, PartsFollowOneAnotherAndCoverTheSplit) {
    const SearchSplit split = SplitSearch(Load(Cases()[0], 1));
    const size_t count = split.subtrees.size();
    // The larger numbers reach the limits of the split: 10000 parts may be more than there are
    // subtrees, and then some have to be empty.
    for (const int n : {1, 2, 7, 64, 4096, 10000}) {
        SCOPED_TRACE(n);
        // Where the next part has to begin. Each part starting here, and the last ending at count,
        // rules out gaps and overlaps: 0 to 3, 3 to 5, 5 to 9 covers nine subtrees once each.
        size_t at = 0;
        double most = 0;
        for (int k = 1; k <= n; ++k) {
            const SearchRange r = PartOfSplit(split, k, n);
            EXPECT_EQ(r.first, at);
            EXPECT_LE(r.first, r.last);
            if (count >= static_cast<size_t>(n)) {
                EXPECT_LT(r.first, r.last);
            }
            double weight = 0;
            for (size_t i = r.first; i < r.last; ++i) weight += split.subtrees[i].weight;
            most = std::max(most, weight);
            at = r.last;
        }
        EXPECT_EQ(at, count);
        // Balanced: no part far above its share (a subtree is indivisible).
        if (n <= 64) {
            // For 64 parts the heaviest must stay below 2/64 of the weight. Finer divisions are
            // not held to this, since one heavy subtree can exceed twice such a small share by
            // itself.
            EXPECT_LT(most, 2.0 * split.weight / n);
        }
    }
    // Parts are numbered from 1, so number 0 belongs to none and gives an empty range.
    const SearchRange none = PartOfSplit(split, 0, 2);
    EXPECT_EQ(none.first, none.last);
}

TEST(Split, PartsListTheWholeSearchInOrder) {
    for (const Case& c : Cases())
        for (const int threads : Threads) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            const SearchProblem p = Load(c, threads);
            Seen whole;
            // This search has no subset. The parts are measured against a listing that owes
            // nothing to the split.
            Search(p, whole, true);
            const SearchSplit split = SplitSearch(p);
            for (const int n : PartCounts) {
                SCOPED_TRACE(n);
                Coverings joined;
                for (int k = 1; k <= n; ++k) {
                    const SearchRange r = PartOfSplit(split, k, n);
                    Seen part;
                    const SearchResult result = Subset(p, split, r, part, true);
                    // A part searched to its end stops as Whole, although it holds only some of
                    // the coverings of the problem.
                    EXPECT_EQ(result.stop, SearchStop::Whole);
                    EXPECT_EQ(result.count, part.coverings.size());
                    // Every subtree reported once, in order, after its coverings.
                    ASSERT_EQ(part.done.size(), r.last - r.first);
                    // The running total of the reported counts. It must equal the listing's length
                    // at each report, so a covering that slips past its own subtree's report, or
                    // comes before an earlier one, breaks the match.
                    uint64_t sum = 0;
                    for (size_t i = 0; i < part.done.size(); ++i) {
                        EXPECT_EQ(part.done[i].index, r.first + i);
                        sum += part.done[i].coverings;
                        EXPECT_EQ(part.done[i].listedBefore, sum);
                    }
                    joined.insert(joined.end(), part.coverings.begin(), part.coverings.end());
                }
                // Compares order as well as content, so a covering lost, listed twice or listed in
                // the wrong part shows here.
                EXPECT_EQ(joined, whole.coverings);
            }
        }
}

TEST(Split, PartsCountsAndClassesAddUp) {
    for (const Case& c : Cases())
        for (const int threads : Threads) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            SearchProblem p = Load(c, threads);
            p.countOnly = true;
            // The judge relies on the classes that Load has prepared for this problem.
            p.classJudge = FirstOfClass;
            Seen whole;
            const SearchResult all = Search(p, whole, false);
            const SearchSplit split = SplitSearch(p);
            for (const int n : PartCounts) {
                SCOPED_TRACE(n);
                uint64_t count = 0, classes = 0;
                for (int k = 1; k <= n; ++k) {
                    const SearchRange r = PartOfSplit(split, k, n);
                    Seen part;
                    const SearchResult result = Subset(p, split, r, part, false);
                    uint64_t reported = 0, reportedClasses = 0;
                    std::vector<size_t> indices;
                    for (const Done& d : part.done) {
                        reported += d.coverings;
                        reportedClasses += d.classes;
                        // Gathered for sorting, because a count with several threads may finish
                        // its subtrees out of order.
                        indices.push_back(d.index);
                    }
                    // Each subtree once, in any order.
                    std::sort(indices.begin(), indices.end());
                    ASSERT_EQ(indices.size(), r.last - r.first);
                    // After sorting, a range from 5 to 8 must read 5, 6, 7. With the size already
                    // right, a repeated index would push another out and fail here.
                    for (size_t i = 0; i < indices.size(); ++i) EXPECT_EQ(indices[i], r.first + i);
                    EXPECT_EQ(reported, result.count);
                    EXPECT_EQ(reportedClasses, result.classes);
                    count += result.count;
                    // Coverings of one class may lie in several parts, yet only one part may count
                    // the class, or the sum would exceed that of the whole search.
                    classes += result.classes;
                }
                EXPECT_EQ(count, all.count);
                EXPECT_EQ(classes, all.classes);
            }
        }
}

// A subset is searched over images when it is a large share of the split, else
// without them: each subtree holds the same coverings and counts either way.
TEST(Split, OverImagesEachSubtreeHoldsWhatItHoldsWithout) {
    // Enough parts to make each a small share of the split, so that none is searched over images.
    constexpr int Parts = 64;
    for (const Case& c : Cases())
        for (const int threads : Threads)
            for (const bool list : {true, false}) {
                SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads) + (list ? ", listing" : ", count"));
                SearchProblem p = Load(c, threads);
                p.countOnly = !list;
                p.classJudge = list ? nullptr : FirstOfClass;
                const SearchSplit split = SplitSearch(p);
                Seen whole;
                // The full range is the largest share there can be, which gives the search over
                // images its chance.
                const SearchResult all = Subset(p, split, {0, split.subtrees.size()}, whole, list);
                // Shared by the 64 searches, so the reports and listedBefore run on from part to
                // part and can be compared with those of the single search.
                Seen parts;
                for (int k = 1; k <= Parts; ++k) {
                    const SearchResult part = Subset(p, split, PartOfSplit(split, k, Parts), parts, list);
                    EXPECT_FALSE(part.fast.images);
                }
                // Picks the drawn shapes with the full twelve pieces. For the other cases the test
                // does not say whether images are used, only that the results agree.
                const bool symmetric = c.num == 12 && c.example == 0;
                if (symmetric) {
                    EXPECT_TRUE(all.fast.images);
                }
                EXPECT_EQ(whole.coverings, parts.coverings);
                // Takes the reports by value and sorts the copy, as those of a count may arrive in
                // different orders in the two searches.
                auto byIndex = [](std::vector<Done> d) {
                    std::sort(d.begin(), d.end(), [](const Done& a, const Done& b) { return a.index < b.index; });
                    return d;
                };
                const std::vector<Done> a = byIndex(whole.done), b = byIndex(parts.done);
                ASSERT_EQ(a.size(), b.size());
                for (size_t i = 0; i < a.size(); ++i) {
                    EXPECT_EQ(a[i].index, b[i].index);
                    EXPECT_EQ(a[i].coverings, b[i].coverings);
                    EXPECT_EQ(a[i].classes, b[i].classes);
                    if (list) {
                        EXPECT_EQ(a[i].listedBefore, b[i].listedBefore);
                    }
                }
            }
}

// The coverings of each subtree, from a listing of the whole split.
std::vector<Coverings> BySubtree(const SearchProblem& p, const SearchSplit& split) {
    Seen seen;
    Subset(p, split, {0, split.subtrees.size()}, seen, true);
    std::vector<Coverings> by(split.subtrees.size());
    // Each report's listedBefore ends its slice, and the one before it begins the slice: 4, 4 and
    // 7 give 0 to 4, an empty slice, and 4 to 7. This holds only because a listing reports its
    // subtrees in order.
    size_t from = 0;
    for (const Done& d : seen.done) {
        by[d.index].assign(seen.coverings.begin() + static_cast<ptrdiff_t>(from),
                           seen.coverings.begin() + static_cast<ptrdiff_t>(d.listedBefore));
        from = d.listedBefore;
    }
    return by;
}

TEST(Split, ASearchThatSkipsTheDoneSubtreesGivesTheRest) {
    for (const Case& c : Cases())
        for (const int threads : Threads) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            const SearchProblem p = Load(c, threads);
            const SearchSplit split = SplitSearch(p);
            const std::vector<Coverings> by = BySubtree(p, split);
            const size_t count = split.subtrees.size();
            // Done: every third subtree, and a run at the start; the search goes on
            // from a subtree whose first coverings were listed before.
            std::vector<bool> done(count, false);
            // With 20 subtrees this marks 0 to 4, then 7, 10, 13, 16 and 19. The search thus meets
            // both a finished run and single finished subtrees between open ones.
            for (size_t i = 0; i < count; ++i) done[i] = i % 3 == 1 || i < count / 5;
            size_t next = 0;
            while (next < count && (done[next] || by[next].empty())) ++next;
            // Half, rounded down: of 5 coverings 2 are skipped, of 1 none. If no open subtree has
            // coverings there is nothing to skip.
            const uint64_t skip = next < count ? by[next].size() / 2 : 0;
            Coverings rest;
            for (size_t i = 0; i < count; ++i) {
                if (done[i]) continue;
                rest.insert(rest.end(), by[i].begin() + static_cast<ptrdiff_t>(i == next ? skip : 0), by[i].end());
            }
            // The listing skips the done ones, and of the first searched its first ones.
            std::vector<bool> before = done;
            // Open but empty subtrees ahead of next are marked too. Otherwise one of them would be
            // the first searched, and the skip would be meant for it instead of for next.
            for (size_t i = 0; i < next; ++i) before[i] = true;
            Seen listed;
            Subset(p, split, {0, count}, listed, true, &before, skip);
            EXPECT_EQ(listed.coverings, rest);
            // A count skips the done ones.
            SearchProblem counting = p;
            counting.countOnly = true;
            Seen counted;
            // Uses done itself, without the extra marks and without a skip, so the open but empty
            // subtrees are searched and reported as well.
            const SearchResult result = Subset(counting, split, {0, count}, counted, false, &done);
            uint64_t expected = 0;
            for (size_t i = 0; i < count; ++i)
                if (!done[i]) expected += by[i].size();
            EXPECT_EQ(result.count, expected);
            for (const Done& d : counted.done) EXPECT_FALSE(done[d.index]);
            EXPECT_EQ(counted.done.size(), static_cast<size_t>(std::count(done.begin(), done.end(), false)));
        }
}

// A split made for another problem is not searched.
TEST(Split, OfAnotherProblemSearchesNothing) {
    const SearchProblem wide = Load(Cases()[1], 1);
    const SearchSplit split = SplitSearch(wide);
    // Replaces the board that the split was made from. The split is a value and still describes
    // the first problem.
    const SearchProblem small = Load(Cases()[5], 1);
    Seen seen;
    // The range is the full split, so an empty result comes from the mismatch and not from an
    // empty range.
    const SearchResult r = Subset(small, split, {0, split.subtrees.size()}, seen, true);
    EXPECT_EQ(r.count, 0u);
    // Reports would be as wrong as coverings: they would mark subtrees as done that were not
    // searched.
    EXPECT_TRUE(seen.done.empty());
}

TEST(Split, WeightDoneGrowsToOne) {
    const SearchSplit split = SplitSearch(Load(Cases()[0], 1));
    const SearchRange all{0, split.subtrees.size()};
    std::vector<bool> done(split.subtrees.size(), false);
    EXPECT_EQ(WeightDone(split, all, done), 0);
    double last = 0;
    for (size_t i = 0; i < done.size(); ++i) {
        done[i] = true;
        const double share = WeightDone(split, all, done);
        // The share may stand still but must not fall, so progress shown from it does not run
        // backwards.
        EXPECT_GE(share, last);
        last = share;
    }
    // The share is a floating-point number, so the end is compared with a tolerance of a few units
    // in the last place, while the empty start has to be exactly 0.
    EXPECT_DOUBLE_EQ(last, 1);
}

TEST(Estimate, CountIsNearAndTheSameEveryTime) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        SearchProblem p = Load(c, 1);
        p.countOnly = true;
        Seen seen;
        const SearchResult all = Search(p, seen, false);
        const SearchSplit split = SplitSearch(p);
        const SearchEstimate e = EstimateSearch(p, split, std::chrono::seconds(60));
        // The split is made anew and the estimates are compared exactly, so neither chance nor the
        // clock may sway the count.
        EXPECT_EQ(e.coverings, EstimateSearch(p, SplitSearch(p), std::chrono::seconds(60)).coverings);
        EXPECT_EQ(e.subtrees, split.subtrees.size());
        EXPECT_GT(e.placements, 0);
        EXPECT_GE(e.secondsOneThread, 0);
        // Within a factor of two of the count.
        if (all.count > 0) {
            // A count of 1000 allows estimates between 500 and 2000, both ends excluded. A count
            // of 0 is left out above, since no number is greater than 0 and less than 0.
            EXPECT_GT(e.coverings, static_cast<double>(all.count) / 2);
            EXPECT_LT(e.coverings, static_cast<double>(all.count) * 2);
        }
    }
}

}  // namespace
