// Subtrees of the literal order: their prefixes, the coverings collected from them, sorted
// back into the literal order, made from their images, and merged.
#include "solver/fast/subtrees.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/fast/reports.h"

namespace fast {

// Adds the prefix a walk has reached as a subtree.
bool PrefixEmit(Walker& w) {
    Subtree& t = Subtrees.emplace_back();
    std::copy(w.stack, w.stack + w.target, t.prefix);
    t.length = w.target;
    t.counted = t.classes = 0;
    t.done = false;
    t.failed = false;
    return true;
}

// Collects a covering into the vector behind the walker: one that the filter accepts
// or, over images, any (an image of a rejected one may be accepted).
bool CollectEmit(Walker& w) {
    if (!Prepared.images && !Accepted(w.stack)) return true;
    auto& out = *static_cast<std::vector<uint16_t>*>(w.sink);
    out.insert(out.end(), w.stack, w.stack + w.target);
    return true;
}

// Puts every covering's placements into placement order and the coverings into the
// literal order. Placement numbers follow the literal order, so both are sorts by
// number.
void SortCoverings(std::vector<uint16_t>& found) {
    const int n = Prepared.n;
    const size_t count = found.size() / n;
    for (size_t c = 0; c < count; ++c) std::sort(found.begin() + c * n, found.begin() + (c + 1) * n);
    std::vector<uint32_t> order(count);
    for (size_t c = 0; c < count; ++c) order[c] = static_cast<uint32_t>(c);
    const uint16_t* base = found.data();
    std::sort(order.begin(), order.end(), [base, n](uint32_t a, uint32_t b) {
        return std::lexicographical_compare(base + a * n, base + (a + 1) * n, base + b * n, base + (b + 1) * n);
    });
    // A covering made twice (over images, one that is its own mirror image: see
    // MirrorOrder) is kept once.
    std::vector<uint16_t> sortedFound;
    sortedFound.reserve(found.size());
    for (size_t c = 0; c < count; ++c) {
        const uint16_t* cover = base + order[c] * n;
        if (!sortedFound.empty() && std::equal(cover, cover + n, sortedFound.end() - n)) continue;
        sortedFound.insert(sortedFound.end(), cover, cover + n);
    }
    found.swap(sortedFound);
}

// Replaces the coverings of a subtree over images by every covering they and their
// images make that the filter accepts, in the literal order. Any thread.
void MakeImages(std::vector<uint16_t>& found) {
    const int n = Prepared.n;
    std::vector<uint16_t> all;
    for (size_t c = 0; c < found.size(); c += n) {
        const uint16_t* cover = found.data() + c;
        int chosen = 0;
        while (Prepared.moves[cover[chosen]].empty()) ++chosen;
        for (uint8_t g : Prepared.moves[cover[chosen]]) {
            const size_t at = all.size();
            for (int i = 0; i < n; ++i) all.push_back(ImageOf(g, cover[i]));
            if (!Accepted(all.data() + at)) all.resize(at);
        }
    }
    SortCoverings(all);
    found.swap(all);
}

// Puts a searched subtree's coverings into the literal order: over images, with
// their images made.
void SortSubtree(std::vector<uint16_t>& found) {
    if (Prepared.images) MakeImages(found);
    else SortCoverings(found);
}

// The coverings of the subtrees over images searched so far, in the literal order,
// as runs merged two by two as they come: SortedRuns[l] is empty or holds about 2^l
// subtrees' coverings, so that each covering is copied once per level and few runs
// are left to merge while they are reported. Main thread only.
std::vector<std::vector<uint16_t>> SortedRuns;

namespace {

// Merges two runs of coverings in the literal order.
std::vector<uint16_t> MergeRuns(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    const int n = Prepared.n;
    std::vector<uint16_t> out(a.size() + b.size());
    const uint16_t *x = a.data(), *xEnd = x + a.size(), *y = b.data(), *yEnd = y + b.size();
    uint16_t* to = out.data();
    while (x != xEnd && y != yEnd) {
        const uint16_t*& least = std::lexicographical_compare(y, y + n, x, x + n) ? y : x;
        to = std::copy(least, least + n, to);
        least += n;
    }
    to = std::copy(x, xEnd, to);
    std::copy(y, yEnd, to);
    return out;
}

}  // namespace

// Adds a subtree's coverings, in the literal order, to the runs; leaves it empty.
void AddRun(std::vector<uint16_t>& found) {
    std::vector<uint16_t> run;
    run.swap(found);
    if (run.empty()) return;
    for (size_t level = 0;; ++level) {
        if (level == SortedRuns.size()) SortedRuns.emplace_back();
        if (SortedRuns[level].empty()) {
            SortedRuns[level].swap(run);
            return;
        }
        run = MergeRuns(SortedRuns[level], run);
        std::vector<uint16_t>().swap(SortedRuns[level]);
    }
}

// Reports the coverings of the runs merged into the literal order; false when the
// search must stop.
bool ReportRuns() { return EachInRuns(DeliverChecked); }

// Walks the subtree below a prefix column by column: the whole shape, or a partial
// cover with squares left free; false when it was stopped.
bool WalkColumns(const Order<1>& o, const Subtree& t, Walker& w) {
    if (Prepared.leftOver == 0) return WalkTask(o, t, w);
    Mask<1> covered;
    uint32_t used;
    if (!Seed(o, w, t.prefix, t.length, covered, used)) return true;
    w.target = Prepared.n;
    int lastAnchor = -1;
    for (int i = 0; i < t.length; ++i) lastAnchor = std::max<int>(lastAnchor, Prepared.rowIndex[Prepared.placements[t.prefix[i]].anchor]);
    if (t.length == Prepared.n) return w.emit(w);
    return WalkLeavingFree(o, w, covered.w[0], used, t.length, Prepared.leftOver, lastAnchor, BoardCells);
}

}  // namespace fast
