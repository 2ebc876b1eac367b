// The search benchmark: median times of the fast search on one thread and on all
// cores and of the literal search, measured in the same run, and their ratios, for
// rectangles drawn tall and wide, the 8 x 8 square with a central hole, partial
// covers and the whole example library. Literal runs longer than the time budget are
// stopped with Ctrl-C and shown as lower bounds.
//
// quadr_search_bench [--budget SECONDS] [--repeat N] [--no-library] [--only NAME]
//                    [--literal-only] [--fast-only] [--library-only]
//                    [--hand-over MICROSECONDS] [--count] [--one-thread]
//
// With --count it measures the batch solver's count instead: the listing (every
// covering drawn and stored, up to the cap) against the count-only search stopped at
// the same covering, the whole count with and without the classes under the shape's
// symmetries, and the literal search counting.
//
// The exit status is 1 when the engines found different numbers of coverings.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/board.h"
#include "model/examples.h"
#include "model/pieces.h"
#include "solver/classes.h"
#include "solver/engine.h"
#include "solver/store.h"
#include "solver/symmetry.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int BitmapBytesPerRow = 8;

double Budget = 30.0;
bool AnyStopped = false;  // a literal run of the library totals was stopped
bool AnyDiffer = false;   // the engines found different numbers of coverings: exit status 1
constexpr double SlowLiteral = 1.0;  // library entries whose literal run takes longer get a row
int Repeat = 5;
bool Library = true;
bool LiteralOnly = false;
bool FastOnly = false;  // no literal runs: every row, without ratios
bool CasesToo = true;
bool CountTable = false;
bool OneThreadOnly = false;  // the all-cores column repeats the one-thread run (for profiles)
std::string Only;
std::chrono::microseconds HandOver = DefaultHandOver;
FastSearchStats LastStats;  // of the last fast search

// One problem: the bare board and the search settings.
struct Case {
    std::string name;
    uint8_t board[BoardCells + 2];
    uint16_t prohibited;  // bit i: piece i
    int n;
};

// A case from a picture ('#' a square), put on the board near its centre.
Case FromPicture(const std::string& name, const std::vector<std::string>& rows, int num, uint16_t prohibited) {
    Case c{};
    c.name = name;
    const int dy = static_cast<int>(rows.size()) - 1;
    int dx = 0;
    for (const std::string& r : rows) dx = std::max(dx, static_cast<int>(r.size()) - 1);
    const int left = (BoardCols - dx) / 2, top = (BoardRows - dy) / 2;
    int squares = 0;
    for (int r = 0; r <= dy; ++r)
        for (int col = 0; col < static_cast<int>(rows[r].size()); ++col)
            if (rows[r][col] == '#') {
                c.board[(top + r) * BoardCols + left + col] = Free;
                ++squares;
            }
    c.prohibited = prohibited;
    int allowed = 0;
    for (int i = 0; i < PieceCount; ++i) allowed += ((prohibited >> i) & 1) == 0;
    c.n = std::min({squares / 5, num, allowed});
    return c;
}

// A rectangle of the given width and height.
std::vector<std::string> Rectangle(int width, int height) {
    return std::vector<std::string>(height, std::string(width, '#'));
}

// Entry k (1-based) of the example library as a case.
Case FromExample(int k) {
    const uint8_t* e = ExampleLibraryData + 2 + static_cast<size_t>(k - 1) * ProblemRecordSize;
    const int width = e[0] + 1, height = e[1] + 1;
    const int mask = e[2] | (e[3] << 8);
    uint16_t prohibited = 0;
    for (int i = 0; i < PieceCount; ++i)
        if (((mask >> (12 - i)) & 1) != 0) prohibited = static_cast<uint16_t>(prohibited | (1u << i));
    std::vector<std::string> rows(height, std::string(width, '.'));
    const uint8_t* bits = e + RecordBitmapOffset;
    const int rowBytes = (width + BitmapBytesPerRow - 1) / BitmapBytesPerRow;
    for (int r = 0; r < height; ++r)
        for (int col = 0; col < width; ++col)
            if ((bits[r * rowBytes + col / 8] & (0x80 >> (col % 8))) != 0) rows[r][col] = '#';
    char name[32];
    std::snprintf(name, sizeof name, "example %d", k);
    return FromPicture(name, rows, e[4], prohibited);
}

// Puts a case on the board and into the search's settings; normalisation derives
// the shape's box (what both views draw) and its symmetry as Make finds them.
void Load(const Case& c, bool filter) {
    std::memcpy(Board, c.board, sizeof Board);
    IgnoreSymmetric = filter;
    Normalise();
    for (int i = 0; i < PieceCount; ++i) PieceTable[i].blocked = (c.prohibited >> i) & 1;
    TargetCount = static_cast<uint8_t>(c.n);
    PiecesPerSolution = static_cast<uint8_t>(c.n);
}

// The watchdog that stops a literal run after the budget.
std::atomic<bool> OverBudget;
std::atomic<bool> StopPushed;

// One timed search; stopped is set when the budget ran out.
struct Timing {
    double seconds;
    uint64_t coverings;
    bool stopped;
};

// What a search does with each covering: stores it as Make does, counts it, counts it
// up to a number, or counts it and its class as quadr-solve --distinct does.
enum class Use { List, Count, CountTo, Distinct };
uint64_t CountTarget;  // where a Use::CountTo search stops
uint64_t Classes;      // first coverings of their classes in a Use::Distinct search

// The sink's state for one search.
struct BenchSink {
    Use use;
    uint64_t counted;
};

// Puts a view's position on the board and into the placement array, as a covering
// check that looks at them gets it.
void TakePosition(const SearchView& view) {
    view.paint(view.engine, Board, PlacementArray);
    StackSize = static_cast<uint16_t>(EntryWords * view.placed);
}

// Stores a listed covering; counts one up to CountTarget; counts the first covering
// of each class.
bool OnCovering(void* context, const uint16_t* words, int n, const SearchView& view) {
    BenchSink& sink = *static_cast<BenchSink*>(context);
    ++sink.counted;
    switch (sink.use) {
    case Use::List: {
        ++SolutionCount;
        uint16_t* stored = NewSolutionWords(n);
        std::copy(words, words + n, stored);
        return SolutionCount < MaxSolutions;
    }
    case Use::CountTo:
        TakePosition(view);
        return sink.counted < CountTarget;
    case Use::Distinct:
        TakePosition(view);
        Classes += FirstOfClass(words, n);
        return true;
    case Use::Count:
        break;
    }
    return true;
}

// Stops a run once the watchdog has fired.
SearchPoll OnPoll(void*, const SearchView&) {
    if (!OverBudget.load(std::memory_order_relaxed)) return SearchPoll::Continue;
    StopPushed = true;
    return SearchPoll::StopNow;
}

// Runs one search and times it.
Timing TimeOnce(const Case& c, bool filter, bool literal, int threads, double budget, Use use = Use::List) {
    Load(c, filter);
    FreeSolutions();
    SolutionCount = 0;
    Classes = 0;
    SearchProblem problem;
    std::memcpy(problem.board, Board, sizeof problem.board);
    problem.blocked = c.prohibited;
    problem.pieces = c.n;
    problem.filter = IgnoreSymmetric;
    problem.symmetryCount = SymmetryCount;
    problem.symmetryPair[0] = SymmetryPair[0];
    problem.symmetryPair[1] = SymmetryPair[1];
    problem.threads = threads;
    problem.literal = literal;
    problem.countOnly = use != Use::List;
    problem.handOver = HandOver;
    BenchSink state{use, 0};
    SearchSink sink;
    sink.context = &state;
    sink.covering = use == Use::Count ? nullptr : OnCovering;
    sink.poll = OnPoll;
    OverBudget = false;
    StopPushed = false;
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> hold(m);
        if (!cv.wait_for(hold, std::chrono::duration<double>(budget), [&] { return finished; })) OverBudget = true;
    });
    const auto start = Clock::now();
    if (use == Use::Distinct) PrepareClasses(problem);
    const SearchResult result = SearchCoverings(problem, sink);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    {
        std::lock_guard<std::mutex> hold(m);
        finished = true;
    }
    cv.notify_all();
    watchdog.join();
    if (!literal) LastStats = result.fast;
    const Timing t{seconds, problem.countOnly ? result.count : SolutionCount, StopPushed.load()};
    FreeSolutions();
    return t;
}

// The median of several runs of the fast search.
Timing Median(const Case& c, bool filter, int threads, Use use = Use::List) {
    std::vector<Timing> runs;
    for (int i = 0; i < Repeat; ++i) runs.push_back(TimeOnce(c, filter, false, threads, 1e9, use));
    std::sort(runs.begin(), runs.end(), [](const Timing& a, const Timing& b) { return a.seconds < b.seconds; });
    return runs[runs.size() / 2];
}

// Seconds as a short text.
std::string Seconds(double s) {
    char text[32];
    if (s >= 10) std::snprintf(text, sizeof text, "%.1f s", s);
    else if (s >= 1) std::snprintf(text, sizeof text, "%.2f s", s);
    else if (s >= 0.01) std::snprintf(text, sizeof text, "%.1f ms", s * 1000);
    else std::snprintf(text, sizeof text, "%.2f ms", s * 1000);
    return text;
}

// A ratio as a short text, with > for lower bounds.
std::string Ratio(double literal, double fast, bool lowerBound) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%.0f", lowerBound ? ">" : "", literal / fast);
    return text;
}

int AllThreads() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// Measures one case and prints its table row; the literal time is returned for the
// library totals.
void Measure(const Case& c, bool filter, double& literalSum, double& fastSum, double& parallelSum, bool print) {
    const Timing fast = LiteralOnly ? Timing{1, 0, false} : Median(c, filter, 1);
    const FastSearchStats one = LastStats;
    const Timing parallel = LiteralOnly ? Timing{1, 0, false} : OneThreadOnly ? fast : Median(c, filter, AllThreads());
    const Timing literal = FastOnly ? Timing{0, fast.coverings, true} : TimeOnce(c, filter, true, 1, Budget);
    literalSum += literal.seconds;
    AnyStopped = AnyStopped || literal.stopped;
    fastSum += fast.seconds;
    parallelSum += parallel.seconds;
    if (!literal.stopped && (literal.coverings != fast.coverings || literal.coverings != parallel.coverings)) {
        std::printf("!! %s: coverings differ: literal %llu fast %llu parallel %llu\n", c.name.c_str(),
                    static_cast<unsigned long long>(literal.coverings), static_cast<unsigned long long>(fast.coverings),
                    static_cast<unsigned long long>(parallel.coverings));
        AnyDiffer = true;
    }
    if (!Only.empty() && !LiteralOnly)
        std::printf("   (%s, filter %s: %llu placements on one thread; %d threads, %d subtrees, %llu placements%s%s)\n",
                    c.name.c_str(), filter ? "on" : "off", static_cast<unsigned long long>(one.nodes),
                    LastStats.threads, LastStats.tasks, static_cast<unsigned long long>(LastStats.nodes),
                    LastStats.images ? ", images" : "", LastStats.sorted ? ", by columns" : "");
    if (!print && !FastOnly && literal.seconds <= SlowLiteral) return;
    std::printf("| %-22s | %-3s | %6llu | %1s%9s | %10s | %6s | %10s | %6s |\n", c.name.c_str(), filter ? "on" : "off",
                static_cast<unsigned long long>(fast.coverings), literal.stopped ? ">" : "", Seconds(literal.seconds).c_str(),
                Seconds(fast.seconds).c_str(), Ratio(literal.seconds, fast.seconds, literal.stopped).c_str(),
                Seconds(parallel.seconds).c_str(), Ratio(literal.seconds, parallel.seconds, literal.stopped).c_str());
    std::fflush(stdout);
}

// Sums over the library of the count table's columns.
struct CountSums {
    double listing, countTo, count, distinct;
};

// Measures the batch solver's count on one case and prints its row when asked: the
// listing, the count stopped where the listing stopped, the whole count on all cores
// and on one, the count with classes, the literal search counting.
void MeasureCount(const Case& c, bool filter, CountSums& sums, bool print) {
    const int all = AllThreads();
    const Timing listing = Median(c, filter, all, Use::List);
    CountTarget = listing.coverings;
    const Timing countTo = Median(c, filter, all, Use::CountTo);
    const Timing count = Median(c, filter, all, Use::Count);
    const Timing one = print ? Median(c, filter, 1, Use::Count) : count;
    const Timing distinct = Median(c, filter, all, Use::Distinct);
    const uint64_t classes = Classes;
    const Timing literal = FastOnly || !print ? Timing{0, count.coverings, true} : TimeOnce(c, filter, true, 1, Budget, Use::Count);
    sums.listing += listing.seconds;
    sums.countTo += countTo.seconds;
    sums.count += count.seconds;
    sums.distinct += distinct.seconds;
    if (countTo.coverings != listing.coverings || one.coverings != count.coverings || distinct.coverings != count.coverings ||
        (!literal.stopped && literal.coverings != count.coverings) ||
        (listing.coverings < MaxSolutions && count.coverings != listing.coverings)) {
        std::printf("!! %s: coverings differ: listed %llu, counted %llu, on one core %llu, with classes %llu, literal %llu\n",
                    c.name.c_str(), static_cast<unsigned long long>(listing.coverings),
                    static_cast<unsigned long long>(count.coverings), static_cast<unsigned long long>(one.coverings),
                    static_cast<unsigned long long>(distinct.coverings), static_cast<unsigned long long>(literal.coverings));
        AnyDiffer = true;
    }
    if (!print) return;
    char ratio[32];
    std::snprintf(ratio, sizeof ratio, "%.1f", listing.seconds / countTo.seconds);
    std::printf("| %-22s | %-3s | %6llu | %9s | %9s | %5s | %8llu | %9s | %9s | %7llu | %9s | %1s%9s | %6s |\n",
                c.name.c_str(), filter ? "on" : "off", static_cast<unsigned long long>(listing.coverings),
                Seconds(listing.seconds).c_str(), Seconds(countTo.seconds).c_str(), ratio,
                static_cast<unsigned long long>(count.coverings), Seconds(count.seconds).c_str(), Seconds(one.seconds).c_str(),
                static_cast<unsigned long long>(classes), Seconds(distinct.seconds).c_str(), literal.stopped ? ">" : "",
                FastOnly ? "" : Seconds(literal.seconds).c_str(),
                FastOnly ? "" : Ratio(literal.seconds, count.seconds, literal.stopped).c_str());
    std::fflush(stdout);
}

// The count table: every case, then the library's totals.
void CountTableRows(const std::vector<Case>& cases) {
    std::printf("| %-22s | %-3s | %6s | %9s | %9s | %5s | %8s | %9s | %9s | %7s | %9s | %10s | %6s |\n", "case", "flt",
                "listed", "listing", "count", "gain", "counted", "count all", "count 1", "classes", "distinct",
                "literal", "ratio");
    std::printf("|%s|-----|--------|-----------|-----------|-------|----------|-----------|-----------|---------|-----------|"
                "------------|--------|\n",
                std::string(24, '-').c_str());
    for (const Case& c : cases) {
        if (!CasesToo) break;
        if (!Only.empty() && c.name.find(Only) == std::string::npos) continue;
        for (bool filter : {false, true}) {
            CountSums ignored{};
            MeasureCount(c, filter, ignored, true);
        }
    }
    if (!Library) return;
    InitExamples();
    for (bool filter : {false, true}) {
        CountSums sums{};
        for (int k = 1; k <= ExampleCount; ++k) {
            const Case c = FromExample(k);
            if (c.n == 0) continue;
            if (!Only.empty() && c.name != Only) continue;
            MeasureCount(c, filter, sums, !Only.empty());
        }
        if (!Only.empty()) continue;
        std::printf("| %-22s | %-3s | %6s | %9s | %9s | %5.1f | %8s | %9s | %9s | %7s | %9s | %10s | %6s |\n",
                    "example library, all", filter ? "on" : "off", "", Seconds(sums.listing).c_str(),
                    Seconds(sums.countTo).c_str(), sums.listing / sums.countTo, "", Seconds(sums.count).c_str(), "", "",
                    Seconds(sums.distinct).c_str(), "", "");
    }
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--budget" && i + 1 < argc) Budget = std::atof(argv[++i]);
        else if (a == "--repeat" && i + 1 < argc) Repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--no-library") Library = false;
        else if (a == "--literal-only") LiteralOnly = true;
        else if (a == "--fast-only") FastOnly = true;
        else if (a == "--library-only") CasesToo = false;
        else if (a == "--only" && i + 1 < argc) Only = argv[++i];
        else if (a == "--hand-over" && i + 1 < argc) HandOver = std::chrono::microseconds(std::atol(argv[++i]));
        else if (a == "--count") CountTable = true;
        else if (a == "--one-thread") OneThreadOnly = true;
    }
    std::vector<Case> cases;
    const int rects[][2] = {{6, 10}, {10, 6}, {5, 12}, {12, 5}, {4, 15}, {15, 4}, {3, 20}};
    for (const auto& r : rects)
    {
        char name[32];
        std::snprintf(name, sizeof name, "%d x %d %s", r[0], r[1], r[0] > r[1] ? "wide" : "tall");
        cases.push_back(FromPicture(name, Rectangle(r[0], r[1]), 12, 0));
    }
    cases.push_back(FromPicture("8 x 8, 2 x 2 hole",
                                {"########", "########", "########", "###..###", "###..###", "########", "########",
                                 "########"},
                                12, 0));
    cases.push_back(FromPicture("6 x 10 tall, Num 7", Rectangle(6, 10), 7, 0));
    cases.push_back(FromPicture("10 x 6 wide, Num 7", Rectangle(10, 6), 7, 0));
    cases.push_back(FromPicture("8 x 8 hole, Num 8, no X", {"########", "########", "########", "###..###", "###..###",
                                                            "########", "########", "########"},
                                8, 1u << 8));
    cases.push_back(FromPicture("7 x 9, Num 12", Rectangle(7, 9), 12, 0));
    {
        std::vector<std::string> tall = Rectangle(6, 10), wide = Rectangle(10, 6);
        tall.push_back(".....#");
        wide.push_back(".........#");
        cases.push_back(FromPicture("6 x 10 + 1 tall", tall, 12, 0));
        cases.push_back(FromPicture("10 x 6 + 1 wide", wide, 12, 0));
    }

    std::printf("%d cores; literal runs stopped after %.0f s; fast times are medians of %d runs\n\n", AllThreads(),
                Budget, Repeat);
    if (CountTable) {
        CountTableRows(cases);
        return AnyDiffer ? 1 : 0;
    }
    std::printf("| %-22s | %-3s | %6s | %10s | %10s | %6s | %10s | %6s |\n", "case", "flt", "found", "literal",
                "fast 1 thr", "ratio", "fast all", "ratio");
    std::printf("|%s|-----|--------|------------|------------|--------|------------|--------|\n",
                std::string(24, '-').c_str());
    for (const Case& c : cases) {
        if (!CasesToo) break;
        if (!Only.empty() && c.name.find(Only) == std::string::npos) continue;
        for (bool filter : {false, true}) {
            double a = 0, b = 0, d = 0;
            Measure(c, filter, a, b, d, true);
        }
    }
    if (!Library) return AnyDiffer ? 1 : 0;
    InitExamples();
    for (bool filter : {false, true}) {
        double literalSum = 0, fastSum = 0, parallelSum = 0;
        AnyStopped = false;
        for (int k = 1; k <= ExampleCount; ++k) {
            const Case c = FromExample(k);
            if (c.n == 0) continue;
            // --only picks library entries by their whole name ("example 58").
            if (!Only.empty() && c.name != Only) continue;
            Measure(c, filter, literalSum, fastSum, parallelSum, !Only.empty());
        }
        if (!Only.empty()) continue;
        std::printf("| %-22s | %-3s | %6s | %1s%9s | %10s | %6s | %10s | %6s |\n", "example library, all", filter ? "on" : "off",
                    "", AnyStopped ? ">" : "", Seconds(literalSum).c_str(), Seconds(fastSum).c_str(),
                    Ratio(literalSum, fastSum, AnyStopped).c_str(), Seconds(parallelSum).c_str(),
                    Ratio(literalSum, parallelSum, AnyStopped).c_str());
    }
    return AnyDiffer ? 1 : 0;
}
