// The poly search's fixed split: the same subtrees and sizes on any thread count; the
// subtrees' counts add up to the whole search's; a listing over the subtrees in order
// is the whole listing on one thread and on several; a set with subtrees left out
// counts the rest; each subtree is reported done once; the estimate of the count is
// the same on any thread count.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "poly/reader.h"
#include "poly/search.h"

namespace {

using namespace poly;

// A text that fails to parse marks the test failed but does not stop it, and the problem is
// returned as it stands.
Problem Read(const std::string& text) {
    const ReadResult r = ReadPolyText(text, "test.poly");
    EXPECT_TRUE(r.ok) << r.error;
    return r.problem;
}

// Later tests pick entries by index, so add new ones at the end. The second board has 30 required
// and 2 optional squares; its seven one-sided tetrominoes cover 28, so one or two dominoes fill
// the rest and three never fit. The fourth has 17 required squares and 1 optional; the tetrominoes
// take 12, leaving 5 or 6 monominoes.
const char* const Problems[] = {
    "pieces: 5\nboard:\n##########\n##########\n##########\n##########\n##########\n##########\n",
    "one-sided\npieces: 4, 2*0-3\nboard:\n#######+\n########\n+#######\n########\n",
    "pieces: 5\nboard:\n###\n###\n###\n###\n###\n###\n###\n###\n###\n###\n###\n###\n###\n###\n###\n###\n###\n###\n###\n###\n",
    "pieces: O4, I4*2, O1*0-6\nboard:\n######\n##+###\n######\n",
};

// What the callbacks record during one search. They hold the lock while they touch the other
// fields; the tests read those without it, after SearchSubtrees has returned.
struct Seen {
    std::mutex lock;
    std::vector<std::string> coverings;  // in the order handed out
    std::map<uint64_t, SubtreeCounts> done;
    int doneTwice = 0;
    uint64_t lastDone = 0;
    bool doneOutOfOrder = false;
};

// Writes a covering as text: kind 3 on squares (0,0) and (0,1) in subtree 7 gives "7:3(0,0 0,1 )".
// Pieces and squares are not sorted, so equal texts also mean the same order of both.
std::string Text(uint64_t subtree, const std::vector<PlacedPiece>& pieces) {
    std::string t = std::to_string(subtree) + ":";
    for (const PlacedPiece& p : pieces) {
        t += std::to_string(p.kind) + "(";
        for (const Cell& c : p.cells) t += std::to_string(c.row) + "," + std::to_string(c.col) + " ";
        t += ")";
    }
    return t;
}

// The sink keeps the address of seen, so seen must outlive the search. Without listing, the
// covering callback stays at its default and only the done reports arrive.
SplitSink SinkFor(Seen& seen, bool listing) {
    SplitSink sink;
    sink.context = &seen;
    if (listing)
        sink.covering = [](void* c, uint64_t subtree, const std::vector<PlacedPiece>& pieces) {
            Seen& s = *static_cast<Seen*>(c);
            std::lock_guard<std::mutex> hold(s.lock);
            s.coverings.push_back(Text(subtree, pieces));
            return true;
        };
    sink.done = [](void* c, const SubtreeCounts& d) {
        Seen& s = *static_cast<Seen*>(c);
        std::lock_guard<std::mutex> hold(s.lock);
        // Must come before the entry is stored below, or every first report would count as a
        // second one.
        if (s.done.count(d.index) != 0) ++s.doneTwice;
        // The test for an empty map keeps the initial lastDone from being taken for a report. A
        // repeated index is not out of order; doneTwice counts it.
        if (!s.done.empty() && d.index < s.lastDone) s.doneOutOfOrder = true;
        s.lastDone = d.index;
        s.done[d.index] = d;
    };
    return sink;
}

TEST(PolySplit, TheSplitAndItsSizesAreTheSameOnAnyThreadCount) {
    for (const char* text : Problems) {
        SCOPED_TRACE(text);
        const Problem p = Read(text);
        for (bool listing : {false, true}) {
            // Only the last value, the thread count, differs between the two.
            SplitOptions one{listing, false, 1}, many{listing, false, 6};
            const SplitSearch a = MakeSplitSearch(p, one), b = MakeSplitSearch(p, many);
            ASSERT_TRUE(a.error.empty()) << a.error;
            // There is one weight per subtree, so this compares the number of subtrees, their
            // order and their sizes at once.
            EXPECT_EQ(a.weights, b.weights);
            EXPECT_GT(a.weights.size(), 0u);
        }
    }
}

TEST(PolySplit, TheSubtreesCountTheWholeSearchEachReportedDoneOnce) {
    for (const char* text : Problems) {
        SCOPED_TRACE(text);
        const Problem p = Read(text);
        SearchOptions whole;
        whole.classes = true;
        whole.threads = 2;
        // The unsplit search is the reference for both the totals returned and the sums over the
        // subtrees.
        const SearchResult expected = Search(p, whole, Sink{});
        for (int threads : {1, 5}) {
            const SplitSearch split = MakeSplitSearch(p, SplitOptions{false, true, threads});
            Seen seen;
            const uint64_t n = split.weights.size();
            const SearchResult r = SearchSubtrees(split, {{0, n}}, threads, SinkFor(seen, false));
            EXPECT_EQ(r.coverings, expected.coverings);
            EXPECT_EQ(r.classes, expected.classes);
            EXPECT_EQ(seen.done.size(), n);
            // The map overwrites a repeated index, so its size alone would not show a subtree
            // reported twice.
            EXPECT_EQ(seen.doneTwice, 0);
            // Added up from the done reports, so that these are checked apart from the totals in
            // the result.
            uint64_t coverings = 0, classes = 0;
            for (const auto& [i, d] : seen.done) {
                coverings += d.coverings;
                classes += d.classes;
            }
            EXPECT_EQ(coverings, expected.coverings);
            EXPECT_EQ(classes, expected.classes);
            // Two thirds left out: the rest counts what the whole less those gives.
            Seen rest;
            // Ranges include their first index and exclude their last. With n = 10 they are 0 to 2
            // and 6 to 9, and the middle subtrees 3 to 5 are not searched.
            const SearchResult r2 = SearchSubtrees(split, {{0, n / 3}, {2 * n / 3, n}}, threads, SinkFor(rest, false));
            // The expected count comes from the reports of the full run, so a subtree must count
            // the same whichever others are searched with it.
            uint64_t left = 0;
            for (const auto& [i, d] : seen.done)
                if (i < n / 3 || i >= 2 * n / 3) left += d.coverings;
            EXPECT_EQ(r2.coverings, left);
        }
    }
}

TEST(PolySplit, AListingOverTheSubtreesInOrderIsTheWholeListingOnAnyThreadCount) {
    for (const char* text : Problems) {
        SCOPED_TRACE(text);
        const Problem p = Read(text);
        // The whole search's own order, on one thread.
        struct Order {
            std::vector<std::string> coverings;
        } order;
        Sink sink;
        sink.context = &order;
        sink.covering = [](void* c, const std::vector<PlacedPiece>& pieces) {
            // The whole search has no subtree number, so 0 is passed and its prefix "0:", two
            // characters, is cut off again.
            static_cast<Order*>(c)->coverings.push_back(Text(0, pieces).substr(2));
            return true;
        };
        Search(p, SearchOptions{}, sink);
        for (int threads : {1, 4}) {
            const SplitSearch split = MakeSplitSearch(p, SplitOptions{true, false, threads});
            Seen seen;
            SearchSubtrees(split, {{0, split.weights.size()}}, threads, SinkFor(seen, true));
            // Has to hold before the loop, which uses one index for both lists.
            ASSERT_EQ(seen.coverings.size(), order.coverings.size());
            // Subtree numbers can have several digits, so the prefix is cut after the first colon
            // and not at a fixed length. Comparing position by position demands that several
            // threads hand out coverings in the order of one.
            for (size_t i = 0; i < seen.coverings.size(); ++i)
                ASSERT_EQ(seen.coverings[i].substr(seen.coverings[i].find(':') + 1), order.coverings[i]) << i;
            // In a listing the done reports must come in rising index order too; the counting test
            // above does not ask for that.
            EXPECT_FALSE(seen.doneOutOfOrder);
            EXPECT_EQ(seen.done.size(), split.weights.size());
        }
    }
}

TEST(PolySplit, TheEstimatedCountIsTheSameOnAnyThreadCount) {
    const Problem p = Read(Problems[0]);
    const SplitSearch split = MakeSplitSearch(p, SplitOptions{false, false, 2});
    // Both estimates use the same split and the same last argument, so only the thread count can
    // make them differ. The results must be equal, not merely close.
    const SearchEstimate a = EstimateSubtrees(split, {0, split.weights.size()}, 1, 10);
    const SearchEstimate b = EstimateSubtrees(split, {0, split.weights.size()}, 3, 10);
    EXPECT_EQ(a.coverings, b.coverings);
    EXPECT_EQ(a.coveringsLow, b.coveringsLow);
    EXPECT_EQ(a.coveringsHigh, b.coveringsHigh);
    EXPECT_GT(a.coverings, 0);
    EXPECT_GT(a.probes, 0u);
}

// The estimate's range holds the count, on problems with few coverings among many
// dead ends too (the hexomino-like ones where single random paths miss them).
TEST(PolySplit, TheEstimatedRangeHoldsTheCount) {
    // The board written out here is 8 x 8 with a 2 x 2 hole, which leaves 60 squares for the
    // twelve pentominoes.
    const char* const problems[] = {
        Problems[0],
        Problems[3],
        "pieces: 5\nboard:\n########\n########\n###..###\n###..###\n########\n########\n########\n########\n",
        Problems[2],
    };
    for (const char* text : problems) {
        SCOPED_TRACE(text);
        const Problem p = Read(text);
        const SplitSearch split = MakeSplitSearch(p, SplitOptions{false, false, 2});
        const uint64_t n = split.weights.size();
        Seen seen;
        // The exact count over all subtrees, against which the estimate is measured.
        const SearchResult r = SearchSubtrees(split, {{0, n}}, 2, SinkFor(seen, false));
        const SearchEstimate e = EstimateSubtrees(split, {0, n}, 2, 10);
        // With no coverings the last check could not hold, since the high end would have to be
        // below 0 and yet at least 0. For the 3 x 20 board with its 8 coverings, the high end must
        // be at least 8 and below 32.
        EXPECT_GT(r.coverings, 0u);
        EXPECT_LE(e.coveringsLow, static_cast<double>(r.coverings));
        EXPECT_GE(e.coveringsHigh, static_cast<double>(r.coverings));
        EXPECT_LE(e.coveringsLow, e.coverings);
        EXPECT_GE(e.coveringsHigh, e.coverings);
        // Not a range that says nothing.
        EXPECT_LT(e.coveringsHigh, 4 * static_cast<double>(r.coverings));
    }
}

}  // namespace
