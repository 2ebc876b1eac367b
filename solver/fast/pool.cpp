// The kept thread pool: threads parked from one job to the next, woken a few at a
// time, that run one job of the caller's.
#include "solver/fast/pool.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <semaphore>
#include <system_error>
#include <thread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace fast {

thread_local bool OnWorker;

namespace {

// How long the threads woken ahead of a job wait for it awake.
constexpr auto PrimeTime = std::chrono::milliseconds(2);

// What tells the current job to stop.
void (*JobCanceller)() = nullptr;

// The threads that the address space limit leaves room for: each takes a stack, and
// at least half of what is left stays for the search's own tables and coverings.
// Under a limit the threads share one heap: the C library would reserve 64 MB of
// address space for each thread's own.
int ThreadsTheMemoryAllows(int wanted) {
    rlimit space{}, stack{};
    if (getrlimit(RLIMIT_AS, &space) != 0 || space.rlim_cur == RLIM_INFINITY) return wanted;
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 1);
#endif
    const uint64_t stackBytes =
        getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY ? stack.rlim_cur : uint64_t{8} << 20;
    uint64_t pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const uint64_t used = pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    if (used >= space.rlim_cur) return 0;
    const uint64_t perThread = stackBytes + (uint64_t{1} << 20);
    return static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(wanted), (space.rlim_cur - used) / 2 / perThread));
}

// The threads of the search besides the main thread, kept from one search to the
// next: starting a thread and ending it again costs far more than waking a parked
// one, and most searches are short. Each thread
// waits on a semaphore of its own, so that a job wakes only the threads it wants and
// they do not queue for one lock. The main thread alone hands out jobs, waits for
// them and ends the threads. A parked core can take a millisecond to wake: a thread
// that wakes after its job was closed goes back to sleep without it, so that closing
// a job waits only for the threads that run it.
struct PoolSeat {
    std::binary_semaphore go{0};  // a job, or the end
    bool pending = false;         // woken, and not yet awake; under the pool's lock
    uint64_t joined = 0;          // the last job it ran; under the pool's lock
};
struct ThreadPool {
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<PoolSeat>> seats;  // one per thread
    uint64_t job = 0;              // the current job's number; under lock
    std::function<void()> body;    // the current job; not changed while it runs
    // The job a thread that wakes now runs, 0 for none, and the threads wanted for it
    // (the first runs of threads): changed under lock, read without it by the threads
    // that wait awake.
    std::atomic<uint64_t> openJob{0};
    std::atomic<int> runs{0};
    int woken = 0;                 // of those, the first woken so far; under lock
    std::atomic<int> running{0};   // threads that run it now; changed under lock
    std::mutex lock;
    std::condition_variable idle;  // the job's last run is over
    std::atomic<bool> closing{false};  // changed under lock
    // Threads woken ahead of a job wait for it awake until primedUntil rather than
    // asleep, so that it starts at once; how many are woken so.
    Clock::time_point primedUntil;  // under lock
    int primeRuns = 0, primeWoken = 0;  // under lock
};
// Never destroyed: at the exit its threads are left parked on its semaphores.
ThreadPool& Pool = *new ThreadPool;

// Threads marked under the pool's lock to be woken, woken once the lock is released
// (declare it before the lock): a wake-up is a system call that may wait for a parked
// core, and the others would wait for the lock meanwhile.
struct Wakes {
    PoolSeat* seats[2];
    int count = 0;
    ~Wakes() {
        for (int i = 0; i < count; ++i) seats[i]->go.release();
    }
};

void WakeMore(Wakes& wakes);
void PrimeMore(Wakes& wakes);

// Has the thread join the current job if it is open, wants the thread and the thread
// has not run it yet. Under pool->lock.
bool JoinJob(ThreadPool* pool, PoolSeat* seat, int index, Wakes& wakes) {
    const uint64_t job = pool->openJob;
    if (job == 0 || index >= pool->runs || seat->joined == job) return false;
    seat->joined = job;
    ++pool->running;
    WakeMore(wakes);
    return true;
}

// A thread of the pool: runs the job it is woken for, while it is open and wants it,
// once, until the pool closes. A thread still asleep when its job closed may wake in
// the next one, which counts it only among the threads it wants; one that woke by
// itself into a job is not woken for it again. Each thread that joins a job wakes the
// next ones wanted, so that the wake-ups, each a system call and for a parked core a
// long wait, spread out. A thread woken ahead of a job (PrimePool) waits for it awake
// and joins it without being woken again.
void PoolThread(ThreadPool* pool, PoolSeat* seat, int index) {
    OnWorker = true;
    for (;;) {
        seat->go.acquire();
        Clock::time_point until;
        bool joined;
        {
            Wakes wakes;
            std::lock_guard<std::mutex> hold(pool->lock);
            seat->pending = false;
            if (pool->closing) return;
            joined = JoinJob(pool, seat, index, wakes);
            until = pool->primedUntil;
            if (!joined && until > Clock::now()) PrimeMore(wakes);
        }
        // Woken ahead of a job: wait for it awake, giving the core up to any other
        // thread that wants it, until the prime is over.
        while (!joined && Clock::now() < until) {
            if (pool->closing.load()) return;
            const uint64_t job = pool->openJob.load();
            if (job != 0 && job != seat->joined && index < pool->runs) {
                Wakes wakes;
                std::lock_guard<std::mutex> hold(pool->lock);
                if (pool->closing) return;
                joined = JoinJob(pool, seat, index, wakes);
            } else {
                std::this_thread::yield();
            }
        }
        if (!joined) continue;
        pool->body();
        std::lock_guard<std::mutex> hold(pool->lock);
        if (--pool->running == 0) pool->idle.notify_all();
    }
}

// Makes the pool count threads strong where it has fewer, as far as the address
// space limit leaves room and the system gives threads (under a limit it may give
// fewer, or none: the main thread then searches alone).
void GrowPool(int count) {
    const int have = static_cast<int>(Pool.threads.size());
    if (count <= have) return;
    // The job's threads are done before the exit frees the tables they read, and the
    // threads end before a fork: the new process would have none of them, yet a pool
    // and a leak checker that count them.
    static const bool watching = (std::atexit(LeavePool), pthread_atfork(ClosePool, nullptr, nullptr), true);
    (void)watching;
    const int more = ThreadsTheMemoryAllows(count - have);
    for (int i = 0; i < more; ++i) {
        const int index = static_cast<int>(Pool.threads.size());
        {
            std::lock_guard<std::mutex> hold(Pool.lock);
            Pool.seats.push_back(std::make_unique<PoolSeat>());
        }
        try {
            Pool.threads.emplace_back(PoolThread, &Pool, Pool.seats.back().get(), index);
        } catch (const std::system_error&) {
            std::lock_guard<std::mutex> hold(Pool.lock);
            Pool.seats.pop_back();
            break;
        }
    }
}

// Marks thread i to be woken unless it is still to wake from before. Under Pool.lock.
void MarkToWake(size_t i, Wakes& wakes) {
    PoolSeat& seat = *Pool.seats[i];
    if (seat.pending) return;
    seat.pending = true;
    wakes.seats[wakes.count++] = &seat;
}

// Wakes thread i at once, unless it is still to wake from before. Under Pool.lock.
void WakeNow(size_t i) {
    Wakes wakes;
    MarkToWake(i, wakes);
}

// Wakes the next two threads that the job wants, unless they have joined it already.
// Under Pool.lock.
void WakeMore(Wakes& wakes) {
    for (int k = 0; k < 2 && Pool.woken < Pool.runs; ++k) {
        const size_t i = static_cast<size_t>(Pool.woken++);
        if (Pool.seats[i]->joined != Pool.job) MarkToWake(i, wakes);
    }
}

// Wakes the next two threads of a prime. Under Pool.lock.
void PrimeMore(Wakes& wakes) {
    for (int k = 0; k < 2 && Pool.primeWoken < Pool.primeRuns; ++k) MarkToWake(static_cast<size_t>(Pool.primeWoken++), wakes);
}

}  // namespace

// Wakes up to count of the threads the pool has ahead of a job that may come within
// the time given, so that they are awake when it does: a parked core takes up to a
// millisecond to wake. They wait for it awake, then go back to sleep. True when it
// woke any.
bool PrimePool(int count) {
    Wakes wakes;
    std::lock_guard<std::mutex> hold(Pool.lock);
    if (Pool.openJob != 0 || Pool.threads.empty()) return false;
    Pool.primedUntil = Clock::now() + PrimeTime;
    Pool.primeRuns = std::min(count, static_cast<int>(Pool.threads.size()));
    Pool.primeWoken = 0;
    PrimeMore(wakes);
    return true;
}

// Has up to count more threads run the current job and returns how many will.
int AddRuns(int count) {
    GrowPool(Pool.runs + count);
    const int runs = std::min(count, static_cast<int>(Pool.threads.size()) - Pool.runs);
    if (runs <= 0) return 0;
    Wakes wakes;
    std::lock_guard<std::mutex> hold(Pool.lock);
    Pool.runs += runs;
    WakeMore(wakes);
    return runs;
}

// Has up to count threads run body, a new job, and returns how many will.
int StartPool(int count, std::function<void()> body) {
    {
        std::lock_guard<std::mutex> hold(Pool.lock);
        Pool.body = std::move(body);
        ++Pool.job;
        Pool.runs = 0;
        Pool.woken = 0;
        Pool.openJob = Pool.job;
    }
    return AddRuns(count);
}

// The threads the pool has.
int PoolSize() { return static_cast<int>(Pool.threads.size()); }

int PoolRuns() { return Pool.runs.load(); }

void SetJobCanceller(void (*cancel)()) { JobCanceller = cancel; }

// Waits until the pool's threads have run the current job; with cancel the search
// is told to stop first.
void JoinPool(bool cancel) {
    if (cancel && JobCanceller != nullptr) JobCanceller();
    std::unique_lock<std::mutex> hold(Pool.lock);
    Pool.openJob = 0;
    // The last runs are about to end: wait for them awake a while.
    hold.unlock();
    WaitAwake([] { return Pool.running.load() == 0; }, MainWait);
    hold.lock();
    Pool.idle.wait(hold, [] { return Pool.running == 0; });
    Pool.body = nullptr;
    Pool.runs = 0;
    Pool.woken = 0;
}

// Stops the current job and ends the pool's threads.
void ClosePool() {
    JoinPool(true);
    {
        std::lock_guard<std::mutex> hold(Pool.lock);
        Pool.closing = true;
        for (size_t i = 0; i < Pool.threads.size(); ++i) WakeNow(i);
    }
    for (std::thread& t : Pool.threads) t.join();
    Pool.threads.clear();
    Pool.seats.clear();
    Pool.closing = false;
    Pool.primeRuns = Pool.primeWoken = 0;
}

// At the exit: stops the current job and waits for it, and leaves the parked threads
// to end with the process. Each would have to be woken and scheduled to end, which
// on a busy machine held the exit up.
void LeavePool() {
    JoinPool(true);
    std::lock_guard<std::mutex> hold(Pool.lock);
    for (std::thread& t : Pool.threads) t.detach();
    Pool.threads.clear();
}

}  // namespace fast
