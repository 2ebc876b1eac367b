// The search library called directly, without the program around it: problems made
// as values, coverings taken through sinks of the test's own.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "model/board.h"
#include "solver/engine.h"

namespace {

using Coverings = std::vector<std::vector<uint16_t>>;

// A rectangle at row 1, column 1, covered with the given number of pieces of those
// allowed, with no duplicate filter.
SearchProblem Rectangle(int width, int height, int pieces, uint16_t blocked = 0) {
    SearchProblem p;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) p.board[(r + 1) * BoardCols + c + 1] = Free;
    p.pieces = pieces;
    p.blocked = blocked;
    p.handOver = std::chrono::microseconds(0);  // the workers take over at once
    return p;
}

// How an engine runs a problem.
struct Engine {
    const char* name;
    bool literal;
    int threads;
};
constexpr Engine Engines[] = {{"literal", true, 1}, {"fast, one thread", false, 1}, {"fast, four threads", false, 4}};

SearchProblem On(SearchProblem p, const Engine& e) {
    p.literal = e.literal;
    p.threads = e.threads;
    return p;
}

// What a sink saw; the hold, when set, keeps the first poll waiting until released.
struct Seen {
    Coverings coverings;
    int polls = 0;
    bool ended = false;
    SearchResult result;
    // For the test of two searches at once.
    std::atomic<bool>* otherEnded = nullptr;  // set by the other search's end
    bool otherEndedAtStart = false;            // the other had ended at this one's first event
    bool held = false;                         // hold the first poll
    std::mutex* holdLock = nullptr;
    std::condition_variable* holdChanged = nullptr;
    bool* started = nullptr;
    bool* released = nullptr;
    std::atomic<bool>* ownEnd = nullptr;       // set at this search's end
};

void FirstEvent(Seen& s) {
    if (s.polls != 0 || !s.coverings.empty()) return;
    if (s.otherEnded != nullptr) s.otherEndedAtStart = s.otherEnded->load();
}

bool Take(void* context, const uint16_t* words, int n, const SearchView&) {
    Seen& s = *static_cast<Seen*>(context);
    FirstEvent(s);
    s.coverings.emplace_back(words, words + n);
    return true;
}

SearchPoll Poll(void* context, const SearchView&) {
    Seen& s = *static_cast<Seen*>(context);
    FirstEvent(s);
    if (s.polls++ == 0 && s.held) {
        std::unique_lock<std::mutex> hold(*s.holdLock);
        *s.started = true;
        s.holdChanged->notify_all();
        s.holdChanged->wait(hold, [&s] { return *s.released; });
    }
    return SearchPoll::Continue;
}

void End(void* context, const SearchResult& result, const SearchView&) {
    Seen& s = *static_cast<Seen*>(context);
    s.ended = true;
    s.result = result;
    if (s.ownEnd != nullptr) s.ownEnd->store(true);
}

SearchSink SinkFor(Seen& s) {
    SearchSink sink;
    sink.context = &s;
    sink.covering = Take;
    sink.poll = Poll;
    sink.end = End;
    return sink;
}

Coverings Alone(const SearchProblem& p) {
    Seen s;
    const SearchResult r = SearchCoverings(p, SinkFor(s));
    EXPECT_TRUE(s.ended);
    EXPECT_EQ(r.stop, SearchStop::Whole);
    EXPECT_EQ(r.count, s.coverings.size());
    return s.coverings;
}

// Two different problems: a complete cover, and a partial one with pieces blocked.
const SearchProblem First = Rectangle(5, 6, 6);
const SearchProblem Second = Rectangle(7, 4, 5, 1u << 8);

TEST(SearchLibrary, TwoSearchesAtOnceFindWhatEachFindsAlone) {
    for (const Engine& a : Engines)
        for (const Engine& b : Engines) {
            const Coverings firstAlone = Alone(On(First, a)), secondAlone = Alone(On(Second, b));
            ASSERT_GT(firstAlone.size(), 10u);
            ASSERT_GT(secondAlone.size(), 10u);
            ASSERT_NE(firstAlone, secondAlone);
            Seen one, two;
            const SearchProblem p = On(First, a), q = On(Second, b);
            std::thread other([&] { SearchCoverings(q, SinkFor(two)); });
            SearchCoverings(p, SinkFor(one));
            other.join();
            EXPECT_EQ(one.coverings, firstAlone) << a.name << " beside " << b.name;
            EXPECT_EQ(two.coverings, secondAlone) << b.name << " beside " << a.name;
        }
}

// The worker threads and their tables are the library's, kept from one search to the
// next: a search called while another runs waits until that one has returned, and
// none of its sink's events comes before.
TEST(SearchLibrary, ASecondSearchWaitsUntilTheFirstHasEnded) {
    for (const Engine& e : Engines) {
        std::mutex lock;
        std::condition_variable changed;
        bool started = false, released = false;
        std::atomic<bool> firstEnded{false};
        Seen one, two;
        one.held = true;
        one.holdLock = &lock;
        one.holdChanged = &changed;
        one.started = &started;
        one.released = &released;
        one.ownEnd = &firstEnded;
        two.otherEnded = &firstEnded;
        const SearchProblem p = On(First, e), q = On(Second, e);
        std::thread first([&] { SearchCoverings(p, SinkFor(one)); });
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [&] { return started; });
        }
        // The first search is held in its first poll while the second is called.
        std::thread second([&] { SearchCoverings(q, SinkFor(two)); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(two.polls, 0) << e.name;
        {
            std::lock_guard<std::mutex> hold(lock);
            released = true;
        }
        changed.notify_all();
        first.join();
        second.join();
        EXPECT_TRUE(two.otherEndedAtStart) << e.name;
        EXPECT_EQ(one.coverings, Alone(p)) << e.name;
        EXPECT_EQ(two.coverings, Alone(q)) << e.name;
    }
}

// What a sink asks for, and where the search stops.
struct StopSink {
    int stopAtPoll = 0;  // the poll (from 1) that asks, 0 for none
    SearchPoll ask = SearchPoll::Continue;
    size_t refuseAt = 0; // the covering (from 1) the covering procedure refuses, 0 for none
    int polls = 0;
    size_t acceptedAtAsk = 0;
    Coverings coverings;
};

bool TakeOrRefuse(void* context, const uint16_t* words, int n, const SearchView&) {
    StopSink& s = *static_cast<StopSink*>(context);
    s.coverings.emplace_back(words, words + n);
    return s.coverings.size() != s.refuseAt;
}

SearchPoll AskAtPoll(void* context, const SearchView& view) {
    StopSink& s = *static_cast<StopSink*>(context);
    if (++s.polls != s.stopAtPoll) return SearchPoll::Continue;
    s.acceptedAtAsk = view.accepted;
    return s.ask;
}

TEST(SearchLibrary, TheSinkStopsTheSearchNowOrAfterTheNextCoveringAndTheLimitStopsIt) {
    const struct {
        const char* what;
        int stopAtPoll;
        SearchPoll ask;
        size_t refuseAt;
        uint64_t limit;
        SearchStop stop;
    } cases[] = {
        {"stop now at the first poll", 1, SearchPoll::StopNow, 0, 0, SearchStop::Asked},
        {"stop after the next, asked at the first poll", 1, SearchPoll::StopAfterNext, 0, 0, SearchStop::AfterNext},
        {"stop after the next, asked later", 3, SearchPoll::StopAfterNext, 0, 0, SearchStop::AfterNext},
        {"the third covering refused", 0, SearchPoll::Continue, 3, 0, SearchStop::Asked},
        {"a limit of five", 0, SearchPoll::Continue, 0, 5, SearchStop::Limit},
    };
    for (const Engine& e : Engines) {
        SearchProblem p = On(Rectangle(4, 15, 12), e);
        const Coverings all = Alone(p);
        ASSERT_GT(all.size(), 10u);
        for (const auto& c : cases) {
            StopSink s;
            s.stopAtPoll = c.stopAtPoll;
            s.ask = c.ask;
            s.refuseAt = c.refuseAt;
            p.limit = c.limit;
            SearchSink sink;
            sink.context = &s;
            sink.covering = TakeOrRefuse;
            sink.poll = AskAtPoll;
            const SearchResult r = SearchCoverings(p, sink);
            const std::string what = std::string(c.what) + ", " + e.name;
            EXPECT_EQ(r.stop, c.stop) << what;
            EXPECT_EQ(r.count, s.coverings.size()) << what;
            ASSERT_LE(s.coverings.size(), all.size()) << what;
            EXPECT_TRUE(std::equal(s.coverings.begin(), s.coverings.end(), all.begin())) << what;
            if (c.stop == SearchStop::AfterNext) {
                EXPECT_EQ(s.coverings.size(), s.acceptedAtAsk + 1) << what;
            }
            if (c.refuseAt != 0) {
                EXPECT_EQ(s.coverings.size(), c.refuseAt) << what;
            }
            if (c.limit != 0) {
                EXPECT_EQ(s.coverings.size(), c.limit) << what;
            }
            if (c.ask == SearchPoll::StopNow) {
                EXPECT_TRUE(s.coverings.empty()) << what;
            }
        }
    }
}

// A count without a covering procedure is counted by the threads that find the
// coverings: the same number as the coverings listed.
TEST(SearchLibrary, ACountWithoutACoveringProcedureCountsWhatAListingFinds) {
    for (const Engine& e : Engines) {
        SearchProblem p = On(Second, e);
        const size_t listed = Alone(p).size();
        p.countOnly = true;
        SearchSink none;
        const SearchResult r = SearchCoverings(p, none);
        EXPECT_EQ(r.stop, SearchStop::Whole) << e.name;
        EXPECT_EQ(r.count, listed) << e.name;
    }
}

}  // namespace
