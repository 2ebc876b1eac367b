// The walk: a depth-first search that always covers the first free square of the
// layout (or, when it is optional, also leaves it empty), with the board as a bit
// string and the pieces' placements as windows of M words from their first square.
// A placement is tried only if it leaves no closed-off free region that pieces of the
// set cannot fill.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "poly/bits.h"
#include "poly/layout.h"
#include "poly/search.h"

namespace poly {

// One step of a walk: the square decided and the entry placed there (-1: left empty).
struct Choice {
    int bit;
    int entry;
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
    std::atomic<bool> stop{false};
    std::atomic<bool> sinkStopped{false};
    std::atomic<uint64_t> coverings{0};
    std::atomic<uint64_t> classes{0};
    std::mutex sinkLock;
    const Sink* sink = nullptr;
    bool wantClasses = false;
};

// The tables of one search in windows of M words, read by all its walks.
template <int M>
struct Tables {
    const Layout* layout = nullptr;
    const Problem* problem = nullptr;
    std::vector<Bits<M>> orientMask;  // per orientation
    std::vector<int> entryKind;       // per entry
    std::vector<uint64_t> start;      // the board's words before any step: set where no square
    std::vector<uint64_t> required;   // the required squares' bits
    int words = 0;
    Bits<M> known;                    // window bits whose neighbours all lie in the window
    int stride = 0;
    bool optionalMode = false;
    int minOrder = 0, sameOrder = 0;
    int floodSteps = 0;
    std::vector<Root> roots;

    void Build(const Layout& l, const Problem& p) {
        layout = &l;
        problem = &p;
        stride = l.stride;
        optionalMode = l.anyOptional;
        minOrder = l.minOrder;
        sameOrder = l.anyOptional ? 0 : l.sameOrder;
        floodSteps = 2 * std::max(minOrder, sameOrder);
        for (const Orientation& o : l.orientations) {
            Bits<M> m = Bits<M>::Zero();
            for (int off : o.offsets)
                if (off < 64 * M) m.w[off / 64] |= uint64_t{1} << (off % 64);
            orientMask.push_back(m);
        }
        for (int e : l.entries) entryKind.push_back(l.orientations[static_cast<size_t>(e)].kind);
        words = l.bits / 64 + M + 2;
        start.assign(static_cast<size_t>(words), ~uint64_t{0});
        required.assign(static_cast<size_t>(words), 0);
        for (int b = 0; b < l.bits; ++b) {
            const uint8_t s = l.square[static_cast<size_t>(b)];
            if (s != 0) start[static_cast<size_t>(b / 64)] &= ~(uint64_t{1} << (b % 64));
            if (s == 1) required[static_cast<size_t>(b / 64)] |= uint64_t{1} << (b % 64);
        }
        known = Bits<M>::Zero();
        for (int b = 0; b < 64 * M - stride; ++b) known.w[b / 64] |= uint64_t{1} << (b % 64);
    }
};

template <int M>
class Walker {
public:
    Walker(const Tables<M>& t, Shared& shared) : t_(t), shared_(shared) {
        occ_.resize(static_cast<size_t>(t.words));
        used_.resize(t.problem->kinds.size());
        stack_.resize(static_cast<size_t>(t.layout->bits) + 1);
        keys_.reserve(64);
        images_.reserve(64);
    }

    // Walks one subtree to its end (or a stop).
    void Run(const Subtree& subtree) {
        Reset(subtree);
        Walk(0);
    }

    // Lists the subtrees at depth extra below the root's steps, in the walk's order.
    void Collect(int root, int extra, std::vector<Subtree>* out) {
        Subtree s{root, t_.roots[static_cast<size_t>(root)].steps};
        Reset(s);
        collect_ = out;
        depthLimit_ = depth_ + extra;
        Walk(0);
        collect_ = nullptr;
        depthLimit_ = 1 << 30;
    }

private:
    void Reset(const Subtree& subtree) {
        std::copy(t_.start.begin(), t_.start.end(), occ_.begin());
        std::fill(used_.begin(), used_.end(), 0);
        depth_ = 0;
        root_ = &t_.roots[static_cast<size_t>(subtree.root)];
        for (const Choice& c : subtree.steps) {
            if (c.entry < 0) {
                occ_[static_cast<size_t>(c.bit / 64)] |= uint64_t{1} << (c.bit % 64);
            } else {
                Place(c.bit, t_.orientMask[static_cast<size_t>(t_.layout->entries[static_cast<size_t>(c.entry)])]);
                ++used_[static_cast<size_t>(t_.entryKind[static_cast<size_t>(c.entry)])];
            }
            stack_[static_cast<size_t>(depth_++)] = c;
        }
    }

    int FirstFree(int from) const {
        if (from >= t_.layout->bits) return t_.layout->bits;
        size_t i = static_cast<size_t>(from / 64);
        uint64_t x = ~occ_[i] & (~uint64_t{0} << (from % 64));
        while (x == 0) {
            if (++i >= occ_.size()) return t_.layout->bits;
            x = ~occ_[i];
        }
        return std::min(static_cast<int>(i) * 64 + __builtin_ctzll(x), t_.layout->bits);
    }

    Bits<M> Load(int c) const {
        Bits<M> b;
        const size_t i = static_cast<size_t>(c / 64);
        const int s = c % 64;
        for (int j = 0; j < M; ++j) b.w[j] = (occ_[i + j] >> s) | ((occ_[i + j + 1] << 1) << (63 - s));
        return b;
    }

    Bits<M> LoadRequired(int c) const {
        Bits<M> b;
        const size_t i = static_cast<size_t>(c / 64);
        const int s = c % 64;
        for (int j = 0; j < M; ++j) b.w[j] = (t_.required[i + j] >> s) | ((t_.required[i + j + 1] << 1) << (63 - s));
        return b;
    }

    void Place(int c, const Bits<M>& m) {
        const size_t i = static_cast<size_t>(c / 64);
        const int s = c % 64;
        for (int j = 0; j < M; ++j) {
            occ_[i + j] |= m.w[j] << s;
            occ_[i + j + 1] |= (m.w[j] >> 1) >> (63 - s);
        }
    }

    void Unplace(int c, const Bits<M>& m) {
        const size_t i = static_cast<size_t>(c / 64);
        const int s = c % 64;
        for (int j = 0; j < M; ++j) {
            occ_[i + j] &= ~(m.w[j] << s);
            occ_[i + j + 1] &= ~((m.w[j] >> 1) >> (63 - s));
        }
    }

    Bits<M> Neighbours(const Bits<M>& b) const {
        const Bits<M> side = t_.stride < 64 ? b.Up(t_.stride) | b.Down(t_.stride) : b.UpFar(t_.stride) | b.DownFar(t_.stride);
        return b.Up(1) | b.Down(1) | side;
    }

    // Whether the window after a placement m holds a closed free region no pieces fill.
    bool Dead(const Bits<M>& filled, const Bits<M>& m, int c) const {
        if (t_.minOrder < 2) return false;
        const Bits<M> free = ~filled;
        const Bits<M> care = t_.optionalMode ? LoadRequired(c) & t_.known : t_.known;
        if ((free & care & ~Neighbours(free)).Any()) return true;
        if (t_.minOrder < 3 && t_.sameOrder < 2) return false;
        Bits<M> seeds = Neighbours(m) & free & t_.known;
        while (seeds.Any()) {
            Bits<M> region = seeds.Lowest();
            bool closed = false;
            for (int step = 0; step < t_.floodSteps; ++step) {
                const Bits<M> grown = (region | Neighbours(region)) & free;
                if (grown == region) {
                    closed = true;
                    break;
                }
                region = grown;
                if ((region & ~t_.known).Any()) break;
            }
            seeds = seeds & ~region;
            if (!closed) continue;
            const int size = region.Count();
            if (size < t_.minOrder && (!t_.optionalMode || (region & care).Any())) return true;
            if (t_.sameOrder != 0 && size % t_.sameOrder != 0) return true;
        }
        return false;
    }

    void Walk(int from) {
        if (shared_.stop.load(std::memory_order_relaxed)) return;
        const Layout& l = *t_.layout;
        const int c = FirstFree(from);
        if (c >= l.bits || depth_ >= depthLimit_) {
            if (collect_ != nullptr) {
                collect_->push_back({static_cast<int>(root_ - t_.roots.data()),
                                     std::vector<Choice>(stack_.begin(), stack_.begin() + depth_)});
            } else {
                Leaf();
            }
            return;
        }
        const Bits<M> w = Load(c);
        if (l.square[static_cast<size_t>(c)] == 2) {
            occ_[static_cast<size_t>(c / 64)] |= uint64_t{1} << (c % 64);
            stack_[static_cast<size_t>(depth_++)] = {c, -1};
            Walk(c + 1);
            --depth_;
            occ_[static_cast<size_t>(c / 64)] &= ~(uint64_t{1} << (c % 64));
        }
        const int runEnd = l.runStart[static_cast<size_t>(c) + 1];
        for (int r = l.runStart[static_cast<size_t>(c)]; r < runEnd; ++r) {
            const KindRun& run = l.runs[static_cast<size_t>(r)];
            const size_t kind = static_cast<size_t>(run.kind);
            if (used_[kind] >= t_.problem->kinds[kind].maxCopies) continue;
            ++used_[kind];
            for (int e = run.begin; e < run.end; ++e) {
                const Bits<M>& m = t_.orientMask[static_cast<size_t>(l.entries[static_cast<size_t>(e)])];
                if (m.Meets(w)) continue;
                if (Dead(w | m, m, c)) continue;
                Place(c, m);
                stack_[static_cast<size_t>(depth_++)] = {c, e};
                Walk(c + 1);
                --depth_;
                Unplace(c, m);
            }
            --used_[kind];
        }
    }

    // The key of a placement: its first square and orientation.
    uint64_t Key(int bit, int orientation) const {
        return static_cast<uint64_t>(bit) * t_.layout->orientations.size() + static_cast<uint64_t>(orientation);
    }

    // Whether the covering on the stack comes first of its class among its images
    // under the root's symmetries.
    bool FirstOfClass() {
        const Layout& l = *t_.layout;
        keys_.clear();
        for (int i = 0; i < depth_; ++i) {
            const Choice& c = stack_[static_cast<size_t>(i)];
            if (c.entry >= 0) keys_.push_back(Key(c.bit, l.entries[static_cast<size_t>(c.entry)]));
        }
        std::sort(keys_.begin(), keys_.end());
        for (int g : root_->symmetries) {
            const Symmetry& s = l.symmetries[static_cast<size_t>(g)];
            images_.clear();
            for (int i = 0; i < depth_; ++i) {
                const Choice& c = stack_[static_cast<size_t>(i)];
                if (c.entry < 0) continue;
                const size_t o = static_cast<size_t>(l.entries[static_cast<size_t>(c.entry)]);
                images_.push_back(Key(s.square[static_cast<size_t>(c.bit)] + s.shift[o], s.orientation[o]));
            }
            std::sort(images_.begin(), images_.end());
            if (images_ < keys_) return false;
        }
        return true;
    }

    void Leaf() {
        const std::vector<PieceKind>& kinds = t_.problem->kinds;
        for (size_t k = 0; k < kinds.size(); ++k)
            if (used_[k] < kinds[k].minCopies) return;
        shared_.coverings.fetch_add(root_->weight, std::memory_order_relaxed);
        if (shared_.wantClasses) {
            if (!FirstOfClass()) return;
            shared_.classes.fetch_add(1, std::memory_order_relaxed);
        }
        const Sink& sink = *shared_.sink;
        if (sink.covering == nullptr) return;
        std::vector<PlacedPiece> pieces;
        const Layout& l = *t_.layout;
        for (int i = 0; i < depth_; ++i) {
            const Choice& c = stack_[static_cast<size_t>(i)];
            if (c.entry < 0) continue;
            const Orientation& o = l.orientations[static_cast<size_t>(l.entries[static_cast<size_t>(c.entry)])];
            PlacedPiece piece{o.kind, {}};
            const Point a = l.At(c.bit);
            for (const Point& p : o.cells) piece.cells.push_back(l.BoardCell({a.x + p.x, a.y + p.y}));
            std::sort(piece.cells.begin(), piece.cells.end());
            pieces.push_back(std::move(piece));
        }
        std::lock_guard<std::mutex> hold(shared_.sinkLock);
        if (shared_.stop.load(std::memory_order_relaxed)) return;
        if (!sink.covering(sink.context, pieces)) {
            shared_.sinkStopped = true;
            shared_.stop = true;
        }
    }

    const Tables<M>& t_;
    Shared& shared_;
    std::vector<uint64_t> occ_;
    std::vector<int> used_;
    std::vector<Choice> stack_;
    int depth_ = 0;
    const Root* root_ = nullptr;
    int depthLimit_ = 1 << 30;
    std::vector<Subtree>* collect_ = nullptr;
    std::vector<uint64_t> keys_, images_;
};

}  // namespace poly
