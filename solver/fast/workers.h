// The fast search's workers: the subtrees they take, the coverings they hand over or
// count, and how they pause and stop.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "solver/fast/pool.h"
#include "solver/fast/subtrees.h"

namespace fast {

// When the search's first walk began, after its tables were built.
inline Clock::time_point WalkStarted;

inline std::mutex WorkLock;
inline std::condition_variable NewsArrived;  // coverings, a finished or failed subtree, or a worker's end
inline std::condition_variable BufferRoom;    // room in a streamed subtree's buffer, or a stop
inline std::atomic<bool> WorkCancelled;
inline std::atomic<size_t> NextTask;
inline std::atomic<uint64_t> WorkerNodes;
inline int LiveWorkers;  // workers that may still take a subtree; under WorkLock
inline std::atomic<bool> WorkersPaused;            // the main thread serves a key: the workers wait
inline std::condition_variable WorkersResumed;     // the pause is over, or a stop
// Workers in the middle of a stretch of their walk, neither waiting for the pause to
// end nor for room to hand coverings over. A pause lasts from the moment this is 0,
// so that no worker's count moves while the main thread serves a key. A worker counts
// itself in before it looks at WorkersPaused, and the main thread sets WorkersPaused before it looks
// at the count, so that either the worker sees the pause or the main thread waits for
// it; a subtree thus begins and ends without the lock.
inline std::atomic<int> WorkersWalking;
inline std::condition_variable WorkerParked;      // a worker stopped walking for now
// The subtree the main thread waits for, or NoTask: a worker that ends another one
// does not wake it.
constexpr size_t NoTask = ~size_t{0};
inline std::atomic<size_t> Awaited{NoTask};

// Waits on the condition, with WorkLock held, until done(), counted out of the walking
// workers meanwhile so that a pause can begin.
template <typename Done>
void WaitNotWalking(std::unique_lock<std::mutex>& hold, std::condition_variable& until, Done done) {
    WorkersWalking.fetch_sub(1);
    WorkerParked.notify_all();
    until.wait(hold, done);
    WorkersWalking.fetch_add(1);
}
// Tells the workers of the current job to stop: one that waits for room to hand its
// coverings over, or for a pause to end, sees it at once.
inline void CancelWork() {
    WorkCancelled = true;
    {
        std::lock_guard<std::mutex> hold(WorkLock);  // a worker waiting for room sees the stop
    }
    BufferRoom.notify_all();
    WorkersResumed.notify_all();
}

inline bool PauseOver() { return !WorkersPaused.load() || WorkCancelled.load(); }

// Counts a worker in as walking, once the search is not paused.
inline void StartWalking() {
    WorkersWalking.fetch_add(1);
    if (!WorkersPaused.load()) return;
    std::unique_lock<std::mutex> hold(WorkLock);
    WaitNotWalking(hold, WorkersResumed, PauseOver);
}

// Counts a worker out, waking a main thread that waits for the pause to begin.
inline void StopWalking() {
    if (WorkersWalking.fetch_sub(1) == 1 && WorkersPaused.load()) {
        std::lock_guard<std::mutex> hold(WorkLock);
        WorkerParked.notify_all();
    }
}

// Wakes the main thread when it waits for the given subtree.
inline void TellDone(size_t index) {
    if (Awaited.load() != index) return;
    std::lock_guard<std::mutex> hold(WorkLock);
    NewsArrived.notify_one();
}

// Adds what a worker's walk has tried since the last time to the shared count.
inline void CountNodes(Walker& w) {
    WorkerNodes.fetch_add(w.nodes - w.counted, std::memory_order_relaxed);
    w.counted = w.nodes;
}

// A worker's test between two stretches of its walk: waits while the search is
// paused; false when it is cancelled.
inline bool WorkerGoing() {
    if (WorkersPaused.load(std::memory_order_relaxed)) {
        std::unique_lock<std::mutex> hold(WorkLock);
        WaitNotWalking(hold, WorkersResumed, PauseOver);
    }
    return !WorkCancelled.load(std::memory_order_relaxed);
}

// The subtree whose coverings the main thread is reporting.
inline std::atomic<size_t> ReportingTask;

// What a worker's walk writes to.
struct StreamBuffer {
    Subtree* task;
    size_t index;  // the task's place in Subtrees
    std::vector<uint16_t> batch;
};

// True when a worker hands its coverings over now: in small batches while the main
// thread reports its subtree, else (a subtree ahead of it) only when the buffer is
// full or the subtree is done, so that the workers ahead do not wait for the lock.
inline bool FlushDue(const StreamBuffer& s, size_t batch) {
    return s.batch.size() >= StreamBound * Prepared.n ||
           (s.batch.size() >= batch * Prepared.n && ReportingTask.load(std::memory_order_relaxed) >= s.index);
}

// Hands a worker's batch of streamed coverings to the main thread; waits while the
// subtree's buffer is full.
inline bool Flush(StreamBuffer& s) {
    std::unique_lock<std::mutex> hold(WorkLock);
    if (s.task->found.empty()) s.task->found.swap(s.batch);
    else s.task->found.insert(s.task->found.end(), s.batch.begin(), s.batch.end());
    s.batch.clear();
    if (Awaited.load() == s.index) NewsArrived.notify_one();
    WaitNotWalking(hold, BufferRoom, [&s] { return WorkCancelled.load() || s.task->found.size() < StreamBound * Prepared.n; });
    return !WorkCancelled.load();
}

// Buffers a covering streamed by a worker, when the filter accepts it.
inline bool StreamEmit(Walker& w) {
    if (!Accepted(w.stack)) return true;
    auto& s = *static_cast<StreamBuffer*>(w.sink);
    const size_t at = s.batch.size();
    s.batch.resize(at + static_cast<size_t>(w.target));
    std::copy(w.stack, w.stack + w.target, s.batch.begin() + static_cast<ptrdiff_t>(at));
    return !FlushDue(s, StreamBatch) || Flush(s);
}

// A worker's poll: hands over what it has and stops when the search is cancelled.
inline bool StreamPoll(Walker& w, int) {
    auto& s = *static_cast<StreamBuffer*>(w.sink);
    CountNodes(w);
    if (FlushDue(s, 1) && !Flush(s)) return false;
    return WorkerGoing();
}

// Counts a covering that the filter accepts into its subtree's counts, in a count by
// the workers.
inline void TallyOne(Subtree& t, const uint16_t* ids) {
    ++t.counted;
    if (Running.problem->classJudge != nullptr) t.classes += InClassCount(ids) ? 1 : 0;
}
inline bool TallyEmit(Walker& w) {
    if (Accepted(w.stack)) TallyOne(*static_cast<Subtree*>(w.sink), w.stack);
    return true;
}
// Counts a subtree's coverings, collected and sorted back (the filter applied).
inline void Tally(Subtree& t, const std::vector<uint16_t>& found) {
    for (size_t c = 0; c < found.size(); c += static_cast<size_t>(Prepared.n)) TallyOne(t, found.data() + c);
}

// A worker's poll in a sorted subtree.
inline bool WorkerPoll(Walker& w, int) {
    CountNodes(w);
    return WorkerGoing();
}

// A worker: takes subtrees in order and searches them until none is left. When an
// allocation fails, the subtree is marked failed (the main thread searches it again)
// and the worker ends.
template <int K>
void Worker(const Order<K>* rows, const Order<1>* cols) {
    // A worker stays counted as walking from one subtree to the next, and adds its
    // placements to the shared count in stretches: every subtree would otherwise cost
    // three more atomic changes of lines that all the workers write.
    uint64_t uncounted = 0;
    StartWalking();
    for (;;) {
        const size_t next = NextTask.fetch_add(1);
        if (next >= Subtrees.size() || WorkCancelled.load()) break;
        if (WorkersPaused.load(std::memory_order_relaxed)) {
            StopWalking();
            StartWalking();
        }
        Subtree& t = Subtrees[next];
        Walker w{};
        try {
            GiveDeadEnds(w, *rows, *cols);
            w.nextPoll = PollInterval;
            if (Prepared.sorted || Prepared.images) {
                std::vector<uint16_t> found;
                w.emit = CollectEmit;
                w.poll = WorkerPoll;
                w.sink = &found;
                const bool whole = WalkCollected(*rows, *cols, t, w);
                if (whole) SortSubtree(found);
                if (CountByWorkers) Tally(t, found);
                else t.found.swap(found);
            } else if (CountByWorkers) {
                w.emit = TallyEmit;
                w.poll = WorkerPoll;
                w.sink = &t;
                WalkTask(*rows, t, w);
            } else {
                StreamBuffer s{&t, next, {}};
                w.emit = StreamEmit;
                w.poll = StreamPoll;
                w.sink = &s;
                if (WalkTask(*rows, t, w) && !s.batch.empty()) Flush(s);
            }
            uncounted += w.nodes - w.counted;
            if (uncounted >= PollInterval) {
                WorkerNodes.fetch_add(uncounted, std::memory_order_relaxed);
                uncounted = 0;
            }
            // The coverings are in place (streamed ones under the lock) before the end is.
            SetDone(t);
            TellDone(next);
        } catch (const std::bad_alloc&) {
            uncounted += w.nodes - w.counted;
            std::lock_guard<std::mutex> hold(WorkLock);
            t.failed = true;
            NewsArrived.notify_one();
            break;
        }
    }
    WorkerNodes.fetch_add(uncounted, std::memory_order_relaxed);
    StopWalking();
    std::lock_guard<std::mutex> hold(WorkLock);
    --LiveWorkers;
    NewsArrived.notify_one();
}

// Searches a subtree on the main thread, before the hand-over, in place of a worker
// that could not, or where no worker has taken it: its coverings, less the first skip
// ones (already reported), replace what it holds. False when the poll stopped it.
template <int K>
bool SearchHere(const Order<K>& rows, const Order<1>& cols, Subtree& t, size_t skip, PollProc poll = MainPoll,
                uint64_t pollEvery = PollInterval) {
    std::vector<uint16_t>().swap(t.found);
    if (!WalkHere(rows, cols, t, poll, pollEvery)) return false;
    SortSubtree(t.found);
    t.found.erase(t.found.begin(), t.found.begin() + static_cast<ptrdiff_t>(std::min(skip * Prepared.n, t.found.size())));
    SetDone(t);
    return true;
}

// Waits, MainWait at most, for the next news of subtree i: its end, that no worker
// will search it (its worker failed, or none is left), or with streamed, coverings.
// Under WorkLock. A subtree whose coverings are collected is read only once it is done.
// Once every subtree is taken, a collected one is waited for awake, up to MainWait
// in all per search: the last subtrees are what the search's end waits for.
inline bool Orphaned(Subtree& t) { return t.failed || (!IsDone(t) && LiveWorkers == 0); }
inline Clock::duration AwakeLeft;  // of the search's waits awake
inline void AwaitNews(std::unique_lock<std::mutex>& hold, size_t i, bool streamed) {
    Subtree& t = Subtrees[i];
    Awaited.store(i);
    if (!streamed && !IsDone(t) && !Orphaned(t) && AwakeLeft > Clock::duration::zero() && NextTask.load() >= Subtrees.size()) {
        hold.unlock();
        AwakeLeft -= WaitAwake([&t] { return IsDone(t); }, AwakeLeft);
        hold.lock();
    }
    if (!IsDone(t) && !Orphaned(t) && !(streamed && !t.found.empty())) NewsArrived.wait_for(hold, MainWait);
    Awaited.store(NoTask);
}

// How the search's workers grow. Waking a parked thread costs little, starting one
// far more (its stack, its heap and its tables, with every new thread
// mapping memory at once), so a process whose pool has not yet the threads wakes
// what it has, at least RampFirst, and doubles them every the hand-over time while
// subtrees are left: a short search does not pay for threads it would not use.
// Near the end no more are woken: a thread woken late keeps the end of the job
// waiting for it to be scheduled, to find nothing left. Nor are they when the
// subtrees left would take the workers there are, at the pace they have taken them
// since the hand-over, less than RampLeftTime times the hand-over time.
constexpr int RampFirst = 4;
constexpr int RampLeft = 4;  // subtrees left for each thread woken
constexpr int RampLeftTime = 2;
struct WorkerRamp {
    int wanted;                 // workers the search may have
    Clock::time_point last;     // when they last grew
    Clock::time_point start;    // the hand-over
    size_t first;               // the first subtree handed over
};
inline WorkerRamp Ramp;

// Wakes more workers when the ramp says so, and lets the search use the whole shared
// table once it has run long enough on several threads. Main thread only.
inline void RampUp() {
    if (ShareSmallTable.load(std::memory_order_relaxed) && Clock::now() - Ramp.start >= SharedWidenAfter * Running.problem->handOver) {
        ShareSmallTable = false;
        LargeTableUsed = true;
    }
    if (PoolRuns() >= Ramp.wanted || NextTask.load() >= Subtrees.size() || Clock::now() - Ramp.last < Running.problem->handOver) return;
    const int more = std::min(std::max(PoolRuns(), 1), Ramp.wanted - PoolRuns());
    const size_t next = NextTask.load(), left = Subtrees.size() - next;
    if (left < static_cast<size_t>(RampLeft * more)) return;
    const auto now = Clock::now();
    if (next > Ramp.first &&
        (now - Ramp.start) * static_cast<Clock::rep>(left) / static_cast<Clock::rep>(next - Ramp.first) < RampLeftTime * Running.problem->handOver)
        return;
    {
        std::lock_guard<std::mutex> hold(WorkLock);
        LiveWorkers += more;
    }
    const int added = AddRuns(more);
    {
        std::lock_guard<std::mutex> hold(WorkLock);
        LiveWorkers -= more - added;
    }
    if (added < more) Ramp.wanted = PoolRuns();  // the system gives no more
    Ramp.last = Clock::now();
    Running.result.fast.threads = std::max(1, PoolRuns());
}

}  // namespace fast
