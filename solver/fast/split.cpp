// The split of a search into a fixed list of subtrees, the parts of it, the subtrees of
// a search of a subset, and the estimate of a whole search from the split.
#include "solver/fast/split.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <utility>
#include <vector>

#include "solver/splitsearch.h"

namespace fast {

bool TakeSubset(const SearchSubset& subset) {
    Subtrees.clear();
    SubsetIndex.clear();
    if (subset.split == nullptr) return false;
    const SearchSplit& split = *subset.split;
    // The placements by their words, to find a prefix's.
    std::vector<std::pair<uint16_t, uint16_t>> byWord(Prepared.word.size());
    for (size_t id = 0; id < byWord.size(); ++id) byWord[id] = {Prepared.word[id], static_cast<uint16_t>(id)};
    std::sort(byWord.begin(), byWord.end());
    const size_t last = std::min(subset.range.last, split.subtrees.size());
    for (size_t i = subset.range.first; i < last; ++i) {
        if (subset.done != nullptr && i < subset.done->size() && (*subset.done)[i]) continue;
        const SearchSubtree& from = split.subtrees[i];
        if (from.length <= 0 || from.length > Prepared.n) {
            Subtrees.clear();
            return false;
        }
        Subtree& t = Subtrees.emplace_back();
        t.length = from.length;
        for (int k = 0; k < from.length; ++k) {
            const auto at = std::lower_bound(byWord.begin(), byWord.end(), std::pair<uint16_t, uint16_t>{from.prefix[k], 0});
            if (at == byWord.end() || at->first != from.prefix[k]) {
                Subtrees.clear();
                SubsetIndex.clear();
                return false;
            }
            t.prefix[k] = at->second;
        }
        t.counted = t.classes = 0;
        t.done = false;
        t.failed = false;
        SubsetIndex.push_back(i);
    }
    return true;
}

bool SubsetOverImages() {
    SubsetTrees.clear();
    const SearchSubset& subset = *Running.problem->subset;
    if (!TakeSubset(subset) || Subtrees.empty()) return false;
    const SearchSplit& split = *subset.split;
    double left = 0;
    for (const size_t i : SubsetIndex) left += split.subtrees[i].weight;
    if (left * static_cast<double>(Prepared.maps.size()) < SubsetImagesShare * split.weight) return false;
    SubsetTrees.swap(Subtrees);
    return true;
}

bool ReportSubsetRuns() {
    const int n = Prepared.n;
    CountAtDone = ClassesAtDone = 0;
    size_t at = 0;
    uint64_t skip = Running.problem->subset->skip;
    // A covering lies below a prefix when its first placements (in placement order)
    // are the prefix's; the prefixes and the coverings both come in the literal order.
    const bool going = EachInRuns([&](const uint16_t* ids) {
        for (; at < SubsetTrees.size(); ++at) {
            const Subtree& t = SubsetTrees[at];
            if (!std::lexicographical_compare(t.prefix, t.prefix + t.length, ids, ids + std::min(t.length, n))) break;
            ReportSubtreeDone(at);
        }
        if (at == SubsetTrees.size()) return true;
        const Subtree& t = SubsetTrees[at];
        if (!std::equal(t.prefix, t.prefix + t.length, ids)) return true;
        if (at == 0 && skip > 0) {
            --skip;
            return true;
        }
        return DeliverChecked(ids);
    });
    if (!going) return false;
    for (; at < SubsetTrees.size(); ++at) ReportSubtreeDone(at);
    return true;
}

namespace {

// The orders of the split's own walks, kept from one split to the next.
template <int K>
Order<K>& SplitRows() {
    static Order<K> rows;
    return rows;
}
Order<1>& SplitColumns() {
    static Order<1> cols;
    return cols;
}

// Prepares the running problem as a search of a subset sees it (no images) and
// builds its orders; then calls made with them. False for a problem with no placement.
template <typename Made>
void WithOrders(Made made) {
    if (++SearchNumber == 0) ++SearchNumber;
    ImagesBarred = true;
    BuildProblem();
    ImagesBarred = false;
    auto with = [&]<int K>() {
        Order<K>& rows = SplitRows<K>();
        BuildOrder(rows, Prepared.rowIndex, Prepared.boxWidth);
        Order<1>& cols = SplitColumns();
        if (Prepared.sorted || (K == 1 && Prepared.complete)) BuildOrder(cols, Prepared.colIndex, Prepared.boxHeight);
        made(rows, cols);
    };
    switch (Prepared.words) {
    case 1: with.template operator()<1>(); break;
    case 2: with.template operator()<2>(); break;
    default: with.template operator()<MaxWords>(); break;
    }
}

// The order in which the sample subtrees of an estimate are walked: evenly spread
// over the split, each next one halfway between two walked before, so that a walk
// cut short by the budget still samples the whole split.
constexpr size_t MaxTimed = 1024;
std::vector<size_t> TimedOrder(size_t subtrees) {
    const size_t m = std::min(subtrees, MaxTimed);
    std::vector<size_t> order;
    for (size_t r = 0; r < MaxTimed; ++r) {
        size_t j = 0;
        for (size_t bit = 1, back = MaxTimed / 2; bit < MaxTimed; bit <<= 1, back >>= 1)
            if ((r & bit) != 0) j |= back;
        if (j < m) order.push_back((2 * j + 1) * subtrees / (2 * m));
    }
    return order;
}

// The sample walks end after SampleNodes placements in all (or at the time budget, on a
// machine too slow for that), so that which subtrees are walked through, and the
// count from them, is the same on every machine.
Clock::time_point EstimateDeadline;
constexpr uint64_t SampleNodes = uint64_t{1} << 25;
uint64_t EstimateNodesLeft;
constexpr size_t MinTimedForCount = 16;  // subtrees walked through that count the coverings
constexpr uint64_t TimedPollEvery = 1 << 12;  // placements between looks at the clock

template <int K>
SearchEstimate EstimateWith(const Order<K>& rows, const Order<1>& cols, const SearchSplit& split,
                            std::chrono::milliseconds budget) {
    SearchEstimate e;
    e.coverings = split.coverings;
    e.placements = split.weight;
    e.subtrees = split.subtrees.size();
    SearchSubset all{&split, {0, split.subtrees.size()}, nullptr, 0};
    if (!TakeSubset(all) || Subtrees.empty()) {
        Subtrees.clear();
        return e;
    }
    // The samples are walked as the weights were made.
    if (Prepared.complete && Prepared.words == 1) Prepared.sorted = split.byColumns;
    const auto start = Clock::now();
    EstimateDeadline = start + budget;
    double timedSeconds = 0, timedWeight = 0, timedCoverings = 0, cutSeconds = 0;
    uint64_t cutPlacements = 0, walked = 0;
    for (const size_t i : TimedOrder(Subtrees.size())) {
        if (Clock::now() >= EstimateDeadline || walked >= SampleNodes) break;
        uint64_t found = 0;
        Walker w{};
        GiveDeadEnds(w, rows, cols);
        w.nextPoll = TimedPollEvery;
        w.pollEvery = TimedPollEvery;
        EstimateNodesLeft = walked < SampleNodes ? SampleNodes - walked : 0;
        w.poll = +[](Walker& walker, int) { return walker.nodes < EstimateNodesLeft && Clock::now() < EstimateDeadline; };
        w.emit = +[](Walker& walker) {
            if (Accepted(walker.stack)) ++*static_cast<uint64_t*>(walker.sink);
            return true;
        };
        w.sink = &found;
        const auto from = Clock::now();
        const bool whole = WalkCollected(rows, cols, Subtrees[i], w);
        const double seconds = std::chrono::duration<double>(Clock::now() - from).count();
        walked += w.nodes;
        if (whole) {
            timedSeconds += seconds;
            timedWeight += split.subtrees[SubsetIndex[i]].weight;
            timedCoverings += static_cast<double>(found);
            ++e.timed;
        } else {
            cutSeconds += seconds;
            cutPlacements += w.nodes;
        }
    }
    e.sampled = std::chrono::duration<double>(Clock::now() - start).count();
    // The time per unit of weight of the subtrees walked through, or where none was,
    // per placement of the one cut short.
    const double perWeight = timedWeight > 0 ? timedSeconds / timedWeight
                             : cutPlacements > 0 ? cutSeconds / static_cast<double>(cutPlacements) : 0;
    e.secondsOneThread = perWeight * split.weight;
    // With enough subtrees walked through, their coverings per unit of weight, scaled
    // to the whole, are nearer than the probes' count: a probe of a complete cover
    // rarely reaches a covering, and the few that do carry the whole estimate.
    if (e.timed >= MinTimedForCount) e.coverings = timedCoverings / timedWeight * split.weight;
    const int wanted = Running.problem->threads;
    const int threads = wanted > 0 ? wanted : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    e.seconds = e.secondsOneThread / std::min<double>(threads, static_cast<double>(split.subtrees.size()));
    Subtrees.clear();
    return e;
}

}  // namespace
}  // namespace fast

using namespace fast;

void SplitRunning(SearchSplit& split) {
    split = SearchSplit{};
    const int wanted = Running.problem->threads;
    const int threads = wanted > 0 ? wanted : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    WithOrders([&split, threads](const auto& rows, const Order<1>& cols) { MakeSplit(rows, cols, split, threads); });
}

SearchEstimate EstimateRunning(const SearchSplit& split, std::chrono::milliseconds budget) {
    SearchEstimate e;
    WithOrders([&](const auto& rows, const Order<1>& cols) { e = EstimateWith(rows, cols, split, budget); });
    return e;
}

SearchRange PartOfSplit(const SearchSplit& split, int k, int n) {
    const size_t count = split.subtrees.size();
    if (n <= 0 || k < 1 || k > n) return {count, count};
    // The boundaries: part j begins at the first subtree with the weight before it at
    // least j / n of the whole, and where there are subtrees enough, holds one at least.
    std::vector<size_t> at(static_cast<size_t>(n) + 1, 0);
    double before = 0;
    size_t i = 0;
    for (int j = 1; j < n; ++j) {
        const double from = split.weight * j / n;
        while (i < count && before < from) before += split.subtrees[i++].weight;
        size_t b = i;
        if (count >= static_cast<size_t>(n)) b = std::min(std::max(b, at[j - 1] + 1), count - static_cast<size_t>(n - j));
        at[j] = std::max(b, at[j - 1]);
    }
    at[n] = count;
    return {at[k - 1], at[k]};
}

double WeightDone(const SearchSplit& split, SearchRange range, const std::vector<bool>& done) {
    double all = 0, finished = 0;
    const size_t last = std::min(range.last, split.subtrees.size());
    for (size_t i = range.first; i < last; ++i) {
        all += split.subtrees[i].weight;
        if (i < done.size() && done[i]) finished += split.subtrees[i].weight;
    }
    return all > 0 ? finished / all : 1;
}
