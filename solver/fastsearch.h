// The fast covering search: it reports exactly the coverings of the literal search,
// in the same order, but with placements as bit masks, symmetric shapes searched for
// one covering of each set of images, wide shapes searched column by column with
// each subtree sorted back into scan order, and subtrees searched on several threads.
#pragma once

#include <chrono>
#include <cstdint>

// Runs the fast search on the current board, on SearchThreads threads (0: one per
// core), with the same preconditions and the same reports as the literal search.
void FastSearch();

// How long a search walks on the calling thread alone, counted from its first walk
// (its tables built), before it shares what is left with worker threads: a search
// over by then wakes no thread (0.5 ms; the tests set 0 to share at once).
extern std::chrono::microseconds SearchHandOver;

// Stops the worker threads of a running search and waits until they have ended;
// nothing when none run. Every way out of the program calls it before it ends, so
// that the exit never frees tables a worker still reads. Main thread only.
void StopSearchWorkers();

// Makes the worker threads of a running search wait (at their next poll) until it is
// called again with false; the main thread serves a key meanwhile. Main thread only.
void PauseSearchWorkers(bool pause);

// The placements tried so far by the worker threads of the running search, counted
// at their polls.
uint64_t SearchWorkerNodes();

// Called first by a new handler: on a worker thread of the search it throws
// std::bad_alloc, which ends the worker; the search then stops and its main thread
// calls the new handler in turn. Elsewhere it returns.
void LeaveIfSearchWorker();

// How the last fast search went, for the benchmark and the tests.
struct FastSearchStats {
    bool sorted;         // subtrees searched column by column and sorted back
    bool images;         // only one of each set of symmetric images searched
    int words;           // 64-bit words of a placement mask
    int threads;         // threads that searched
    int tasks;           // subtrees handed out
    uint64_t nodes;      // placements tried that fitted
    uint64_t handed;     // coverings the worker threads handed to the main thread
};
extern FastSearchStats LastFastSearch;
