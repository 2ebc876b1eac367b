// The walk: a depth-first search that always covers the first free square of the
// layout (or, when it is optional, also leaves it empty), with the board as a bit
// string and the pieces' placements as windows of M words from their first square.
// A placement is tried only if it leaves no closed-off free region that pieces of the
// set cannot fill.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "poly/bits.h"
#include "poly/layout.h"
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
};

// The tables of one search in windows of M words, read by all its walks.
template <int M>
struct Tables {
    const Layout* layout = nullptr;
    const Problem* problem = nullptr;
    std::vector<Bits<M>> orientMask;  // per orientation
    std::vector<int> maxCopies;       // per kind
    // The placements that may fit at a square given its key, the state of a few
    // squares just after it: per square bit, keyCount slots, each a run of candidates.
    struct Slot {
        int begin, end;                    // a run of kind runs
        int firstCandidate, endCandidate;  // the candidates of those runs
        uint64_t kinds;                    // the kinds with candidates, when at most 64 kinds
        int dense;                         // where its runs by kind start in denseRuns
    };
    static constexpr int KeyBitsA = 3;  // the squares 1 to 3 after the first free one
    // and three or (for a long walk, where the larger tables pay) five on the next line,
    // around the square beside the first free one
    static constexpr int ShortKeyBitsB = 3, LongKeyBitsB = 5;
    int keyBitsB = ShortKeyBitsB;
    int keyCount = 1 << (KeyBitsA + ShortKeyBitsB);
    int keyShiftB = 0;
    uint64_t keyMaskB = 0;
    std::vector<int> slotBase;        // per bit: its first slot
    std::vector<Slot> slots;
    std::vector<KindRun> slotRuns;         // runs of candidates of one kind
    std::vector<Bits<M>> candidateMask;    // per candidate
    std::vector<int> candidateOrientation; // per candidate
    std::vector<KindRun> denseRuns;        // per interned slot and kind, when at most 64 kinds
    bool kindBits = false;
    bool hasSlots = false;
    std::vector<uint64_t> start;      // the board's words before any step: set where no square
    std::vector<uint64_t> required;   // the required squares' bits
    int words = 0;
    Bits<M> known;                    // window bits whose neighbours all lie in the window
    int stride = 0;
    bool optionalMode = false;
    int minOrder = 0;
    // Closed regions are held to sizes that are sums of pieces: when most kinds have
    // one size (the modulus) and the others (the extra kinds) have few copies, a
    // region's size modulo that size must be a sum of the extra pieces left.
    int modulus = 0;
    std::vector<uint8_t> extra;  // per kind: an extra kind
    int floodSteps = 0;
    std::vector<Root> roots;

    // The tables; the slots only when asked for (an estimate walks without them).
    void Build(const Layout& l, const Problem& p, bool withSlots, bool longWalk) {
        keyBitsB = longWalk ? LongKeyBitsB : ShortKeyBitsB;
        keyCount = 1 << (KeyBitsA + keyBitsB);
        layout = &l;
        problem = &p;
        stride = l.stride;
        optionalMode = l.anyOptional;
        minOrder = l.minOrder;
        ChooseModulus(p);
        floodSteps = std::max(minOrder, modulus);
        for (const Orientation& o : l.orientations) {
            Bits<M> m = Bits<M>::Zero();
            for (int off : o.offsets)
                if (off < 64 * M) m.w[off / 64] |= uint64_t{1} << (off % 64);
            orientMask.push_back(m);
        }
        for (const PieceKind& k : p.kinds) maxCopies.push_back(k.maxCopies);
        kindBits = p.kinds.size() <= 64;
        if constexpr (M <= 2) {
            if (withSlots) BuildSlots(l, p);
        }
        hasSlots = withSlots && M <= 2;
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

    void ChooseModulus(const Problem& p) {
        std::map<int, int> kindsOfOrder;
        for (const PieceKind& k : p.kinds) ++kindsOfOrder[static_cast<int>(k.shape.size())];
        int common = 0, most = 0;
        for (const auto& [order, n] : kindsOfOrder)
            if (n > most) {
                common = order;
                most = n;
            }
        int extraCopies = 0;
        extra.assign(p.kinds.size(), 0);
        for (size_t k = 0; k < p.kinds.size(); ++k)
            if (static_cast<int>(p.kinds[k].shape.size()) != common) {
                extra[k] = 1;
                extraCopies += p.kinds[k].maxCopies;
            }
        modulus = !optionalMode && common >= 2 && common < 64 && extraCopies <= MaxExtraCopies ? common : 0;
    }
    static constexpr int MaxExtraCopies = 4;

    // The key of a window: its bits 1 to 3, then its bits stride - 2 to stride + 2.
    unsigned Key(uint64_t w0) const {
        return static_cast<unsigned>(((w0 >> 1) & ((1u << KeyBitsA) - 1)) | (((w0 >> keyShiftB) & keyMaskB) << KeyBitsA));
    }

    // The slots of every square: for each key the candidates whose squares miss the
    // key's set bits, in the kinds' order; runs alike are kept once.
    void BuildSlots(const Layout& l, const Problem& p) {
        keyShiftB = stride - (keyBitsB - 1) / 2;
        keyMaskB = stride + (keyBitsB - 1) / 2 < 64 ? (1u << keyBitsB) - 1 : 0;
        std::map<std::vector<int>, int> blocks;  // squares that fit the same placements share their slots
        slotBase.assign(static_cast<size_t>(l.bits), 0);
        for (int bit = 0; bit < l.bits; ++bit) {
            if (l.square[static_cast<size_t>(bit)] == 0) continue;
            std::vector<int> fits;
            for (int r = l.runStart[static_cast<size_t>(bit)]; r < l.runStart[static_cast<size_t>(bit) + 1]; ++r)
                for (int e = l.runs[static_cast<size_t>(r)].begin; e < l.runs[static_cast<size_t>(r)].end; ++e)
                    fits.push_back(l.entries[static_cast<size_t>(e)]);
            const auto block = blocks.find(fits);
            if (block != blocks.end()) {
                slotBase[static_cast<size_t>(bit)] = block->second;
                continue;
            }
            slotBase[static_cast<size_t>(bit)] = static_cast<int>(slots.size());
            blocks.emplace(fits, static_cast<int>(slots.size()));
            // Within a block a list is known by which of the square's placements it
            // holds: those that miss every set bit of the key.
            const size_t fitWords = (fits.size() + 63) / 64;
            std::vector<uint64_t> hit(static_cast<size_t>(KeyBitsA + keyBitsB) * fitWords, 0);
            for (size_t i = 0; i < fits.size(); ++i) {
                const unsigned k = Key(orientMask[static_cast<size_t>(fits[i])].w[0]);
                for (int b = 0; b < KeyBitsA + keyBitsB; ++b)
                    if ((k >> b) & 1) hit[static_cast<size_t>(b) * fitWords + i / 64] |= uint64_t{1} << (i % 64);
            }
            // The keys sorted by the placements they leave out: each different set once.
            std::vector<uint64_t> missedAll(static_cast<size_t>(keyCount) * fitWords, 0);
            for (int key = 0; key < keyCount; ++key)
                for (int b = 0; b < KeyBitsA + keyBitsB; ++b)
                    if ((key >> b) & 1)
                        for (size_t j = 0; j < fitWords; ++j)
                            missedAll[static_cast<size_t>(key) * fitWords + j] |= hit[static_cast<size_t>(b) * fitWords + j];
            auto missedOf = [&](int key) { return missedAll.data() + static_cast<size_t>(key) * fitWords; };
            auto same = [&](int a, int b) { return std::equal(missedOf(a), missedOf(a) + fitWords, missedOf(b)); };
            std::vector<int> order(keyCount);
            for (int key = 0; key < keyCount; ++key) order[static_cast<size_t>(key)] = key;
            std::sort(order.begin(), order.end(), [&](int a, int b) {
                return std::lexicographical_compare(missedOf(a), missedOf(a) + fitWords, missedOf(b), missedOf(b) + fitWords);
            });
            const size_t first = slots.size();
            slots.resize(first + keyCount);
            for (size_t i = 0; i < order.size(); ++i) {
                const size_t key = static_cast<size_t>(order[i]);
                if (i > 0 && same(order[i], order[i - 1])) {
                    slots[first + key] = slots[first + static_cast<size_t>(order[i - 1])];
                    continue;
                }
                const uint64_t* missed = missedOf(order[i]);
                Slot slot{static_cast<int>(slotRuns.size()), 0, static_cast<int>(candidateMask.size()), 0, 0,
                          static_cast<int>(denseRuns.size())};
                if (kindBits) denseRuns.resize(denseRuns.size() + p.kinds.size(), KindRun{0, 0, 0});
                for (size_t j = 0; j < fits.size(); ++j) {
                    if ((missed[j / 64] >> (j % 64)) & 1) continue;
                    const int o = fits[j];
                    const int kind = l.orientations[static_cast<size_t>(o)].kind;
                    const int at = static_cast<int>(candidateMask.size());
                    if (slotRuns.size() == static_cast<size_t>(slot.begin) || slotRuns.back().kind != kind)
                        slotRuns.push_back({kind, at, at});
                    candidateMask.push_back(orientMask[static_cast<size_t>(o)]);
                    candidateOrientation.push_back(o);
                    slotRuns.back().end = at + 1;
                }
                slot.end = static_cast<int>(slotRuns.size());
                slot.endCandidate = static_cast<int>(candidateMask.size());
                if (kindBits)
                    for (int r = slot.begin; r < slot.end; ++r) {
                        const KindRun& run = slotRuns[static_cast<size_t>(r)];
                        slot.kinds |= uint64_t{1} << run.kind;
                        denseRuns[static_cast<size_t>(slot.dense + run.kind)] = run;
                    }
                slots[first + key] = slot;
            }
        }
    }
};

template <int M>
class Walker {
public:
    Walker(const Tables<M>& t, Shared& shared)
        : t_(t),
          shared_(shared),
          square_(t.layout->square.data()),
          slotBase_(t.slotBase.data()),
          slots_(t.slots.data()),
          denseRuns_(t.denseRuns.data()),
          candidateMask_(t.candidateMask.data()),
          candidateOrientation_(t.candidateOrientation.data()),
          maxCopies_(t.maxCopies.data()),
          bits_(t.layout->bits) {
        occ_.resize(static_cast<size_t>(t.words));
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

    // An estimate of the size of the walk below the roots (Knuth's: the product of the
    // branchings along random paths, averaged), from a fixed sequence of paths.
    double Estimate(int probes) {
        if (t_.roots.empty()) return 0;  // a piece every covering needs fits nowhere
        uint64_t seed = EstimateSeed;
        double total = 0;
        std::vector<std::pair<int, int>> choices;  // bit and orientation (-1: left empty)
        for (int probe = 0; probe < probes; ++probe) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const int root = static_cast<int>((seed >> 33) % t_.roots.size());
            Reset({root, t_.roots[static_cast<size_t>(root)].steps});
            double paths = static_cast<double>(t_.roots.size()), nodes = paths;
            int from = 0;
            for (;;) {
                const int c = FirstFree(from);
                if (c >= t_.layout->bits) break;
                choices.clear();
                Children(c, &choices);
                if (choices.empty()) break;
                paths *= static_cast<double>(choices.size());
                nodes += paths;
                seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                const auto [bit, o] = choices[static_cast<size_t>((seed >> 33) % choices.size())];
                if (o < 0) {
                    occ_[static_cast<size_t>(bit / 64)] |= uint64_t{1} << (bit % 64);
                } else {
                    Place(bit, t_.orientMask[static_cast<size_t>(o)]);
                    const size_t kind = static_cast<size_t>(t_.layout->orientations[static_cast<size_t>(o)].kind);
                    ++used_[kind];
                    avail_[kind] = used_[kind] < t_.maxCopies[kind];
                    if (avail_[kind] == 0 && kind < 64) usedUp_ |= uint64_t{1} << kind;
                    if (t_.extra[kind] != 0) residues_ = Residues();
                }
                from = c + 1;
            }
            total += nodes;
        }
        return total / probes;
    }

private:
    static constexpr uint64_t EstimateSeed = 0x9E3779B97F4A7C15ULL;

    // The steps the walk would take at the free square c.
    void Children(int c, std::vector<std::pair<int, int>>* out) const {
        const Layout& l = *t_.layout;
        const Bits<M> w = Load(c);
        if (l.square[static_cast<size_t>(c)] == 2) out->push_back({c, -1});
        const int runEnd = l.runStart[static_cast<size_t>(c) + 1];
        for (int r = l.runStart[static_cast<size_t>(c)]; r < runEnd; ++r) {
            const KindRun& run = l.runs[static_cast<size_t>(r)];
            if (avail_[static_cast<size_t>(run.kind)] == 0) continue;
            for (int e = run.begin; e < run.end; ++e) {
                const int o = l.entries[static_cast<size_t>(e)];
                const Bits<M>& m = t_.orientMask[static_cast<size_t>(o)];
                if (!m.Meets(w) && !Dead(w | m, m, c)) out->push_back({c, o});
            }
        }
    }

    void Reset(const Subtree& subtree) {
        std::copy(t_.start.begin(), t_.start.end(), occ_.begin());
        used_.fill(0);
        avail_.fill(0);
        usedUp_ = 0;
        for (size_t k = 0; k < t_.maxCopies.size(); ++k) avail_[k] = t_.maxCopies[k] > 0;
        depth_ = 0;
        root_ = &t_.roots[static_cast<size_t>(subtree.root)];
        for (const Choice& c : subtree.steps) {
            if (c.orientation < 0) {
                occ_[static_cast<size_t>(c.bit / 64)] |= uint64_t{1} << (c.bit % 64);
            } else {
                Place(c.bit, t_.orientMask[static_cast<size_t>(c.orientation)]);
                const size_t kind = static_cast<size_t>(t_.layout->orientations[static_cast<size_t>(c.orientation)].kind);
                ++used_[kind];
                avail_[kind] = used_[kind] < t_.maxCopies[kind];
                if (avail_[kind] == 0 && kind < 64) usedUp_ |= uint64_t{1} << kind;
            }
            stack_[static_cast<size_t>(depth_++)] = c;
        }
        residues_ = Residues();
    }

    // The residues the extra pieces left make, as a mask of sizes modulo the modulus.
    uint64_t Residues() const {
        if (t_.modulus == 0) return 1;
        const int q = t_.modulus;
        const uint64_t all = q == 64 ? ~uint64_t{0} : (uint64_t{1} << q) - 1;
        uint64_t mask = 1;
        for (size_t k = 0; k < t_.extra.size(); ++k) {
            if (t_.extra[k] == 0) continue;
            const int order = static_cast<int>(t_.problem->kinds[k].shape.size()) % q;
            for (int copy = used_[k]; copy < t_.maxCopies[k]; ++copy) {
                const uint64_t turned = order == 0 ? mask : ((mask << order) | (mask >> (q - order))) & all;
                mask |= turned;
            }
        }
        return mask;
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
    [[gnu::always_inline]] bool Dead(const Bits<M>& filled, const Bits<M>& m, int c) const {
        if (t_.minOrder < 2) return false;
        const Bits<M> free = ~filled;
        const Bits<M> care = t_.optionalMode ? LoadRequired(c) & t_.known : t_.known;
        if ((free & care & ~Neighbours(free)).Any()) return true;
        if (t_.minOrder < 3 && t_.modulus == 0) return false;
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
            if (t_.modulus != 0 && ((residues_ >> (size % t_.modulus)) & 1) == 0) return true;
        }
        return false;
    }

    void Walk(int from) { WalkAt(FirstFree(from)); }

    // The walk on from c, the first free square (or the end).
    void WalkAt(int c) {
        if (shared_.stop.load(std::memory_order_relaxed)) return;
        const Layout& l = *t_.layout;
        if (c >= bits_ || depth_ >= depthLimit_) {
            if (collect_ != nullptr) {
                collect_->push_back({static_cast<int>(root_ - t_.roots.data()),
                                     std::vector<Choice>(stack_.begin(), stack_.begin() + depth_)});
            } else {
                Leaf();
            }
            return;
        }
        const Bits<M> w = Load(c);
        if (square_[c] == 2) {
            occ_[static_cast<size_t>(c / 64)] |= uint64_t{1} << (c % 64);
            stack_[static_cast<size_t>(depth_++)] = {c, -1};
            Walk(c + 1);
            --depth_;
            occ_[static_cast<size_t>(c / 64)] &= ~(uint64_t{1} << (c % 64));
        }
        if (M <= 2 && t_.hasSlots) {
            const typename Tables<M>::Slot slot = slots_[slotBase_[c] + static_cast<int>(t_.Key(w.w[0]))];
            if (t_.kindBits) {
                // Only the kinds that have candidates here and copies left.
                uint64_t kinds = slot.kinds & ~usedUp_;
                const KindRun* dense = denseRuns_ + slot.dense;
                while (kinds != 0) {
                    const int kind = __builtin_ctzll(kinds);
                    kinds &= kinds - 1;
                    const KindRun run = dense[kind];
                    const size_t k = static_cast<size_t>(kind);
                    const uint64_t usedAfter = usedUp_ | (used_[k] + 1 >= maxCopies_[k] ? uint64_t{1} << kind : 0);
                    for (int i = run.begin; i < run.end; ++i) {
                        const Bits<M> m = candidateMask_[i];
                        if (m.Meets(w) || NextUncoverable(w.w[0] | m.w[0], c, usedAfter) || Dead(w | m, m, c)) continue;
                        Step(c, m, k, candidateOrientation_[i], w.w[0] | m.w[0]);
                    }
                }
                return;
            }
            for (int r = slot.begin; r < slot.end; ++r) {
                const KindRun run = t_.slotRuns[static_cast<size_t>(r)];
                const size_t kind = static_cast<size_t>(run.kind);
                if (avail_[kind] == 0) continue;
                for (int i = run.begin; i < run.end; ++i) {
                    const Bits<M> m = t_.candidateMask[static_cast<size_t>(i)];
                    if (m.Meets(w) || Dead(w | m, m, c)) continue;
                    Step(c, m, kind, t_.candidateOrientation[static_cast<size_t>(i)], (w | m).w[0]);
                }
            }
        } else {
            const int runEnd = l.runStart[static_cast<size_t>(c) + 1];
            for (int r = l.runStart[static_cast<size_t>(c)]; r < runEnd; ++r) {
                const KindRun& run = l.runs[static_cast<size_t>(r)];
                const size_t kind = static_cast<size_t>(run.kind);
                if (avail_[kind] == 0) continue;
                for (int e = run.begin; e < run.end; ++e) {
                    const int o = l.entries[static_cast<size_t>(e)];
                    const Bits<M>& m = t_.orientMask[static_cast<size_t>(o)];
                    if (m.Meets(w)) continue;
                    if (Dead(w | m, m, c)) continue;
                    Step(c, m, kind, o, (w | m).w[0]);
                }
            }
        }
    }

    // Whether, with the window's first word filled so, the next free square is a
    // required one whose candidates are all of kinds used up: a look one step ahead
    // through the next square's slot, without walking there.
    bool NextUncoverable(uint64_t filled, int c, uint64_t usedAfter) const {
        const uint64_t open = ~filled;
        if (open == 0) return false;
        const int d = __builtin_ctzll(open);
        if (d + t_.stride + 2 >= 64) return false;
        const int next = c + d;
        if (square_[next] != 1) return false;
        const typename Tables<M>::Slot& slot = slots_[slotBase_[next] + static_cast<int>(t_.Key(filled >> d))];
        return (slot.kinds & ~usedAfter) == 0;
    }

    // Places a piece of the kind at c, walks on, and takes it away; filled is the
    // window's first word with the piece, where the next free square mostly is.
    void Step(int c, const Bits<M>& m, size_t kind, int orientation, uint64_t filled) {
        Place(c, m);
        ++used_[kind];
        avail_[kind] = used_[kind] < maxCopies_[kind];
        const uint64_t before = usedUp_, residuesBefore = residues_;
        if (avail_[kind] == 0 && kind < 64) usedUp_ |= uint64_t{1} << kind;
        if (t_.extra[kind] != 0) residues_ = Residues();
        stack_[static_cast<size_t>(depth_++)] = {c, orientation};
        if (~filled != 0) WalkAt(c + __builtin_ctzll(~filled));
        else Walk(c + 64);
        --depth_;
        --used_[kind];
        avail_[kind] = 1;
        usedUp_ = before;
        residues_ = residuesBefore;
        Unplace(c, m);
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
            if (c.orientation >= 0) keys_.push_back(Key(c.bit, c.orientation));
        }
        std::sort(keys_.begin(), keys_.end());
        for (int g : root_->symmetries) {
            const Symmetry& s = l.symmetries[static_cast<size_t>(g)];
            images_.clear();
            for (int i = 0; i < depth_; ++i) {
                const Choice& c = stack_[static_cast<size_t>(i)];
                if (c.orientation < 0) continue;
                const size_t o = static_cast<size_t>(c.orientation);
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
            if (c.orientation < 0) continue;
            const Orientation& o = l.orientations[static_cast<size_t>(c.orientation)];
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
    // The tables the walk reads at every step, one load away.
    const uint8_t* square_;
    const int* slotBase_;
    const typename Tables<M>::Slot* slots_;
    const KindRun* denseRuns_;
    const Bits<M>* candidateMask_;
    const int* candidateOrientation_;
    const int* maxCopies_;
    int bits_;
    std::vector<uint64_t> occ_;
    std::array<int, MaxWalkKinds> used_;
    std::array<uint8_t, MaxWalkKinds> avail_;  // per kind: a copy is left
    uint64_t residues_ = 1;  // the sizes modulo the modulus the extra pieces left can make
    uint64_t usedUp_ = 0;                      // the kinds with no copy left, when there are at most 64
    std::vector<Choice> stack_;
    int depth_ = 0;
    const Root* root_ = nullptr;
    int depthLimit_ = 1 << 30;
    std::vector<Subtree>* collect_ = nullptr;
    std::vector<uint64_t> keys_, images_;
};

}  // namespace poly
