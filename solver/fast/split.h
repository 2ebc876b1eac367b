// The search cut into one fixed list of subtrees of the literal order, and a search of
// some of them: the split's prefixes, the random probes that weigh them, and the main
// thread's side of a search of a subset (its order, its subtree-done reports).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "solver/engine.h"
#include "solver/fast/pool.h"
#include "solver/fast/schedule.h"

namespace fast {

// How fine a split is: the prefixes of the least depth that gives at least
// SplitTarget of them, at most SplitMaxDepth placements long; and how many random
// probes weigh them, ProbeBudget over the whole split, between MinProbes and
// MaxProbes for each subtree.
constexpr size_t SplitTarget = 4096;
constexpr int SplitMaxDepth = 6;
constexpr uint64_t ProbeBudget = uint64_t{1} << 16;
constexpr uint64_t MinProbes = 1, MaxProbes = 64;
constexpr uint64_t SplitSeed = 0x5155414452u;  // the probes' fixed seed

// A small random generator of its own (splitmix64): the same numbers from the same
// seed with any compiler and library.
struct SplitMix {
    uint64_t state;
    uint64_t Next() {
        uint64_t z = (state += 0x9e3779b97f4a7c15u);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
        return z ^ (z >> 31);
    }
    // A number below n (n below 2^32): the high half of a 32 by 32 bit product.
    size_t Below(size_t n) { return static_cast<size_t>(((Next() >> 32) * static_cast<uint64_t>(n)) >> 32); }
};

// True when a placement that the walk tries at a depth before the last shuts free
// squares in as the order's test finds them: the walk does not go on below it.
template <int K>
bool ShutAfter(const Order<K>& o, uint16_t id, const Mask<K>& after) {
    switch (o.shutTest) {
    case ShutTest::Squares: return ShutsIn(o, o.border[id], after);
    case ShutTest::Shifts:
        if constexpr (K == 1) return ShiftsShutIn(o, after.w[0]);
        return false;
    case ShutTest::Regions:
        if constexpr (K == 1) return ShiftsShutIn(o, after.w[0]) || CutOff(o, after.w[0]);
        return false;
    case ShutTest::None: break;
    }
    return false;
}

// What a walk to one placement more collects: the placements tried there.
inline bool ChildEmit(Walker& w) {
    static_cast<std::vector<uint16_t>*>(w.sink)->push_back(w.stack[w.target - 1]);
    return true;
}
inline bool NoPoll(Walker&, int) { return true; }

// The estimate of one subtree by random probes: the placements its walk tries and the
// coverings the filter accepts.
struct Probed {
    double placements, coverings;
};

// Knuth's estimate from probes random paths below a prefix, walked in the order o:
// at each step the placements tried there count as many times as the product of the
// choices made on the way, and the path goes on into one of those the walk goes on
// below, chosen at random.
template <int K>
Probed ProbeSubtree(const Order<K>& o, const uint16_t* prefix, int length, uint64_t probes, SplitMix& random) {
    Probed sum{0, 0};
    std::vector<uint16_t> children, open;
    for (uint64_t p = 0; p < probes; ++p) {
        uint16_t path[PieceCount];
        std::copy(prefix, prefix + length, path);
        int depth = length;
        double product = 1;
        Walker w{};
        w.nextPoll = ~uint64_t{0};
        w.pollEvery = ~uint64_t{0};
        w.poll = NoPoll;
        w.emit = ChildEmit;
        w.sink = &children;
        for (;;) {
            Mask<K> covered;
            uint32_t used;
            if (!Seed(o, w, path, depth, covered, used)) break;
            if (depth == Prepared.n) {
                sum.coverings += product * (Accepted(path) ? 1 : 0);
                break;
            }
            children.clear();
            w.target = depth + 1;
            Walk(o, w, covered, used, depth);
            sum.placements += product * static_cast<double>(children.size());
            if (depth + 1 == Prepared.n) {
                for (const uint16_t id : children) {
                    path[depth] = id;
                    sum.coverings += product * (Accepted(path) ? 1 : 0);
                }
                break;
            }
            open.clear();
            for (const uint16_t id : children)
                if (!ShutAfter(o, id, Union(covered, o.mask[id]))) open.push_back(id);
            if (open.empty()) break;
            product *= static_cast<double>(open.size());
            path[depth++] = open[random.Below(open.size())];
        }
    }
    const double each = 1.0 / static_cast<double>(std::max<uint64_t>(probes, 1));
    return {sum.placements * each, sum.coverings * each};
}

// The prefixes of the given length in the literal order, count placements each, one
// after the other.
template <int K>
std::vector<uint16_t> PrefixesOf(const Order<K>& rows, int length) {
    std::vector<uint16_t> found;
    Walker w{};
    w.target = length;
    w.nextPoll = ~uint64_t{0};
    w.pollEvery = ~uint64_t{0};
    w.poll = NoPoll;
    w.emit = +[](Walker& walker) {
        auto& out = *static_cast<std::vector<uint16_t>*>(walker.sink);
        out.insert(out.end(), walker.stack, walker.stack + walker.target);
        return true;
    };
    w.sink = &found;
    Mask<K> covered;
    uint32_t used;
    Seed(rows, w, nullptr, 0, covered, used);
    Walk(rows, w, covered, used, 0);
    return found;
}

// The random generator of a subtree's probes, seeded from its prefix: the same
// subtree is probed alike wherever it lies in the split.
inline SplitMix ProbeRandom(const uint16_t* prefix, int length) {
    uint64_t seed = SplitSeed;
    for (int k = 0; k < length; ++k) seed = (seed ^ prefix[k]) * 0x100000001b3u;
    return SplitMix{seed};
}

// A subtree of a split being made: its prefix (placement numbers) and estimate.
struct Piece {
    uint16_t prefix[PieceCount];
    int length;
    Probed probed;
};

// Probes the listed pieces in the order the search walks them (columns or rows), on
// the calling thread and up to threads - 1 of the pool's: a piece's probes depend on
// its prefix alone, so that the weights are the same on any thread count. A thread
// takes ProbeChunk pieces at a time, and one more is asked for each ProbesPerThread
// pieces.
constexpr size_t ProbeChunk = 16, ProbesPerThread = 256;
template <int K>
void ProbePieces(const Order<K>& rows, const Order<1>& cols, std::vector<Piece>& pieces, const std::vector<size_t>& todo,
                 bool columns, uint64_t probes, int threads) {
    std::atomic<size_t> next{0};
    auto body = [&] {
        for (size_t from; (from = next.fetch_add(ProbeChunk)) < todo.size();)
            for (size_t j = from; j < std::min(from + ProbeChunk, todo.size()); ++j) {
                Piece& piece = pieces[todo[j]];
                SplitMix random = ProbeRandom(piece.prefix, piece.length);
                piece.probed = columns ? ProbeSubtree(cols, piece.prefix, piece.length, probes, random)
                                       : ProbeSubtree(rows, piece.prefix, piece.length, probes, random);
            }
    };
    const int helpers = std::min<int>(threads - 1, static_cast<int>(todo.size() / ProbesPerThread));
    const bool shared = helpers > 0 && StartPool(helpers, body) > 0;
    body();
    if (shared) JoinPool(false);
}

// Every index of n things.
inline std::vector<size_t> AllOf(size_t n) {
    std::vector<size_t> all(n);
    for (size_t i = 0; i < n; ++i) all[i] = i;
    return all;
}

// Makes the split of the prepared problem: prefixes in the rows order, probed in the
// order the search walks a subtree (columns for a wide complete cover, else rows).
// First the prefixes of the least depth that gives SplitTarget of them; then each
// one estimated heavier than a HeavyShare-th of the whole is replaced by its
// children in place (in the literal order), as long as it has some and is shorter
// than RefineMaxDepth, so that a part is not held up by one subtree. The probes run
// on threads (at least one).
constexpr double HeavyShare = 1024;
constexpr int RefineMaxDepth = 9;
template <int K>
void MakeSplit(const Order<K>& rows, const Order<1>& cols, SearchSplit& split, int threads) {
    const int n = Prepared.n;
    std::vector<uint16_t> prefixes;
    int length = 0;
    for (int depth = 1; depth <= std::min(n, SplitMaxDepth); ++depth) {
        prefixes = PrefixesOf(rows, depth);
        length = depth;
        if (prefixes.size() / static_cast<size_t>(depth) >= SplitTarget) break;
    }
    const size_t count = length == 0 ? 0 : prefixes.size() / static_cast<size_t>(length);
    const uint64_t probes = std::clamp<uint64_t>(count == 0 ? 0 : ProbeBudget / count, MinProbes, MaxProbes);
    bool byColumns = Prepared.sorted && Prepared.leftOver == 0;
    uint64_t probed = 0;
    auto probeAs = [&](std::vector<Piece>& some, const std::vector<size_t>& todo, bool columns) {
        ProbePieces(rows, cols, some, todo, columns, probes, threads);
        probed += todo.size() * probes;
    };
    std::vector<Piece> pieces(count);
    for (size_t i = 0; i < count; ++i) {
        Piece& piece = pieces[i];
        piece.length = length;
        std::copy(prefixes.begin() + static_cast<ptrdiff_t>(i) * length, prefixes.begin() + static_cast<ptrdiff_t>(i + 1) * length,
                  piece.prefix);
    }
    probeAs(pieces, AllOf(count), byColumns);
    double whole = 0;
    for (const Piece& piece : pieces) whole += piece.probed.placements;
    // A complete cover is searched by rows or by columns, whichever a timed sample
    // finds faster: here, whichever the probes find the smaller tree, so that the
    // weights stand for the walk the search is likely to make.
    if constexpr (K == 1) {
        if (Prepared.complete && Prepared.n > SampleDepth) {
            std::vector<Piece> other = pieces;
            probeAs(other, AllOf(count), !byColumns);
            double otherWhole = 0;
            for (const Piece& piece : other) otherWhole += piece.probed.placements;
            if (otherWhole < whole) {
                pieces.swap(other);
                whole = otherWhole;
                byColumns = !byColumns;
            }
        }
    }
    split.byColumns = byColumns;
    const double heavy = whole / HeavyShare;
    for (bool refined = true; refined;) {
        refined = false;
        std::vector<Piece> next;
        std::vector<size_t> todo;
        next.reserve(pieces.size());
        for (const Piece& piece : pieces) {
            if (piece.probed.placements <= heavy || piece.length >= std::min(n, RefineMaxDepth)) {
                next.push_back(piece);
                continue;
            }
            // Its children: the prefixes one placement longer below it, in order.
            std::vector<uint16_t> children;
            Walker w{};
            w.nextPoll = w.pollEvery = ~uint64_t{0};
            w.poll = NoPoll;
            w.emit = ChildEmit;
            w.sink = &children;
            Mask<K> covered;
            uint32_t used;
            if (Seed(rows, w, piece.prefix, piece.length, covered, used)) {
                w.target = piece.length + 1;
                Walk(rows, w, covered, used, piece.length);
            }
            if (children.empty()) {
                next.push_back(piece);
                continue;
            }
            refined = true;
            for (const uint16_t id : children) {
                Piece child = piece;
                child.prefix[child.length++] = id;
                todo.push_back(next.size());
                next.push_back(child);
            }
        }
        probeAs(next, todo, byColumns);
        pieces.swap(next);
    }
    split.subtrees.resize(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        SearchSubtree& t = split.subtrees[i];
        t.length = pieces[i].length;
        for (int k = 0; k < t.length; ++k) t.prefix[k] = Prepared.word[pieces[i].prefix[k]];
        t.weight = 1 + pieces[i].probed.placements;
        t.coverings = pieces[i].probed.coverings;
        split.weight += t.weight;
        split.coverings += t.coverings;
    }
    split.probes = probed;
}

// The running search of a subset: the split's index of each subtree searched, and the
// counts at the last subtree-done report.
inline std::vector<size_t> SubsetIndex;
inline uint64_t CountAtDone, ClassesAtDone;

// Tells the sink that subtree i of the search is done, with its counts since the last
// report. Main thread only.
inline void ReportSubtreeDone(size_t i) {
    const SearchResult& r = Running.result;
    const SearchSubtreeDone done{SubsetIndex[i], r.count - CountAtDone, r.classes - ClassesAtDone};
    CountAtDone = r.count;
    ClassesAtDone = r.classes;
    if (Running.sink->subtreeDone != nullptr) Running.sink->subtreeDone(Running.sink->context, done);
}

// Makes the subtrees of the running problem's subset; false when its split is not
// one of this problem (a prefix names a placement the problem does not have).
bool TakeSubset(const SearchSubset& subset);

// A subset over images: a search over images walks one of each set of symmetric
// coverings of the whole shape and makes the others, so it finds the coverings of a
// subset for the cost of the whole search over images; it is chosen when the
// subset's weight left to search is at least SubsetImagesShare over the number of
// symmetries of the whole split's (the whole search over images costs about that
// share of the literal one). Its coverings, merged into the literal order, are then
// sorted into the subset's subtrees, each reported done after its last one.
constexpr double SubsetImagesShare = 1;
inline std::vector<Subtree> SubsetTrees;  // the subset's subtrees, while the images are searched

// With the running problem prepared over images: true when its subset is searched
// over images (its subtrees then kept in SubsetTrees), false when it is searched
// without them.
bool SubsetOverImages();

// Reports the coverings of a search over images (SortedRuns) that lie in the subset's
// subtrees, in the literal order, each subtree's end after its last covering; false
// when the search must stop.
bool ReportSubsetRuns();

// True when the search must stop after counts were added: at the limit, or after a
// poll asked to stop after the next covering.
inline bool StopAfterCounts() {
    SearchResult& r = Running.result;
    if (Running.problem->limit != 0 && r.count >= Running.problem->limit) {
        r.stop = SearchStop::Limit;
        return true;
    }
    if (Running.stopAfterNext && r.count > 0) {
        r.stop = SearchStop::AfterNext;
        return true;
    }
    return false;
}

// A count by the workers: each subtree's counts are taken, and reported, as soon as
// its worker is done with it, in any order; those no worker could search are searched
// here. False when the search was stopped.
template <int K>
bool CountSubset(const Order<K>& rows, const Order<1>& cols, size_t first) {
    std::vector<size_t> pending;
    for (size_t i = first; i < Subtrees.size(); ++i) pending.push_back(i);
    while (!pending.empty()) {
        RampUp();
        std::vector<size_t> done, orphans;
        {
            std::unique_lock<std::mutex> hold(WorkLock);
            for (int round = 0; round < 2 && done.empty() && orphans.empty(); ++round) {
                if (round == 1) NewsArrived.wait_for(hold, MainWait);
                for (const size_t i : pending) {
                    if (IsDone(Subtrees[i])) done.push_back(i);
                    else if (Orphaned(Subtrees[i])) orphans.push_back(i);
                }
            }
        }
        for (const size_t i : done) {
            Running.result.count += Subtrees[i].counted;
            Running.result.classes += Subtrees[i].classes;
            ReportSubtreeDone(i);
        }
        if (!done.empty() && StopAfterCounts()) return false;
        for (const size_t i : orphans) {
            if (!ReportHere(rows, cols, Subtrees[i])) return false;
            ReportSubtreeDone(i);
        }
        std::erase_if(pending, [&done, &orphans](size_t i) {
            return std::binary_search(done.begin(), done.end(), i) || std::binary_search(orphans.begin(), orphans.end(), i);
        });
        if (!PollWith(ShownPlacements, 0)) return false;
    }
    return true;
}

// Searches the running problem's subset: on one thread subtree by subtree, else on
// the workers with the main thread reporting in order (or, in a count by the
// workers, as they come). A listing resumed in the middle of its first subtree
// searches that one here, its first coverings left out, while the workers start on
// the rest. False when the search was stopped.
template <int K>
bool SearchSubsetWith(const Order<K>& rows, const Order<1>& cols, int threads) {
    const SearchSubset& subset = *Running.problem->subset;
    CountAtDone = ClassesAtDone = 0;
    if (!TakeSubset(subset) || Subtrees.empty()) return true;
    Running.result.fast.tasks = static_cast<int>(Subtrees.size());
    const uint64_t skip = subset.skip;
    auto searchFirst = [&] {
        Subtree& t = Subtrees[0];
        if (!SearchHere(rows, cols, t, skip) || !ReportAll(t.found)) return false;
        std::vector<uint16_t>().swap(t.found);
        ReportSubtreeDone(0);
        return true;
    };
    if (threads == 1 || Subtrees.size() == 1) {
        Running.result.fast.threads = 1;
        for (size_t i = 0; i < Subtrees.size(); ++i) {
            if (i == 0 && skip > 0) {
                if (!searchFirst()) return false;
                continue;
            }
            if (!ReportHere(rows, cols, Subtrees[i])) return false;
            ReportSubtreeDone(i);
            if (CountByWorkers && StopAfterCounts()) return false;
        }
        return true;
    }
    const size_t first = skip > 0 ? 1 : 0;
    StartWorkers(rows, cols, threads, first);
    bool whole = first == 0 || searchFirst();
    if (whole) {
        if (CountByWorkers) {
            whole = CountSubset(rows, cols, first);
        } else {
            SubtreeReported = ReportSubtreeDone;
            whole = ConsumeTasks(rows, cols, first);
            SubtreeReported = nullptr;
        }
    }
    JoinPool(true);
    ShareDeadEnds = false;
    Running.result.fast.nodes += WorkerNodes.load();
    return whole;
}

}  // namespace fast
