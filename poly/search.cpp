// The search: lays the problem out, picks a piece whose placements the board's
// symmetries can share out (so that only one placement of each set of images is
// walked), splits the walk into subtrees handed to the threads as they come free,
// and reports to the sink.
#include "poly/search.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <pthread.h>
#include <type_traits>

#include "poly/split.h"
#include "poly/walk.h"

namespace poly {

namespace {

using Clock = std::chrono::steady_clock;

// Subtrees wanted per thread, so that threads that come free early find work.
constexpr size_t SubtreesPerThread = 48;
constexpr int MaxSplitDepth = 8;
// The walk's stack: at least this, and this much for each square of the board's layout.
constexpr size_t MinStackBytes = size_t{8} << 20;
constexpr size_t StackBytesPerSquare = 4096;
// Random paths that estimate the size of a walk, when the search chooses between lines
// along the columns and along the rows.
constexpr int EstimateProbes = 400;
// The estimate that picks the direction stops early once the walk it estimates is
// smaller than this many nodes for each step its paths took.
constexpr double EstimateShare = 50;
// An estimated walk smaller than this runs on one thread: starting the others costs more.
constexpr double SmallWalkNodes = 30000;
// The largest layout whose small walk runs on the calling thread's stack.
constexpr int HereMaxBits = 128;
// An estimated walk larger than this gets the larger tables of candidates.
constexpr double LongWalkNodes = 2e5;
// The window sizes, in words, the walk is built for.
constexpr int WindowSizes[] = {1, 2, 3, 4, 6, 8, 16, 32, 64};

// The symmetries of the layout other than the identity.
std::vector<int> AllSymmetries(const Layout& l) {
    std::vector<int> out;
    for (size_t g = 1; g < l.symmetries.size(); ++g) out.push_back(static_cast<int>(g));
    return out;
}

// The placement's key under a symmetry.
uint64_t ImageKey(const Layout& l, int g, int bit, int orientation) {
    const Symmetry& s = l.symmetries[static_cast<size_t>(g)];
    const size_t o = static_cast<size_t>(orientation);
    return static_cast<uint64_t>(s.square[static_cast<size_t>(bit)] + s.shift[o]) * l.orientations.size() +
           static_cast<uint64_t>(s.orientation[o]);
}

// The roots of the walk. When the board has symmetries and a kind used exactly once
// that every symmetry maps to itself, each set of images of that kind's placements
// is walked once, from one of them, and stands for as many coverings as it has
// images; its classes are compared under the symmetries that keep it in place.
// Otherwise one root with nothing placed.
std::vector<Root> MakeRoots(const Layout& l, const Problem& p, bool share) {
    Root whole;
    whole.symmetries = AllSymmetries(l);
    if (!share || l.symmetries.size() < 2) return {whole};
    int pivot = -1;
    size_t fewest = 0;
    for (size_t k = 0; k < p.kinds.size(); ++k) {
        if (p.kinds[k].minCopies != 1 || p.kinds[k].maxCopies != 1) continue;
        bool fixed = true;
        for (const Symmetry& s : l.symmetries) fixed = fixed && s.kind[k] == static_cast<int>(k);
        if (!fixed) continue;
        size_t placements = 0;
        for (const KindRun& r : l.runs)
            if (r.kind == static_cast<int>(k)) placements += static_cast<size_t>(r.end - r.begin);
        if (pivot < 0 || placements < fewest) {
            pivot = static_cast<int>(k);
            fewest = placements;
        }
    }
    if (pivot < 0) return {whole};
    std::vector<Root> roots;
    std::map<uint64_t, bool> seen;
    const uint64_t orients = l.orientations.size();
    for (int bit = 0; bit < l.bits; ++bit)
        for (int r = l.runStart[static_cast<size_t>(bit)]; r < l.runStart[static_cast<size_t>(bit) + 1]; ++r) {
            const KindRun& run = l.runs[static_cast<size_t>(r)];
            if (run.kind != pivot) continue;
            for (int e = run.begin; e < run.end; ++e) {
                const int o = l.entries[static_cast<size_t>(e)];
                const uint64_t key = static_cast<uint64_t>(bit) * orients + static_cast<uint64_t>(o);
                if (seen.count(key) != 0) continue;
                Root root;
                root.steps = {{bit, o}};
                std::map<uint64_t, bool> images;
                for (size_t g = 0; g < l.symmetries.size(); ++g) {
                    const uint64_t image = ImageKey(l, static_cast<int>(g), bit, o);
                    images[image] = true;
                    seen[image] = true;
                    if (g != 0 && image == key) root.symmetries.push_back(static_cast<int>(g));
                }
                root.weight = images.size();
                roots.push_back(std::move(root));
            }
        }
    return roots;
}

// The subtrees the threads share: the roots alone on one thread, else the walk's
// nodes at the shallowest depth that gives enough of them.
template <int M>
std::vector<Subtree> MakeSubtrees(const Tables<M>& t, Shared& shared, int threads) {
    std::vector<Subtree> out;
    for (size_t r = 0; r < t.roots.size(); ++r) out.push_back({static_cast<int>(r), t.roots[r].steps});
    if (threads <= 1) return out;
    const size_t wanted = SubtreesPerThread * static_cast<size_t>(threads);
    Walker<M> walker(t, shared);
    for (int depth = 1; depth <= MaxSplitDepth && out.size() < wanted; ++depth) {
        std::vector<Subtree> deeper;
        for (size_t r = 0; r < t.roots.size(); ++r) walker.Collect(static_cast<int>(r), depth, &deeper);
        const bool same = deeper.size() == out.size();
        out = std::move(deeper);
        if (same && depth > 2) break;  // the walk ends above this depth
    }
    return out;
}

// The window size in words for a layout, or 0 when none is large enough.
int WindowWords(const Layout& layout) {
    const int need = layout.maxOffset + 1 + layout.stride;
    for (int m : WindowSizes)
        if (64 * m >= need) return m;
    return 0;
}

template <int M>
void Prepare(Tables<M>& tables, const Problem& problem, const Layout& layout, bool share, bool withSlots,
             bool longWalk) {
    tables.Build(layout, problem, withSlots, longWalk);
    tables.roots = MakeRoots(layout, problem, share);
    tables.mirrors = share;
}

template <int M>
double EstimateWalk(const Tables<M>& tables, double cap = -1) {
    Shared shared;
    Walker<M> walker(tables, shared);
    return walker.Estimate(EstimateProbes, EstimateShare, cap);
}

template <int M>
SearchResult Run(const Tables<M>& tables, const Layout& layout, const SearchOptions& options, const Sink& sink,
                 double estimate) {
    SearchResult result;
    result.symmetries = static_cast<int>(layout.symmetries.size());

    Shared shared;
    shared.sink = &sink;
    shared.wantClasses = options.classes;
    // A walk too small to share out runs on one thread.
    const int threads = estimate >= 0 && estimate < SmallWalkNodes ? 1 : std::max(1, options.threads);
    const std::vector<Subtree> subtrees = MakeSubtrees(tables, shared, threads);
    shared.threads = threads;

    std::atomic<size_t> next{0};
    std::mutex doneLock;
    std::condition_variable doneSignal;
    int running = threads;
    auto work = [&]() {
        Walker<M> walker(tables, shared);
        while (!shared.stop.load(std::memory_order_relaxed)) {
            const size_t i = next.fetch_add(1);
            if (i >= subtrees.size()) break;
            walker.Run(subtrees[i]);
        }
        std::lock_guard<std::mutex> hold(doneLock);
        if (--running == 0) doneSignal.notify_all();
    };
    const Clock::time_point start = Clock::now();
    // The walk recurses once for each piece placed or square left empty: its threads
    // get stacks as deep as the board needs.
    const size_t stack = std::max(MinStackBytes, static_cast<size_t>(layout.bits) * StackBytesPerSquare);
    std::vector<pthread_t> pool;
    // A small walk on one thread runs here: a thread of its own would cost more than
    // the walk, and its at most HereMaxBits steps of under a kilobyte fit a usual stack.
    const bool here = threads == 1 && estimate >= 0 && estimate < SmallWalkNodes && layout.bits <= HereMaxBits;
    auto enter = [](void* f) -> void* {
        (*static_cast<decltype(work)*>(f))();
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, stack);
    for (int i = 0; i < threads && !here; ++i) {
        pthread_t thread;
        if (pthread_create(&thread, &attributes, enter, &work) == 0) {
            pool.push_back(thread);
        } else {
            std::lock_guard<std::mutex> hold(doneLock);
            --running;  // a thread fewer: the others share its subtrees
        }
    }
    pthread_attr_destroy(&attributes);
    if (pool.empty()) {
        running = 1;  // no thread could start: the walk runs here
        work();
    }
    {
        std::unique_lock<std::mutex> hold(doneLock);
        const auto interval = std::chrono::duration<double>(sink.progressSeconds);
        while (running > 0) {
            doneSignal.wait_for(hold, interval);
            if (running == 0 || sink.progress == nullptr) continue;
            const Progress now{shared.coverings.load(), shared.classes.load(),
                               std::chrono::duration<double>(Clock::now() - start).count()};
            hold.unlock();
            const bool more = sink.progress(sink.context, now);
            hold.lock();
            if (!more) {
                shared.sinkStopped = true;
                shared.stop = true;
            }
        }
    }
    for (pthread_t t : pool) pthread_join(t, nullptr);
    result.coverings = shared.coverings.load();
    result.classes = shared.classes.load();
    result.stop = shared.sinkStopped ? StopReason::Sink : StopReason::Finished;
    return result;
}

template <int M>
double EstimateLayout(const Problem& problem, const Layout& layout, bool share, double cap = -1) {
    Tables<M> sample;
    Prepare(sample, problem, layout, share, false, false);
    return EstimateWalk(sample, cap);
}

template <int M>
SearchResult RunLayout(const Problem& problem, const Layout& layout, const SearchOptions& options, const Sink& sink,
                       bool share, double estimate) {
    Tables<M> tables;
    Prepare(tables, problem, layout, share, true, estimate >= LongWalkNodes);
    return Run<M>(tables, layout, options, sink, estimate);
}

// Calls f with the window size in words as a compile-time constant.
template <typename F>
auto WithWords(int words, F f) {
    switch (words) {
        case 1: return f(std::integral_constant<int, 1>{});
        case 2: return f(std::integral_constant<int, 2>{});
        case 3: return f(std::integral_constant<int, 3>{});
        case 4: return f(std::integral_constant<int, 4>{});
        case 6: return f(std::integral_constant<int, 6>{});
        case 8: return f(std::integral_constant<int, 8>{});
        case 16: return f(std::integral_constant<int, 16>{});
        case 32: return f(std::integral_constant<int, 32>{});
        default: return f(std::integral_constant<int, 64>{});
    }
}

}  // namespace

SearchResult Search(const Problem& problem, const SearchOptions& options, const Sink& sink) {
    SearchResult result;
    if (problem.kinds.empty() || problem.kinds.size() > MaxWalkKinds) {
        result.stop = StopReason::Error;
        result.error = problem.kinds.empty() ? "no pieces" : "more than " + std::to_string(MaxWalkKinds) + " kinds of piece";
        return result;
    }
    // Every covering goes to the sink only when the walk sees every covering.
    const bool share = sink.covering == nullptr || options.classes;
    // Lines along the columns or along the rows: the one whose walk looks smaller.
    const Layout layouts[2] = {MakeLayout(problem, true), MakeLayout(problem, false)};
    const int words[2] = {WindowWords(layouts[0]), WindowWords(layouts[1])};
    // The lines along the board's shorter side first; the other's estimate is held to
    // what it could save.
    double sizes[2] = {-1, -1};
    const int first = problem.rows <= problem.cols ? 0 : 1;
    for (int i : {first, 1 - first})
        if (words[i] != 0)
            sizes[i] = WithWords(words[i], [&](auto m) {
                return EstimateLayout<decltype(m)::value>(problem, layouts[i], share, sizes[1 - i]);
            });
    int pick = first;
    if (words[0] != 0 && words[1] != 0 && sizes[0] != sizes[1]) pick = sizes[0] < sizes[1] ? 0 : 1;
    if (words[pick] == 0) pick = 1 - pick;
    if (words[pick] != 0)
        return WithWords(words[pick], [&](auto m) {
            return RunLayout<decltype(m)::value>(problem, layouts[pick], options, sink, share, sizes[pick]);
        });
    result.stop = StopReason::Error;
    result.error = "a piece reaches too far across the board";
    return result;
}

}  // namespace poly

// ---- The fixed split -----------------------------------------------------------------

namespace poly {

namespace {

template <int M>
SplitSearch MakeSplitOf(const Problem& problem, const Layout& layout, bool share, double estimate,
                        const SplitOptions& options) {
    auto state = std::make_shared<SplitState<M>>();
    state->problem = problem;
    state->layout = layout;
    Prepare(state->tables, state->problem, state->layout, share, true, estimate >= LongWalkNodes);
    Prepare(state->probeTables, state->problem, state->layout, share, false, false);
    state->classes = options.classes;
    state->stackBytes = std::max(MinStackBytes, static_cast<size_t>(layout.bits) * StackBytesPerSquare);
    state->subtrees = FixedSubtrees(state->tables);
    SplitSearch split;
    split.symmetries = static_cast<int>(layout.symmetries.size());
    split.weights = SubtreeWeights(*state, options.threads);
    split.state = state;
    split.search = [](const SplitSearch& self, const std::vector<SubtreeRange>& set, int threads, const SplitSink& sink) {
        const auto& s = *static_cast<const SplitState<M>*>(self.state.get());
        return RunSubtrees(s, SubtreeOrder(set, s.subtrees.size()), threads, sink);
    };
    split.estimate = [](const SplitSearch& self, SubtreeRange range, int threads, double seconds) {
        return EstimateRange(*static_cast<const SplitState<M>*>(self.state.get()), self.weights, range, threads, seconds);
    };
    return split;
}

}  // namespace

SplitSearch MakeSplitSearch(const Problem& problem, const SplitOptions& options) {
    SplitSearch split;
    if (problem.kinds.empty() || problem.kinds.size() > MaxWalkKinds) {
        split.error = problem.kinds.empty() ? "no pieces" : "more than " + std::to_string(MaxWalkKinds) + " kinds of piece";
        return split;
    }
    // The same choices as a whole search makes: the walk shared out by the board's
    // symmetries unless every covering is listed, the lines whose walk looks smaller.
    const bool share = !options.listing || options.classes;
    const Layout layouts[2] = {MakeLayout(problem, true), MakeLayout(problem, false)};
    const int words[2] = {WindowWords(layouts[0]), WindowWords(layouts[1])};
    double sizes[2] = {-1, -1};
    const int first = problem.rows <= problem.cols ? 0 : 1;
    for (int i : {first, 1 - first})
        if (words[i] != 0)
            sizes[i] = WithWords(words[i], [&](auto m) {
                return EstimateLayout<decltype(m)::value>(problem, layouts[i], share, sizes[1 - i]);
            });
    int pick = first;
    if (words[0] != 0 && words[1] != 0 && sizes[0] != sizes[1]) pick = sizes[0] < sizes[1] ? 0 : 1;
    if (words[pick] == 0) pick = 1 - pick;
    if (words[pick] == 0) {
        split.error = "a piece reaches too far across the board";
        return split;
    }
    return WithWords(words[pick], [&](auto m) {
        return MakeSplitOf<decltype(m)::value>(problem, layouts[pick], share, sizes[pick], options);
    });
}

SearchResult SearchSubtrees(const SplitSearch& split, const std::vector<SubtreeRange>& set, int threads,
                            const SplitSink& sink) {
    if (split.search == nullptr) {
        SearchResult result;
        result.stop = StopReason::Error;
        result.error = split.error;
        return result;
    }
    return split.search(split, set, threads, sink);
}

SearchEstimate EstimateSubtrees(const SplitSearch& split, SubtreeRange range, int threads, double seconds) {
    if (split.estimate == nullptr) return {};
    return split.estimate(split, range, threads, seconds);
}

}  // namespace poly
