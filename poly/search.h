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

}  // namespace poly
