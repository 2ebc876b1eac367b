// The covering search as a library call: a problem goes in as a value, the events of
// the search go out through a sink of procedure pointers, and a result comes back.
// The search covers the free squares of the shape in scan order with distinct allowed
// pieces, tried in piece table order and orientation table order, placing exactly the
// given number of them; every engine reports the same coverings in the same order.
//
// One search runs at a time in a process: the worker threads and their tables are
// kept by the library from one search to the next, so a call made while another
// search runs waits until that one has returned (a sink's procedure that started a
// search would wait for itself).
#pragma once

#include <chrono>
#include <cstdint>

#include "model/board.h"

// How long a search walks on the calling thread alone, counted from its first walk
// (its tables built), before it shares what is left with worker threads: a search
// over by then wakes no thread (the tests set 0 to share at once).
constexpr std::chrono::microseconds DefaultHandOver{500};

// A covering problem.
struct SearchProblem {
    uint8_t board[BoardCells + 2] = {};  // the bare shape: Free on every square to cover
    uint16_t blocked = 0;                // bit p: piece p may not be used
    int pieces = 0;                      // pieces per covering
    // The duplicate filter: of two coverings that are images of each other only the
    // one whose piece on the first reference square comes no later in piece order
    // than its piece on the second is accepted. The pair is the symmetry analysis's.
    bool filter = false;
    uint8_t symmetryCount = 0;           // 0: the shape has no symmetry, the filter accepts all
    uint16_t symmetryPair[2] = {0, 0};
    int threads = 0;                     // worker threads the search may use, 0: one per core
    bool literal = false;                // the search of the definition, step by step, on one thread
    // Only count: a null covering procedure in the sink then lets the threads that
    // find the coverings count them themselves, and judge them with classJudge.
    bool countOnly = false;
    uint64_t limit = 0;                  // stop once this many coverings are accepted, 0: never
    std::chrono::microseconds handOver = DefaultHandOver;
    // In a count without a covering procedure: called for every accepted covering by
    // its placement words, on whichever thread found it; those it holds for are
    // counted in the result's classes. Safe to call on several threads at once.
    bool (*classJudge)(const uint16_t* words, int n) = nullptr;
};

// Four words per placement, as the placement array of the store keeps them: piece
// index, letter, orientation run start, anchor.
constexpr int SearchEntryWords = 4;

// Where a search is: the placements now on the board. The sink asks for the board
// only when it wants it, since painting it costs more than most steps of the search.
struct SearchView {
    void* engine;
    int placed;  // placements on the board
    // Writes the bare shape with the placements on it into board (BoardCells + 2
    // bytes), and when entries is not null their SearchEntryWords words each.
    void (*paint)(void* engine, uint8_t* board, uint16_t* entries);
    // The coverings accepted so far, and of them those the class judge held for, as
    // far as the main thread of the search has them (a count by the workers adds a
    // subtree's once it is done).
    uint64_t accepted = 0, classes = 0;
};

// What a progress poll asks of the search.
enum class SearchPoll { Continue, StopNow, StopAfterNext };

// How a search ended.
enum class SearchStop {
    Whole,      // every covering was found
    Asked,      // the sink asked to stop (a poll, or a covering procedure that said false)
    AfterNext,  // the covering after a poll's StopAfterNext was accepted
    Limit,      // the problem's limit of coverings was reached
};

// How the fast search went, for the benchmark and the tests.
struct FastSearchStats {
    bool sorted;         // subtrees searched column by column and sorted back
    bool images;         // only one of each set of symmetric images searched
    int words;           // 64-bit words of a placement mask
    int threads;         // threads that searched
    int tasks;           // subtrees handed out
    uint64_t nodes;      // placements tried that fitted
    uint64_t handed;     // coverings the worker threads handed to the main thread
};

struct SearchResult {
    uint64_t count = 0;    // coverings accepted
    uint64_t classes = 0;  // of them, those the class judge held for
    SearchStop stop = SearchStop::Whole;
    FastSearchStats fast = {};  // zero after the literal search
};

// The events of a search, all on the calling thread; every procedure may be null.
struct SearchSink {
    void* context = nullptr;
    // A covering the filter accepts, by its placement words, the view at it; false
    // stops the search now.
    bool (*covering)(void* context, const uint16_t* words, int n, const SearchView& view) = nullptr;
    // The progress poll: first before anything else, then regularly while the search
    // runs (the workers keep walking unless the sink pauses them).
    SearchPoll (*poll)(void* context, const SearchView& view) = nullptr;
    // The end, with the view the search stopped at (the bare shape when whole).
    void (*end)(void* context, const SearchResult& result, const SearchView& view) = nullptr;
};

// True when the piece (or free square) coded atA comes no later in piece order than
// the one coded atB: the order of the reference pair that the duplicate filter
// accepts.
bool CodesInFilterOrder(uint8_t atA, uint8_t atB);

// True when the problem's duplicate filter accepts a covering whose reference squares
// hold these codes: always with the filter off or on a shape without symmetry.
bool FilterAcceptsCodes(const SearchProblem& problem, uint8_t atA, uint8_t atB);

// Runs one search. Nothing is reported for a problem of no pieces.
SearchResult SearchCoverings(const SearchProblem& problem, const SearchSink& sink);

// Stops the worker threads of a running search and waits until they have ended;
// nothing when none run. Every way out of a program calls it before it ends, so that
// the exit never frees tables a worker still reads. Main thread only.
void StopSearchWorkers();

// Makes the worker threads of a running search wait (at their next poll) until it is
// called again with false; for a sink that serves a key inside its poll.
void PauseSearchWorkers(bool pause);

// The placements tried so far by the worker threads of the running search, counted
// at their polls.
uint64_t SearchWorkerNodes();

// Called first by a new handler: on a worker thread of the search it throws
// std::bad_alloc, which ends the worker; the search then stops and its main thread
// calls the new handler in turn. Elsewhere it returns.
void LeaveIfSearchWorker();
