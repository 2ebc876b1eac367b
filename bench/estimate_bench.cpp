// The estimates of long searches against the searches themselves: the estimate made
// before a count (--estimate: the count and the time), and the total time the
// progress line's share done implies at a tenth, half and nine tenths of the count.
// Cases: the library's longest entries and the 10 x 6 rectangle with Num 7, each a
// count through the split on one thread and on all cores. A markdown table row each.
//   quadr_estimate_bench [--threads N]...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "model/board.h"
#include "model/examples.h"
#include "model/params.h"
#include "model/pieces.h"
#include "solver/symmetry.h"
#include "solver/engine.h"
#include "solver/working.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    const char* name;
    int example;      // 0: the record
    const char* hex;  // the record's digits
};

// The 10 x 6 rectangle, Num 7, every piece allowed.
constexpr const char* Num7 =
    "09050000070f31307836204e756d20372020202020ffc0ffc0ffc0ffc0ffc0ffc0000000000000000000000000000000000000000000000000"
    "00000000000000000000";

SearchProblem Load(const Case& c, int threads) {
    if (c.example != 0) {
        InitExamples();
        CopyExample(c.example);
    } else {
        for (size_t i = 0; i < WorkingRecord.size(); ++i) WorkingRecord[i] = static_cast<uint8_t>(std::stoi(std::string(c.hex + 2 * i, 2), nullptr, 16));
    }
    RecordToBoard();
    IgnoreSymmetric = true;
    Normalise();
    Uncover();
    RecountAllowed();
    const int pieces = std::min<int>({ShapeBox.squareCount / 5, NumLimit, AllowedCount});
    SearchProblem p = WorkingSearchProblem(pieces);
    p.threads = threads;
    p.countOnly = true;
    return p;
}

struct Progress {
    const SearchSplit* split;
    Clock::time_point start;
    double done = 0;
    std::vector<std::pair<double, double>> shares;  // seconds, share done
};

void OnDone(void* context, const SearchSubtreeDone& d) {
    Progress& p = *static_cast<Progress*>(context);
    p.done += p.split->subtrees[d.index].weight;
    p.shares.emplace_back(std::chrono::duration<double>(Clock::now() - p.start).count(), p.done / p.split->weight);
}

// The total time the share done at a fraction of the run implies, against the run's.
double ErrorAt(const Progress& p, double total, double fraction) {
    const double at = fraction * total;
    double share = 0;
    for (const auto& [seconds, s] : p.shares)
        if (seconds <= at) share = s;
    if (share <= 0) return -1;
    return at / share / total - 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> threads;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--threads") == 0) threads.push_back(std::atoi(argv[++i]));
    if (threads.empty()) threads = {1, 0};
    const Case cases[] = {{"example 26", 26, nullptr}, {"example 30", 30, nullptr}, {"example 14", 14, nullptr},
                          {"10 x 6, Num 7", 0, Num7}};
    std::printf("| case | threads | coverings | count, estimated | time | time, estimated | split and estimate | "
                "total at 10 %% | at 50 %% | at 90 %% |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Case& c : cases)
        for (const int t : threads) {
            const SearchProblem p = Load(c, t);
            const auto s0 = Clock::now();
            const SearchSplit split = SplitSearch(p);
            const SearchEstimate e = EstimateSearch(p, split);
            const double sampling = std::chrono::duration<double>(Clock::now() - s0).count();
            Progress progress{&split, Clock::now(), 0, {}};
            const SearchSubset all{&split, {0, split.subtrees.size()}, nullptr, 0};
            SearchProblem q = p;
            q.subset = &all;
            SearchSink sink;
            sink.context = &progress;
            sink.subtreeDone = OnDone;
            const SearchResult r = SearchCoverings(q, sink);
            const double total = std::chrono::duration<double>(Clock::now() - progress.start).count();
            auto percent = [](double error) { return error <= -1 ? std::string("-") : std::to_string(static_cast<int>(error * 100 + (error < 0 ? -0.5 : 0.5))) + " %"; };
            std::printf("| %s | %d | %llu | %+.0f %% | %.2f s | %s | %.2f s | %s | %s | %s |\n", c.name, t == 0 ? static_cast<int>(std::thread::hardware_concurrency()) : t,
                        static_cast<unsigned long long>(r.count), (e.coverings / static_cast<double>(r.count) - 1) * 100, total,
                        percent(e.seconds / total - 1).c_str(), sampling, percent(ErrorAt(progress, total, 0.1)).c_str(),
                        percent(ErrorAt(progress, total, 0.5)).c_str(), percent(ErrorAt(progress, total, 0.9)).c_str());
            std::fflush(stdout);
        }
    return 0;
}
