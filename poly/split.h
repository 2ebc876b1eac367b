// The fixed split of a walk and the searches over sets of its subtrees: the walk's
// nodes at the shallowest depth that gives enough of them (the same on any thread
// count), each with its estimated size; a search over a set of them that hands the
// coverings of a listing out in the walk's order (buffered per subtree on several
// threads) and reports each subtree searched to its end; the estimate of the count by
// random paths (Knuth's) and of the time by a short run of a sample.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "poly/walk.h"

namespace poly {

// Subtrees wanted in the split: enough for many parts of many cores each.
constexpr size_t SplitSubtrees = 4096;
// A depth that gives more than this is not taken when the one above gives at least
// MinSplitSubtrees.
constexpr size_t MaxSplitSubtrees = 65536;
constexpr size_t MinSplitSubtrees = 64;
constexpr int MaxFixedSplitDepth = 16;
// Random paths for the sizes of the subtrees: this many in all, shared out, at least
// and at most so many a subtree.
constexpr uint64_t WeightProbeBudget = 16384;
constexpr int MinWeightProbes = 2, MaxWeightProbes = 64;
// The subtrees sampled for the pace of the estimate.
// Beams for the estimate of the count, and the nodes a beam keeps at each depth.
constexpr uint64_t CountProbes = 8192;
constexpr size_t BeamWidth = 24;
// The count's range: the mean give or take this many standard errors, and at least
// from this fraction of the mean to its inverse.
constexpr double RangeErrors = 3;
constexpr double RangeLeast = 2.0 / 3;
constexpr size_t SampledSubtrees = 1024;
// The probes stop after this share of the time asked (only where the walk is slow).
constexpr double CountShare = 1.5;
// A subtree cut short by the pace's deadline counts as this much done.
constexpr double HalfDone = 0.5;
// The pace is measured for at least this long.
constexpr double MinPaceSeconds = 0.25;
constexpr uint64_t SplitSeed = 0x5DEECE66D2F1A3B7ULL;

// The splitmix64 generator: one state word, every step a well-mixed 64-bit value.
inline uint64_t SplitMix64(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}
// A value from 0 up to (not including) 1.
inline double UnitValue(uint64_t& state) { return static_cast<double>(SplitMix64(state) >> 11) * 0x1.0p-53; }

template <int M>
struct SplitState {
    Problem problem;
    Layout layout;
    Tables<M> tables;       // the search's
    Tables<M> probeTables;  // without the slots, for the random paths
    std::vector<Subtree> subtrees;
    bool classes = false;
    size_t stackBytes = 0;
};

// Runs f on n threads with stacks of the size given (the walk recurses once a step),
// or here when none can start; waits for them all.
template <typename F>
void OnThreads(int n, size_t stackBytes, F& f) {
    std::vector<pthread_t> pool;
    auto enter = [](void* p) -> void* {
        (*static_cast<F*>(p))();
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stackBytes);
    for (int i = 0; i < n; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, &attributes, enter, &f) == 0) pool.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
    if (pool.empty()) f();
    for (pthread_t t : pool) pthread_join(t, nullptr);
}

// The split: the roots, then the walk's nodes one depth lower at a time until there
// are enough of them (or the walk ends above).
template <int M>
std::vector<Subtree> FixedSubtrees(const Tables<M>& t) {
    Shared shared;
    Walker<M> walker(t, shared);
    std::vector<Subtree> out;
    for (size_t r = 0; r < t.roots.size(); ++r) out.push_back({static_cast<int>(r), t.roots[r].steps});
    for (int depth = 1; depth <= MaxFixedSplitDepth && out.size() < SplitSubtrees; ++depth) {
        std::vector<Subtree> deeper;
        for (size_t r = 0; r < t.roots.size(); ++r) walker.Collect(static_cast<int>(r), depth, &deeper);
        if (deeper.size() > MaxSplitSubtrees && out.size() >= MinSplitSubtrees) break;
        const bool same = deeper.size() == out.size();
        out = std::move(deeper);
        if (same && depth > 2) break;  // the walk ends above this depth
    }
    return out;
}

// The estimated size of each subtree: random paths from a fixed seed below it, the
// same on any thread count.
template <int M>
std::vector<double> SubtreeWeights(const SplitState<M>& s, int threads) {
    const size_t n = s.subtrees.size();
    std::vector<double> weights(n, 1.0);
    if (n == 0) return weights;
    const int probes = static_cast<int>(std::clamp<uint64_t>(WeightProbeBudget / n, MinWeightProbes, MaxWeightProbes));
    std::atomic<size_t> next{0};
    auto work = [&]() {
        Tables<M> probe = s.probeTables;
        probe.roots.assign(1, Root{});
        Shared shared;
        Walker<M> walker(probe, shared);
        for (;;) {
            const size_t i = next.fetch_add(1);
            if (i >= n) break;
            probe.roots[0].steps = s.subtrees[i].steps;
            weights[i] = walker.Estimate(probes);
        }
    };
    const int count = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(1, threads)), n));
    OnThreads(count, s.stackBytes, work);
    return weights;
}

// The search over the subtrees given, in order.
template <int M>
SearchResult RunSubtrees(const SplitState<M>& s, const std::vector<uint64_t>& order, int threads, const SplitSink& sink) {
    using Clock = std::chrono::steady_clock;
    SearchResult result;
    result.symmetries = static_cast<int>(s.layout.symmetries.size());
    if (order.empty()) return result;
    threads = static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(1, threads)), order.size()));
    const bool listing = sink.covering != nullptr;
    // One thread hands a listing's coverings out as they come; several keep each
    // subtree's until the subtrees before it are handed out.
    const bool direct = !listing || threads == 1;

    struct Worker {
        Shared shared;
        Sink sink;
        uint64_t subtree = 0;
        std::vector<std::vector<PlacedPiece>> kept;
        void* run = nullptr;
    };
    struct Finished {
        SubtreeCounts counts;
        std::vector<std::vector<PlacedPiece>> kept;
    };
    struct RunState {
        const SplitSink* sink;
        std::vector<std::unique_ptr<Worker>> workers;
        std::atomic<bool> stopped{false};
        std::atomic<bool> sinkStopped{false};
        std::mutex sinkLock;  // one call of the sink at a time
        std::map<size_t, Finished> ready;
        size_t handedOut = 0;
        bool direct = true;
        void StopAll() {
            stopped = true;
            for (auto& w : workers) w->shared.stop = true;
        }
    } run;
    run.sink = &sink;
    run.direct = direct;
    for (int i = 0; i < threads; ++i) {
        run.workers.push_back(std::make_unique<Worker>());
        Worker& w = *run.workers.back();
        w.run = &run;
        w.shared.wantClasses = s.classes;
        w.shared.threads = threads;
        w.shared.sink = &w.sink;
        w.sink.context = &w;
        if (listing)
            w.sink.covering = [](void* context, const std::vector<PlacedPiece>& pieces) {
                Worker& worker = *static_cast<Worker*>(context);
                RunState& r = *static_cast<RunState*>(worker.run);
                if (!r.direct) {
                    worker.kept.push_back(pieces);
                    return true;
                }
                std::lock_guard<std::mutex> hold(r.sinkLock);
                if (r.stopped) return false;
                if (r.sink->covering(r.sink->context, worker.subtree, pieces)) return true;
                r.sinkStopped = true;
                r.StopAll();
                return false;
            };
    }
    // Hands out the subtrees finished in order, from the one next in order on.
    auto handOut = [&run, &order](size_t at, Finished&& finished) {
        std::lock_guard<std::mutex> hold(run.sinkLock);
        run.ready.emplace(at, std::move(finished));
        while (!run.stopped) {
            const auto it = run.ready.find(run.handedOut);
            if (it == run.ready.end()) break;
            for (const std::vector<PlacedPiece>& pieces : it->second.kept)
                if (!run.sink->covering(run.sink->context, order[run.handedOut], pieces)) {
                    run.sinkStopped = true;
                    run.StopAll();
                    return;
                }
            if (run.sink->done != nullptr) run.sink->done(run.sink->context, it->second.counts);
            run.ready.erase(it);
            ++run.handedOut;
        }
    };
    std::atomic<size_t> next{0};
    std::mutex doneLock;
    std::condition_variable doneSignal;
    int running = threads;
    std::atomic<int> index{0};
    auto work = [&]() {
        Worker& w = *run.workers[static_cast<size_t>(index.fetch_add(1) % threads)];
        Walker<M> walker(s.tables, w.shared);
        while (!run.stopped.load(std::memory_order_relaxed)) {
            const size_t at = next.fetch_add(1);
            if (at >= order.size()) break;
            w.subtree = order[at];
            const uint64_t coverings = w.shared.coverings.load(), classes = w.shared.classes.load();
            const Clock::time_point began = Clock::now();
            walker.Run(s.subtrees[static_cast<size_t>(w.subtree)]);
            if (w.shared.stop.load()) break;  // cut short: not done
            const double took = std::chrono::duration<double>(Clock::now() - began).count();
            Finished finished{{w.subtree, w.shared.coverings.load() - coverings, w.shared.classes.load() - classes, took}, {}};
            if (!direct) {
                finished.kept = std::move(w.kept);
                w.kept.clear();
                handOut(at, std::move(finished));
            } else if (sink.done != nullptr) {
                std::lock_guard<std::mutex> hold(run.sinkLock);
                if (!run.stopped) sink.done(sink.context, finished.counts);
            }
        }
        std::lock_guard<std::mutex> hold(doneLock);
        if (--running == 0) doneSignal.notify_all();
    };
    const Clock::time_point start = Clock::now();
    auto watch = [&]() {
        std::unique_lock<std::mutex> hold(doneLock);
        const auto interval = std::chrono::duration<double>(sink.progressSeconds);
        while (running > 0) {
            doneSignal.wait_for(hold, interval);
            if (running == 0 || sink.progress == nullptr) continue;
            Progress now{0, 0, std::chrono::duration<double>(Clock::now() - start).count()};
            for (auto& w : run.workers) {
                now.coverings += w->shared.coverings.load();
                now.classes += w->shared.classes.load();
            }
            hold.unlock();
            const bool more = sink.progress(sink.context, now);
            hold.lock();
            if (!more) {
                run.sinkStopped = true;
                run.StopAll();
            }
        }
    };
    std::thread watcher(watch);
    OnThreads(threads, s.stackBytes, work);
    {
        std::lock_guard<std::mutex> hold(doneLock);
        running = 0;
        doneSignal.notify_all();
    }
    watcher.join();
    for (auto& w : run.workers) {
        result.coverings += w->shared.coverings.load();
        result.classes += w->shared.classes.load();
    }
    result.stop = run.sinkStopped ? StopReason::Sink : StopReason::Finished;
    return result;
}

// The subtrees of the set, in the order given, those past the split left out.
inline std::vector<uint64_t> SubtreeOrder(const std::vector<SubtreeRange>& set, uint64_t subtrees) {
    std::vector<uint64_t> order;
    for (const SubtreeRange& r : set)
        for (uint64_t i = r.begin; i < r.end && i < subtrees; ++i) order.push_back(i);
    return order;
}

// Whether the steps use every kind at least as often as it must be used.
template <int M>
bool EnoughCopies(const SplitState<M>& s, const std::vector<Choice>& steps) {
    std::vector<int> used(s.problem.kinds.size(), 0);
    for (const Choice& c : steps)
        if (c.orientation >= 0) ++used[static_cast<size_t>(s.layout.orientations[static_cast<size_t>(c.orientation)].kind)];
    for (size_t k = 0; k < used.size(); ++k)
        if (used[k] < s.problem.kinds[k].minCopies) return false;
    return true;
}

// One probe of the count below a subtree: Knuth's random path widened into a beam
// (Chen's heuristic sampling): the nodes of each depth are kept while they are at most
// BeamWidth, else BeamWidth of them picked at random stand for all, each weighted by
// how many it stands for. Where coverings are rare among the paths, a beam reaches
// far more of them than one path does, and a small subtree is counted exactly.
template <int M>
double BeamProbe(const SplitState<M>& s, Walker<M>& walker, Tables<M>& probe, const Subtree& subtree, uint64_t seed) {
    struct Node {
        std::vector<Choice> steps;
        double paths;
    };
    std::vector<Node> level{{subtree.steps, 1.0}}, next;
    std::vector<Subtree> children;
    double found = 0;
    // The probe's root is the subtree's own (its weight and symmetries), its steps set
    // for each node.
    probe.roots[0] = s.tables.roots[static_cast<size_t>(subtree.root)];
    while (!level.empty()) {
        next.clear();
        for (const Node& node : level) {
            probe.roots[0].steps = node.steps;
            children.clear();
            walker.Collect(0, 1, &children);
            if (children.size() == 1 && children[0].steps.size() == node.steps.size()) {
                if (EnoughCopies(s, node.steps))
                    found += node.paths * static_cast<double>(walker.CoveringWeight({0, node.steps}));
                continue;
            }
            for (Subtree& c : children) next.push_back({std::move(c.steps), node.paths});
        }
        if (next.size() > BeamWidth) {
            // A uniform pick of BeamWidth without replacement: the first of a partial shuffle.
            for (size_t i = 0; i < BeamWidth; ++i)
                std::swap(next[i], next[i + static_cast<size_t>(SplitMix64(seed) % (next.size() - i))]);
            const double scale = static_cast<double>(next.size()) / static_cast<double>(BeamWidth);
            next.resize(BeamWidth);
            for (Node& n : next) n.paths *= scale;
        }
        std::swap(level, next);
    }
    return found;
}

// The estimate: beams through the walk itself from subtrees spread evenly over the
// range (systematic sampling: the k-th probe in the k-th of equal steps of the
// subtrees, from one random offset; every subtree probed when there are fewer than
// the probes), each probe's count times the subtrees; the range from the probes'
// spread. The subtrees' sizes are not used: from a few paths each they are too rough
// to pick by where coverings are rare. The probes run on the
// threads, each from its own seed, and are added up in order: the same count on any
// thread count. Then the range's subtrees run in a shuffled order for the pace.
template <int M>
SearchEstimate EstimateRange(const SplitState<M>& s, const std::vector<double>& weights, SubtreeRange range, int threads,
                             double seconds) {
    using Clock = std::chrono::steady_clock;
    SearchEstimate e;
    const Clock::time_point start = Clock::now();
    range.end = std::min<uint64_t>(range.end, s.subtrees.size());
    if (range.begin >= range.end) return e;
    double total = 0;
    for (uint64_t i = range.begin; i < range.end; ++i) total += weights[static_cast<size_t>(i)];
    e.nodes = total;
    const uint64_t subtrees = range.end - range.begin;
    uint64_t seed = SplitSeed;
    const double offset = UnitValue(seed);
    std::vector<double> counts(CountProbes, 0);
    std::vector<char> made(CountProbes, 0);
    // The probes are a fixed number, so that the count is the same on every run; only a
    // walk far too slow for them is cut short.
    const double countSeconds = seconds * CountShare;
    std::atomic<uint64_t> nextProbe{0};
    std::atomic<bool> late{false};
    auto work = [&]() {
        Tables<M> probe = s.tables;
        probe.roots.assign(1, Root{});
        Shared shared;
        Walker<M> walker(probe, shared);
        for (;;) {
            const uint64_t p = nextProbe.fetch_add(1);
            if (p >= CountProbes || late.load()) break;
            if (std::chrono::duration<double>(Clock::now() - start).count() > countSeconds) {
                late = true;
                break;
            }
            const uint64_t pick = std::min<uint64_t>(
                static_cast<uint64_t>((static_cast<double>(p) + offset) / static_cast<double>(CountProbes) * static_cast<double>(subtrees)),
                subtrees - 1);
            const double chance = 1.0 / static_cast<double>(subtrees);
            uint64_t probeSeed = SplitSeed ^ (0xA24BAED4963EE407ULL * (p + 1));
            counts[p] = BeamProbe(s, walker, probe, s.subtrees[static_cast<size_t>(range.begin + pick)], probeSeed) / chance;
            made[p] = 1;
        }
    };
    const int probeThreads = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(std::max(1, threads)), CountProbes));
    OnThreads(probeThreads, s.stackBytes, work);
    double sum = 0, squares = 0;
    for (uint64_t p = 0; p < CountProbes; ++p) {
        if (made[p] == 0) continue;
        sum += counts[p];
        squares += counts[p] * counts[p];
        ++e.probes;
    }
    e.coverings = e.probes > 0 ? sum / static_cast<double>(e.probes) : 0;
    // The range: the mean give or take RangeErrors standard errors of it. The probes'
    // counts are skewed (rare large ones make the spread look smaller than it is), so
    // a range that is not exact spans at least from RangeLeast times the mean to the
    // mean over RangeLeast.
    e.coveringsLow = 0;
    e.coveringsHigh = e.coverings;
    if (e.probes > 1) {
        const double n = static_cast<double>(e.probes);
        const double variance = std::max(0.0, (squares - sum * sum / n) / (n - 1));
        const double error = RangeErrors * std::sqrt(variance / n);
        e.coveringsLow = e.coverings;
        e.coveringsHigh = e.coverings;
        if (error > 0) {
            e.coveringsLow = std::min(std::max(0.0, e.coverings - error), e.coverings * RangeLeast);
            e.coveringsHigh = std::max(e.coverings + error, e.coverings / RangeLeast);
        }
    }
    e.classes = s.classes ? e.coverings / static_cast<double>(std::max<size_t>(1, s.layout.symmetries.size())) : 0;
    // The pace: a shuffled sample of the range searched for what is left of the time.
    std::vector<uint64_t> sample;
    for (uint64_t i = range.begin; i < range.end; ++i) sample.push_back(i);
    for (size_t i = sample.size(); i > 1; --i) std::swap(sample[i - 1], sample[static_cast<size_t>(SplitMix64(seed) % i)]);
    if (sample.size() > SampledSubtrees) sample.resize(SampledSubtrees);
    // The pace: subtrees searched per second of this run. The sample is uniform, so it
    // is scaled by their number (their sizes from a few paths each are too rough); the
    // subtrees still being searched at the deadline count as half done each.
    struct Pace {
        uint64_t done = 0;
        Clock::time_point deadline;
    } pace{0, std::max(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)),
                       Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(MinPaceSeconds)))};
    SplitSink sink;
    sink.context = &pace;
    sink.progressSeconds = 0.05;
    sink.done = [](void* context, const SubtreeCounts&) { ++static_cast<Pace*>(context)->done; };
    sink.progress = [](void* context, const Progress&) { return Clock::now() < static_cast<Pace*>(context)->deadline; };
    const Clock::time_point runStart = Clock::now();
    const SearchResult ran = RunSubtrees(s, sample, threads, sink);
    const double ranSeconds = std::chrono::duration<double>(Clock::now() - runStart).count();
    double searched = static_cast<double>(pace.done);
    if (ran.stop != StopReason::Finished) {
        const uint64_t running = std::min<uint64_t>(static_cast<uint64_t>(std::max(1, threads)), sample.size() - pace.done);
        searched += HalfDone * static_cast<double>(running);
    }
    if (searched > 0) e.seconds = ranSeconds * static_cast<double>(subtrees) / searched;
    e.sampledSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return e;
}

}  // namespace poly
