// The kept thread pool: threads parked from one job to the next, each on a semaphore
// of its own, woken a few at a time, that run one job of the caller's at a time. The
// main thread alone starts jobs, waits for them and ends the threads.
#pragma once

#include <chrono>
#include <functional>

#include "solver/fast/tuning.h"

namespace fast {

// True on the threads of the pool.
extern thread_local bool OnWorker;

// Wakes up to count of the pool's threads ahead of a job that may come soon, so that
// they are awake when it does; true when it woke any.
bool PrimePool(int count);

// Has up to count threads run body, a new job, and returns how many will; the pool
// grows as far as the address space limit and the system allow.
int StartPool(int count, std::function<void()> body);

// Has up to count more threads run the current job and returns how many will.
int AddRuns(int count);

// The threads the pool has, and of them those the current job wants.
int PoolSize();
int PoolRuns();

// What JoinPool(true) calls first to tell the current job to stop.
void SetJobCanceller(void (*cancel)());

// Waits until the pool's threads have run the current job; with cancel the job is
// told to stop first.
void JoinPool(bool cancel);

// Stops the current job and ends the pool's threads.
void ClosePool();

// At the exit: stops the current job and waits for it, and leaves the parked threads
// to end with the process.
void LeavePool();

// Waits awake, giving the core no rest, until done() or for limit at most; returns
// how long it waited. A core that sleeps may take a tenth of a millisecond or more to
// wake, which the end of a short search would wait for.
template <typename Done>
Clock::duration WaitAwake(Done done, Clock::duration limit) {
    const auto start = Clock::now();
    auto now = start;
    while (!done() && now - start < limit) {
        __builtin_ia32_pause();
        now = Clock::now();
    }
    return now - start;
}

}  // namespace fast
