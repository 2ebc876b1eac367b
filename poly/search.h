// The covering search over any polyomino set, as a library: a problem in, events out
// through a sink, a result back. It keeps no state between calls; two searches may run
// at once in one process.
//
// A covering covers every required square of the board and any of its optional ones,
// with each kind of piece used within its range of copies. Copies of a kind are alike:
// coverings that differ only by which copy lies where are one covering. Classes are
// taken under the board's own turns and mirrors; a mirror counts only where it maps
// the set onto itself (always in a free set; in a one-sided set when every kind's
// mirror image is a kind of the set with the same copies).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "poly/problem.h"

namespace poly {

// One piece of a covering: its kind (an index into the problem's kinds) and its
// squares as board rows and columns.
struct PlacedPiece {
    int kind;
    std::vector<Cell> cells;
};

// What the search tells its caller while it runs.
struct Progress {
    uint64_t coverings;  // found so far, every covering counted
    uint64_t classes;    // classes found so far (when asked for)
    double seconds;
};

// The sink: procedures the search calls, each given the context. Any may be null.
// covering is called for each covering (one of each class when classes are asked for),
// one call at a time, from the search's threads; false stops the search. progress is
// called from the calling thread about every progressSeconds; false stops the search.
struct Sink {
    void* context = nullptr;
    bool (*covering)(void* context, const std::vector<PlacedPiece>& pieces) = nullptr;
    bool (*progress)(void* context, const Progress& progress) = nullptr;
    double progressSeconds = 0.25;
};

struct SearchOptions {
    int threads = 1;        // worker threads, at least 1
    bool classes = false;   // count the classes (and hand the sink one covering of each)
};

enum class StopReason { Finished, Sink, Error };

struct SearchResult {
    uint64_t coverings = 0;  // every covering (64-bit)
    uint64_t classes = 0;    // the classes, when asked for
    StopReason stop = StopReason::Finished;
    std::string error;       // when stop is Error: why the problem cannot be searched
    int symmetries = 1;      // the size of the group the classes are taken under
};

// Searches the problem.
SearchResult Search(const Problem& problem, const SearchOptions& options, const Sink& sink);

// ---- The fixed split, for long searches ------------------------------------------------
//
// A split search cuts the walk into a fixed ordered list of subtrees (prefixes of the
// walk, in its own order), chosen from the problem alone and whether every covering
// is listed: never from the thread count, the machine or the time. Each subtree has an
// estimated size (the walk's nodes below it, from random paths on a fixed seed), for
// the parts of a search and its share done. A search over a set of the subtrees
// reports each one searched to its end with its counts, so that a search can be cut
// into parts, stopped and resumed without losing or repeating a covering.

struct SubtreeRange {
    uint64_t begin = 0, end = 0;  // subtrees begin to end - 1
};

struct SubtreeCounts {
    uint64_t index = 0;
    uint64_t coverings = 0;
    uint64_t classes = 0;
    double seconds = 0;  // the walk's time in it, on its thread
};

// The sink of a split search. covering (when not null: a listing) gets each covering
// handed out with its subtree, in the order of the walk on any thread count (the
// subtrees in the order of the set); done gets each subtree searched to its end, in a
// listing in order and before the coverings of any later subtree, in a count in any
// order. Both one call at a time. progress is called from the calling thread about
// every progressSeconds with the counts of this search so far. A false stops the search.
struct SplitSink {
    void* context = nullptr;
    bool (*covering)(void* context, uint64_t subtree, const std::vector<PlacedPiece>& pieces) = nullptr;
    void (*done)(void* context, const SubtreeCounts& done) = nullptr;
    bool (*progress)(void* context, const Progress& progress) = nullptr;
    double progressSeconds = 0.25;
};

struct SplitOptions {
    bool listing = false;  // every covering (one of each class with classes) goes to the sink
    bool classes = false;  // count the classes
    int threads = 1;       // for the sizes of the subtrees (which do not depend on it)
};

struct SplitSearch;

// The estimate of a search (or a part) from random paths and a short sampling.
struct SearchEstimate {
    double coverings = 0;     // the expected count (every covering)
    double coveringsLow = 0, coveringsHigh = 0;  // the count likely between these
    double classes = 0;       // roughly, the coverings over the symmetries
    double nodes = 0;         // the walk's size
    double seconds = -1;      // the time on the threads given; -1: not measured
    double sampledSeconds = 0;
    uint64_t probes = 0;
};

struct SplitSearch {
    std::string error;            // not empty: the problem cannot be searched (and why)
    int symmetries = 1;
    std::vector<double> weights;  // per subtree, in order: the estimated size
    std::shared_ptr<void> state;  // the tables and the subtrees, for the searches below
    SearchResult (*search)(const SplitSearch& split, const std::vector<SubtreeRange>& set, int threads,
                           const SplitSink& sink) = nullptr;
    SearchEstimate (*estimate)(const SplitSearch& split, SubtreeRange range, int threads, double seconds) = nullptr;
};

// Lays the problem out and splits its walk.
SplitSearch MakeSplitSearch(const Problem& problem, const SplitOptions& options);

// Searches the subtrees of the set (in the order given) on the threads.
SearchResult SearchSubtrees(const SplitSearch& split, const std::vector<SubtreeRange>& set, int threads,
                            const SplitSink& sink);

// Estimates the count and the time of the range's subtrees: a fixed number of random
// paths from a fixed seed, and a run of a sample of the subtrees for at most about
// seconds to measure the pace.
SearchEstimate EstimateSubtrees(const SplitSearch& split, SubtreeRange range, int threads, double seconds);

}  // namespace poly
