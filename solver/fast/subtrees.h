// Subtrees of the literal order: what each holds, how they are walked, sorted back and merged.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "solver/fast/reports.h"
#include "solver/fast/walk.h"

namespace fast {

struct Subtree {
    uint16_t prefix[PieceCount];
    int length;
    std::vector<uint16_t> found;  // coverings of n placements each, in literal order
    // In a count by the workers: the coverings its worker counted, and of them those
    // the class judge held for.
    uint64_t counted, classes;
    bool done;    // read and written through IsDone and SetDone
    bool failed;  // its worker ran out of memory; the main thread searches it again
};

// A subtree's end. A worker that collects a subtree's coverings sets it without the
// lock, after its coverings are in place: the main thread reads them once it sees it.
inline bool IsDone(Subtree& t) { return std::atomic_ref<bool>(t.done).load(); }
inline void SetDone(Subtree& t) { std::atomic_ref<bool>(t.done).store(true); }
inline std::vector<Subtree> Subtrees;
// Adds the prefix a walk has reached as a subtree.
bool PrefixEmit(Walker& w);
// Collects a covering into the vector behind the walker: one that the filter accepts
// or, over images, any (an image of a rejected one may be accepted).
bool CollectEmit(Walker& w);
// Puts every covering's placements into placement order and the coverings into the
// literal order.
void SortCoverings(std::vector<uint16_t>& found);
// Replaces the coverings of a subtree over images by every covering they and their
// images make that the filter accepts, in the literal order. Any thread.
void MakeImages(std::vector<uint16_t>& found);
// Puts a searched subtree's coverings into the literal order: over images, with
// their images made.
void SortSubtree(std::vector<uint16_t>& found);
// The coverings of the subtrees over images searched so far, in the literal order,
// as runs merged two by two as they come (subtrees.cpp). Main thread only.
extern std::vector<std::vector<uint16_t>> SortedRuns;
// Adds a subtree's coverings, in the literal order, to the merged runs; leaves it empty.
void AddRun(std::vector<uint16_t>& found);
// Hands each covering of the runs to each, merged into the literal order, until each
// returns false; false then.
template <typename Each>
bool EachInRuns(Each each) {
    const int n = Prepared.n;
    struct Head {
        const uint16_t* at;
        const uint16_t* end;
    };
    // A heap of the runs' next coverings, the least on top.
    std::vector<Head> heads;
    for (const std::vector<uint16_t>& run : SortedRuns)
        if (!run.empty()) heads.push_back({run.data(), run.data() + run.size()});
    auto later = [n](const Head& a, const Head& b) { return std::lexicographical_compare(b.at, b.at + n, a.at, a.at + n); };
    std::make_heap(heads.begin(), heads.end(), later);
    bool going = true;
    while (going && !heads.empty()) {
        std::pop_heap(heads.begin(), heads.end(), later);
        Head& h = heads.back();
        going = each(h.at);
        h.at += n;
        if (h.at == h.end) heads.pop_back();
        else std::push_heap(heads.begin(), heads.end(), later);
    }
    return going;
}
// Reports the coverings of the runs merged into the literal order; false when the
// search must stop.
bool ReportRuns();
// Walks the subtree below a prefix column by column: the whole shape, or a partial
// cover with squares left free; false when it was stopped.
bool WalkColumns(const Order<1>& o, const Subtree& t, Walker& w);

// Adds as subtrees the prefixes of target placements that follow the count placements
// of seed in the literal order, walked in the order o; their walk's placements are
// added to nodes. False when the search was stopped meanwhile.
template <int K>
bool AddPrefixes(const Order<K>& o, const uint16_t* seed, int count, int target, uint64_t& nodes) {
    Walker w{};
    w.target = target;
    w.nextPoll = PollInterval;
    w.emit = PrefixEmit;
    w.poll = MainPoll;
    Mask<K> covered;
    uint32_t used;
    Seed(o, w, seed, count, covered, used);
    const bool whole = Walk(o, w, covered, used, count);
    nodes += w.nodes;
    return whole;
}
// Walks the subtree below a prefix in the given order; false when it was stopped.
template <int K>
bool WalkTask(const Order<K>& o, const Subtree& t, Walker& w) {
    // Over images, the prefix begins with a placement of the chosen piece.
    const int mirror = Prepared.images ? Prepared.mirrored[t.prefix[0]] : 0;
    w.mirror = mirror != 0 ? o.mirror[mirror - 1].data() : nullptr;
    Mask<K> covered;
    uint32_t used;
    if (!Seed(o, w, t.prefix, t.length, covered, used)) return true;
    w.target = Prepared.n;
    if (t.length == Prepared.n) return w.emit(w);
    return Walk(o, w, covered, used, t.length);
}
// Walks a subtree whose coverings are collected: in the other order when subtrees
// are sorted back, else (a search over images) in scan order.
template <int K>
bool WalkCollected(const Order<K>& rows, const Order<1>& cols, const Subtree& t, Walker& w) {
    return Prepared.sorted ? WalkColumns(cols, t, w) : WalkTask(rows, t, w);
}

// Walks a subtree on the main thread, its coverings collected in t.found (or handed
// to another emit), polling every so many placements; false when the walk stopped.
template <int K>
bool WalkHere(const Order<K>& rows, const Order<1>& cols, Subtree& t, PollProc poll = MainPoll,
              uint64_t pollEvery = PollInterval, EmitProc emit = CollectEmit) {
    Walker w{};
    GiveDeadEnds(w, rows, cols);
    w.nextPoll = 0;
    w.pollEvery = pollEvery;
    w.emit = emit;
    w.poll = poll;
    w.sink = &t.found;
    const bool whole = WalkCollected(rows, cols, t, w);
    Running.result.fast.nodes += w.nodes;
    return whole;
}

// Collects the coverings of every subtree on the main thread; false when the search
// was stopped.
template <int K>
bool CollectHere(const Order<K>& rows, const Order<1>& cols, bool (*each)(Subtree& t)) {
    for (Subtree& t : Subtrees)
        if (!WalkHere(rows, cols, t) || !each(t)) return false;
    return true;
}

}  // namespace fast
