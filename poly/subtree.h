// Where a walk starts and what the walks of one search share: the steps of a subtree,
// the roots with their weights and symmetries, the stop request and the counts.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "poly/search.h"

namespace poly {

// The most kinds a walk takes.
constexpr size_t MaxWalkKinds = 256;

// One step of a walk: the square decided and the orientation placed with its first
// square there (-1: the square is left empty).
struct Choice {
    int bit;
    int orientation;
};

// A subtree of the search: the steps that lead to it, from one of the roots.
struct Subtree {
    int root;
    std::vector<Choice> steps;
};

// Where a walk starts: a piece placed ahead (or none), the number of coverings each
// covering found stands for, and the symmetries under which its coverings are compared
// for classes.
struct Root {
    std::vector<Choice> steps;
    uint64_t weight = 1;
    std::vector<int> symmetries;  // indices into the layout's symmetries, identity left out
};

// What all walks of one search share: the stop request, the counts, the sink.
struct Shared {
    // The stop request, read at every step, on a cache line of its own: the counts
    // beside it change at every covering.
    alignas(64) std::atomic<bool> stop{false};
    alignas(64) std::atomic<bool> sinkStopped{false};
    std::atomic<uint64_t> coverings{0};
    std::atomic<uint64_t> classes{0};
    std::mutex sinkLock;
    const Sink* sink = nullptr;
    bool wantClasses = false;
    int threads = 0;  // the walks that run at once (0: not known)
};

}  // namespace poly
