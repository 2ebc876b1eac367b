// How the main thread runs a search on several threads: it searches the first subtrees
// itself, hands the rest over when that is due, reports their coverings in the literal
// order as they come, and searches those no worker could.
#pragma once

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "solver/fast/workers.h"

namespace fast {

// Takes subtree i for the main thread when no worker has taken it yet: the threads
// woken for a search may take a millisecond to come, and the main thread would wait
// for them idle.
inline bool TakeHere(size_t i) {
    size_t expected = i;
    return NextTask.load() == i && NextTask.compare_exchange_strong(expected, i + 1);
}

// The poll of the main thread's walk of a subtree that no worker took: the workers
// grow meanwhile as RampUp says, as they do while the main thread waits. A subtree
// may be a large part of the search, and the threads it would start are what the
// rest of the search waits for. The sink is polled as often as before.
constexpr uint64_t HelpPollInterval = PollInterval / 16;
inline uint64_t HelpPolls;
inline bool HelpPoll(Walker& w, int depth) {
    RampUp();
    return ++HelpPolls % (PollInterval / HelpPollInterval) != 0 || MainPoll(w, depth);
}

// Searches a subtree on the main thread and reports its coverings; in scan order each
// as the walk finds it, else once the subtree is sorted back. False when the search
// must stop.
template <int K>
bool ReportHere(const Order<K>& rows, const Order<1>& cols, Subtree& t, PollProc poll = MainPoll,
                uint64_t pollEvery = PollInterval) {
    if (!Prepared.sorted) return WalkHere(rows, cols, t, poll, pollEvery, MainEmit);
    if (!SearchHere(rows, cols, t, 0, poll, pollEvery)) return false;
    const bool going = ReportAll(t.found);
    std::vector<uint16_t>().swap(t.found);
    return going;
}

// Called, where set, with each subtree's index once its last covering is reported
// (a search of a subset reports it to the sink).
inline void (*SubtreeReported)(size_t i) = nullptr;

// Reports the subtrees' coverings in subtree order as the workers deliver them,
// searching those no worker could; false when the search was stopped.
template <int K>
bool ConsumeTasks(const Order<K>& rows, const Order<1>& cols, size_t first) {
    // Else each subtree's coverings come whole, sorted back, or in a count by the
    // workers only their number.
    const bool streamed = !Prepared.sorted && !CountByWorkers;
    for (size_t i = first; i < Subtrees.size(); ++i) {
        Subtree& t = Subtrees[i];
        ReportingTask = i;
        if (TakeHere(i)) {
            if (!ReportHere(rows, cols, t, HelpPoll, HelpPollInterval)) return false;
            if (SubtreeReported != nullptr) SubtreeReported(i);
            continue;
        }
        size_t reported = 0;
        for (;;) {
            RampUp();
            std::vector<uint16_t> batch;
            bool done, orphaned;
            {
                std::unique_lock<std::mutex> hold(WorkLock);
                AwaitNews(hold, i, streamed);
                orphaned = Orphaned(t);
                done = IsDone(t);
                if (!orphaned && (streamed || done)) batch.swap(t.found);
            }
            BufferRoom.notify_all();
            if (orphaned) {
                if (!SearchHere(rows, cols, t, reported)) return false;
                if (!ReportAll(t.found)) return false;
                break;
            }
            if (batch.empty() && !done) {
                if (!PollWith(t.prefix, t.length)) return false;
                continue;
            }
            if (!ReportAll(batch)) return false;
            reported += batch.size() / Prepared.n;
            Running.result.fast.handed += batch.size() / Prepared.n;
            if (done && CountByWorkers) {
                Running.result.count += t.counted;
                Running.result.classes += t.classes;
                break;
            }
            if (done) {
                std::lock_guard<std::mutex> hold(WorkLock);
                if (t.found.empty()) break;
            }
        }
        if (SubtreeReported != nullptr) SubtreeReported(i);
        std::vector<uint16_t>().swap(t.found);
    }
    return true;
}

// Cuts the literal order into subtrees: the prefixes of the shortest depth that gives
// enough of them for the threads (in a process whose threads are yet to start, the
// few of ColdSubtreesPerThread); false when the search was stopped meanwhile.
template <int K>
bool MakeTasks(const Order<K>& rows, int threads) {
    const int perThread = PoolSize() == 0 ? ColdSubtreesPerThread : SubtreesPerThread[Prepared.complete];
    const int wanted = threads == 1 ? 1 : perThread * threads;
    for (int depth = 1;; ++depth) {
        Subtrees.clear();
        if (!AddPrefixes(rows, nullptr, 0, depth, Running.result.fast.nodes)) return false;
        if (static_cast<int>(Subtrees.size()) >= wanted || depth >= Prepared.n || depth >= MaxSubtreeDepth[Prepared.complete]) return true;
    }
}

// Cuts the subtrees from first on, at the hand-over, into those of their next
// placements, as many more as it takes to give each thread SubtreesPerThread of them
// (down to MaxSubtreeDepth placements): the few of a new process (MakeTasks) would
// leave large ones for the end. False when the search was stopped meanwhile.
template <int K>
bool RecutTasks(const Order<K>& rows, int threads, size_t first) {
    const size_t wanted = static_cast<size_t>(SubtreesPerThread[Prepared.complete] * threads);
    if (first >= Subtrees.size() || Subtrees.size() - first >= wanted) return true;
    std::vector<Subtree> cut(Subtrees.begin() + static_cast<ptrdiff_t>(first), Subtrees.end());
    const int length = cut.front().length;
    for (int depth = length + 1; depth < Prepared.n && depth <= MaxSubtreeDepth[Prepared.complete] && Subtrees.size() - first < wanted;
         ++depth) {
        Subtrees.resize(first);
        for (const Subtree& t : cut)
            if (!AddPrefixes(rows, t.prefix, t.length, depth, Running.result.fast.nodes)) return false;
    }
    Running.result.fast.tasks = static_cast<int>(Subtrees.size());
    return true;
}

// Waits until every subtree has been searched, by the workers or (where they could
// not, or had yet to come) here, polling meanwhile; false when the search was stopped.
template <int K>
bool AwaitTasks(const Order<K>& rows, const Order<1>& cols, size_t first) {
    for (size_t i = first; i < Subtrees.size(); ++i) {
        Subtree& t = Subtrees[i];
        if (TakeHere(i)) {
            if (!SearchHere(rows, cols, t, 0, HelpPoll, HelpPollInterval)) return false;
            AddRun(t.found);
            continue;
        }
        for (;;) {
            RampUp();
            bool orphaned;
            {
                std::unique_lock<std::mutex> hold(WorkLock);
                AwaitNews(hold, i, false);
                if (IsDone(t)) {
                    Running.result.fast.handed += t.found.size() / Prepared.n;
                    if (CountByWorkers) {
                        Running.result.count += t.counted;
                        Running.result.classes += t.classes;
                    }
                    break;
                }
                orphaned = Orphaned(t);
            }
            if (orphaned) {
                if (!SearchHere(rows, cols, t, 0)) return false;
                break;
            }
            if (!PollWith(t.prefix, t.length)) return false;
        }
        AddRun(t.found);
    }
    return true;
}

// When the main thread hands the subtrees after the first done ones over: once
// the hand-over time has passed since the first walk, or, with the threads awake (the
// pool was primed), from a fifth of it on while fewer than half of the subtrees are
// done: a search that is well on by then ends sooner alone, since a worker starts
// with cold caches and each subtree handed over costs its sort and hand-over.
// In a process whose pool has no threads yet, sharing costs more than waking them:
// each thread is started, with its stack and its heap, the shared table is faulted
// in, and the threads are ended at the exit. There the hand-over waits, from
// the hand-over time on, until what is left, judged by the subtrees done so far, would
// take one thread at least ColdLeft times as long again.
// The estimate is kept for the choice of the shared table (StartWorkers); while the
// first subtree is not done, it takes that one as done by then (the least it takes).
constexpr int ColdLeft = 4;
inline bool PoolPrimed;
inline Clock::duration LeftAtHandOver;
inline bool HandOverDue(size_t done) {
    const auto spent = Clock::now() - WalkStarted;
    LeftAtHandOver = spent * static_cast<Clock::rep>(Subtrees.size() - std::max<size_t>(done, 1)) /
                     static_cast<Clock::rep>(std::max<size_t>(done, 1));
    if (spent >= Running.problem->handOver) {
        if (PoolSize() > 0 || done == 0) return true;
        return LeftAtHandOver >= ColdLeft * Running.problem->handOver;
    }
    return PoolPrimed && spent >= Running.problem->handOver / 5 && done * 2 < Subtrees.size();
}

// Hands the subtrees from first on to up to the given number of worker threads
// (fewer when the system gives fewer, and growing as RampUp says while the pool's
// threads are still to be started); the main thread goes on with its own.
inline bool WorkersStarted;
template <int K>
void StartWorkers(const Order<K>& rows, const Order<1>& cols, int threads, size_t first) {
    WorkersStarted = true;
    WorkCancelled = false;
    NextTask = first;
    ReportingTask = first;
    WorkerNodes = 0;
    // From here the workers' walks share one dead-end table, made before any of them
    // needs it.
    ShareDeadEnds = true;
    // The small table for a search that, judged by the subtrees done, is short, or
    // that gives no such judgement yet.
    ShareSmallTable = !LargeTableUsed && LeftAtHandOver < SmallTableLeft * Running.problem->handOver;
    Walker made{};
    GiveDeadEnds(made, rows, cols);
    const int wake = PoolSize() >= threads ? threads : std::min(threads, std::max(PoolSize(), RampFirst));
    LiveWorkers = wake;
    const int started = StartPool(wake, [r = &rows, c = &cols] { Worker<K>(r, c); });
    {
        std::lock_guard<std::mutex> hold(WorkLock);
        LiveWorkers -= wake - started;
    }
    Ramp = {started < wake ? started : threads, Clock::now(), Clock::now(), first};
    Running.result.fast.threads = std::max(1, started);
}

// The subtrees of a search over images: each searched placement of the chosen piece.
inline void MakeImageTasks() {
    Subtrees.clear();
    for (size_t id = 0; id < Prepared.placements.size(); ++id) {
        if (Prepared.moves[id].empty()) continue;
        Walker w{};
        w.stack[0] = static_cast<uint16_t>(id);
        w.target = 1;
        PrefixEmit(w);
    }
}

// Cuts the subtrees of a search over images from first on, each a placement of the
// chosen piece, into those of its next placements as well, as many more as it takes
// to give the threads enough of them (ImageTaskExtra at most); false when the search
// was stopped meanwhile.
template <int K>
bool CutImageTasks(const Order<K>& o, int threads, size_t first) {
    const size_t wanted = static_cast<size_t>(ImageSubtreesPerThread * threads);
    std::vector<uint16_t> chosen;
    for (size_t i = first; i < Subtrees.size(); ++i) chosen.push_back(Subtrees[i].prefix[0]);
    for (int extra = 1; extra <= std::min(ImageTaskExtra, Prepared.n - 2) && Subtrees.size() - first < wanted; ++extra) {
        Subtrees.resize(first);
        for (const uint16_t id : chosen)
            if (!AddPrefixes(o, &id, 1, 1 + extra, Running.result.fast.nodes)) return false;
    }
    Running.result.fast.tasks = static_cast<int>(Subtrees.size());
    return true;
}

// The poll of the main thread's walk of a collected subtree before the hand-over: once
// the hand-over is due the workers start on the subtrees after it, and the main thread
// walks on, so that a large first subtree neither keeps the workers waiting nor is
// searched twice. Over images the main thread stops its walk instead: its subtree is
// a whole placement of the chosen piece, a large part of the search, and is cut up
// with the rest; the cut subtrees of it that its walk has finished are kept with
// their coverings (KeepWalked), and only the one it was in is walked again.
constexpr uint64_t FirstPollInterval = PollInterval / 16;
inline size_t DoneHere;  // subtrees the main thread has searched before the one it walks
inline bool GaveUp;      // over images: the main thread stopped its walk at the hand-over
inline uint16_t GaveUpAt[PieceCount];  // ... with these placements on the board
inline int GaveUpDepth;
// What StartWorkers needs, for FirstPoll.
struct HandOverOrders {
    const void* rows;
    const void* cols;
    int threads;
};
inline HandOverOrders HandOverTo;
template <int K>
bool FirstPoll(Walker& w, int depth) {
    if (WorkersStarted) {
        RampUp();
    } else if (HandOverDue(DoneHere)) {
        if (Prepared.images) {
            GaveUp = true;
            std::copy(w.stack, w.stack + depth, GaveUpAt);
            GaveUpDepth = depth;
            return false;
        }
        const Order<K>& rows = *static_cast<const Order<K>*>(HandOverTo.rows);
        if (!RecutTasks(rows, HandOverTo.threads, DoneHere + 1)) return false;
        StartWorkers(rows, *static_cast<const Order<1>*>(HandOverTo.cols), HandOverTo.threads, DoneHere + 1);
    }
    // The sink is polled every PollInterval placements, as by other walks.
    return ++HelpPolls % (PollInterval / FirstPollInterval) != 0 || MainPoll(w, depth);
}

// Where a placement comes in its first square's list in the order: the order in which a
// walk tries the placements at one position.
template <int K>
uint32_t ListPlace(const Order<K>& o, uint16_t id) {
    // The placement's first square is the lowest of its squares in the order.
    const Mask<K>& m = o.mask[id];
    int first = 0;
    while (first + 1 < K && m.w[first] == 0) ++first;
    const Square& sq = o.squares[first * WordBits + std::countr_zero(m.w[first])];
    for (uint32_t i = 0; i < sq.count; ++i)
        if (o.candidates[sq.begin + i].id == id) return i;
    return sq.count;
}

// True when the walk in the order reaches the prefix before the given placements and
// is done with it by then: the two part at a position where the prefix's placement
// comes first.
template <int K>
bool WalkedBefore(const Order<K>& o, const Subtree& t, const uint16_t* at, int depth) {
    for (int j = 0; j < std::min(t.length, depth); ++j)
        if (t.prefix[j] != at[j]) return ListPlace(o, t.prefix[j]) < ListPlace(o, at[j]);
    return false;
}

// Over images, once the subtree the main thread stopped walking at the hand-over (at
// first) has been cut with the rest: takes the cut subtrees of it that its walk had
// finished out of the search, and leaves in walked (the coverings it found) only
// theirs. The one it was in and those after it are searched as the rest are.
template <int K>
void KeepWalked(const Order<K>& o, size_t first, std::vector<uint16_t>& walked) {
    size_t finished = first;
    while (finished < Subtrees.size() && Subtrees[finished].prefix[0] == GaveUpAt[0] &&
           WalkedBefore(o, Subtrees[finished], GaveUpAt, GaveUpDepth))
        ++finished;
    const int length = first < Subtrees.size() ? Subtrees[first].length : 1;
    Subtrees.erase(Subtrees.begin() + static_cast<ptrdiff_t>(first), Subtrees.begin() + static_cast<ptrdiff_t>(finished));
    Running.result.fast.tasks = static_cast<int>(Subtrees.size());
    // A covering found below the placements the walk stopped at belongs to a subtree
    // searched again.
    const int n = Prepared.n, same = std::min(length, GaveUpDepth);
    size_t kept = 0;
    for (size_t c = 0; c < walked.size(); c += static_cast<size_t>(n)) {
        if (std::equal(walked.begin() + static_cast<ptrdiff_t>(c), walked.begin() + static_cast<ptrdiff_t>(c) + same, GaveUpAt))
            continue;
        std::copy(walked.begin() + static_cast<ptrdiff_t>(c), walked.begin() + static_cast<ptrdiff_t>(c + n),
                  walked.begin() + static_cast<ptrdiff_t>(kept));
        kept += static_cast<size_t>(n);
    }
    walked.resize(kept);
}

// The main thread searches the subtrees in order itself, from next on, until the
// hand-over is due, reporting their coverings (report) or keeping them (over images);
// next is left at the first one not searched here (over images, the one given up).
// False when the search was stopped.
template <int K>
bool SearchFirstHere(const Order<K>& rows, const Order<1>& cols, bool report, size_t& next) {
    for (; next < Subtrees.size() && !WorkersStarted && !HandOverDue(next); ++next) {
        DoneHere = next;
        Subtree& t = Subtrees[next];
        if (report && !Prepared.sorted) {
            if (!ReportHere(rows, cols, t, FirstPoll<K>, FirstPollInterval)) return false;
            continue;
        }
        GaveUp = false;
        if (!SearchHere(rows, cols, t, 0, FirstPoll<K>, FirstPollInterval)) return GaveUp;
        if (!report) {
            AddRun(t.found);
            continue;
        }
        if (!ReportAll(t.found)) return false;
        std::vector<uint16_t>().swap(t.found);
    }
    return true;
}

// Searches the subtrees in order: a search whose walk is over before the hand-over is
// due wakes no thread; else the rest go to the workers while the main thread reports
// their coverings in order or, over images, collects them, searching those no worker
// has taken; then the workers are stopped and the job waited for. False when the
// search was stopped.
template <int K>
bool RunWorkers(const Order<K>& rows, const Order<1>& cols, int threads, bool report) {
    WorkersStarted = false;
    AwakeLeft = MainWait;
    HandOverTo = {&rows, &cols, threads};
    GaveUp = false;
    size_t first = 0;
    const bool going = SearchFirstHere(rows, cols, report, first);
    if (!WorkersStarted) {
        if (!going) return false;
        if (first == Subtrees.size()) {
            Running.result.fast.threads = 1;
            return true;
        }
        std::vector<uint16_t> walked;
        if (GaveUp) walked.swap(Subtrees[first].found);
        if (Prepared.images && !(Prepared.sorted ? CutImageTasks(cols, threads, first) : CutImageTasks(rows, threads, first)))
            return false;
        if (GaveUp) {
            if (Prepared.sorted) KeepWalked(cols, first, walked);
            else KeepWalked(rows, first, walked);
        }
        if (!Prepared.images && !RecutTasks(rows, threads, first)) return false;
        StartWorkers(rows, cols, threads, first);
        if (!walked.empty()) {
            SortSubtree(walked);
            AddRun(walked);
        }
    }
    const bool whole = going && (report ? ConsumeTasks(rows, cols, first) : AwaitTasks(rows, cols, first));
    JoinPool(true);
    ShareDeadEnds = false;
    Running.result.fast.nodes += WorkerNodes.load();
    return whole;
}

}  // namespace fast
