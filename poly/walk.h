// The walk: a depth-first search that always covers the first free square of the
// layout (or, when it is optional, also leaves it empty), with the board as a bit
// string and the pieces' placements as windows of M words from their first square.
// A placement is tried only if it leaves no closed-off free region that pieces of the
// set cannot fill.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "poly/bits.h"
#include "poly/deadends.h"
#include "poly/layout.h"
#include "poly/mirrors.h"
#include "poly/region.h"
#include "poly/subtree.h"
#include "poly/tables.h"

namespace poly {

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
          usedRadix_(t.usedRadix.data()),
          bits_(t.layout->bits) {
        occ_.resize(static_cast<size_t>(t.words));
        stack_.resize(static_cast<size_t>(t.layout->bits) + 1);
        keys_.reserve(64);
        images_.reserve(64);
        // Counting, or listing the classes, a root that a mirror keeps in place walks
        // one of each covering and its mirror image: under the mirror that keeps every
        // line in place, or, when only counted, under any symmetry of order two.
        if (t.mirrors) {
            mirrors_ = MakeMirrors(*t.layout, shared_.sink == nullptr || shared_.sink->covering == nullptr);
            owner_.resize(static_cast<size_t>(bits_));
            ownerImage_.resize(static_cast<size_t>(bits_));
        }
    }

    // Walks one subtree to its end (or a stop).
    void Run(const Subtree& subtree) {
        if (t_.deadEnds && deadTable_ == nullptr) deadTable_ = std::make_unique<DeadEnds>(shared_.threads == 1 ? t_.deadEndBits : DeadEndThreadBits);
        dead_ = deadTable_ != nullptr && deadTable_->Made() ? deadTable_.get() : nullptr;
        Reset(subtree);
        Walk(0);
        dead_ = nullptr;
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
    // branchings along random paths, averaged), from a fixed sequence of paths. With a
    // share, the paths end early, after a round of EstimateRound, once the walk looks
    // smaller than share times the steps the paths took so far (the estimate of a small
    // walk would cost more than a wrong choice made on it), or, after any path from
    // the EstimateLeast-th on, once the steps times the share pass the size of another
    // walk (cap, when not negative) that this one would replace: more paths could not
    // save more than that walk costs.
    double Estimate(int probes, double share = 0, double cap = -1) {
        if (t_.roots.empty()) return 0;  // a piece every covering needs fits nowhere
        uint64_t seed = EstimateSeed;
        double total = 0, steps = 0;
        std::vector<std::pair<int, int>> choices;  // bit and orientation (-1: left empty)
        for (int probe = 0; probe < probes; ++probe) {
            if (share > 0 && probe > 0 &&
                ((probe % EstimateRound == 0 && total / probe < share * steps) ||
                 (probe >= EstimateLeast && cap >= 0 && share * steps > cap)))
                return total / probe;
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            const int root = static_cast<int>((seed >> 33) % t_.roots.size());
            Reset({root, t_.roots[static_cast<size_t>(root)].steps});
            double paths = static_cast<double>(t_.roots.size()), nodes = paths;
            int from = 0;
            for (;;) {
                const int c = FirstFree(from);
                // a path whose mirror image comes first ends, as the walk's branch does
                if (mirrorOpen_ && MirrorOrder(c) > 0) break;
                if (c >= t_.layout->bits) break;
                choices.clear();
                Children(c, &choices);
                if (choices.empty()) break;
                ++steps;
                paths *= static_cast<double>(choices.size());
                nodes += paths;
                seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
                const auto [bit, o] = choices[static_cast<size_t>((seed >> 33) % choices.size())];
                if (mirrorOpen_) NoteOwner(bit, o);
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
    static constexpr int EstimateRound = 16;
    static constexpr int EstimateLeast = 4;  // paths before a bounded estimate may stop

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
        usedCode_ = 0;
        for (size_t k = 0; k < t_.maxCopies.size(); ++k) avail_[k] = t_.maxCopies[k] > 0;
        depth_ = 0;
        root_ = &t_.roots[static_cast<size_t>(subtree.root)];
        mirror_ = -1;
        for (int g : root_->symmetries)
            if (!mirrors_.cost.empty() && mirrors_.cost[static_cast<size_t>(g)] >= 0 &&
                (mirror_ < 0 || mirrors_.cost[static_cast<size_t>(g)] < mirrors_.cost[static_cast<size_t>(mirror_)]))
                mirror_ = g;
        mirrorRoot_ = mirror_ >= 0;
        mirrorOpen_ = mirrorRoot_;
        mirrorLine_ = 0;
        for (const Choice& c : subtree.steps) {
            if (mirrorRoot_) NoteOwner(c.bit, c.orientation);
            if (c.orientation < 0) {
                occ_[static_cast<size_t>(c.bit / 64)] |= uint64_t{1} << (c.bit % 64);
            } else {
                Place(c.bit, t_.orientMask[static_cast<size_t>(c.orientation)]);
                const size_t kind = static_cast<size_t>(t_.layout->orientations[static_cast<size_t>(c.orientation)].kind);
                ++used_[kind];
                avail_[kind] = used_[kind] < t_.maxCopies[kind];
                if (avail_[kind] == 0 && kind < 64) usedUp_ |= uint64_t{1} << kind;
                usedCode_ += t_.usedRadix[kind];
            }
            stack_[static_cast<size_t>(depth_++)] = c;
        }
        residues_ = Residues();
    }

    uint64_t Residues() const { return ResiduesLeft(t_, used_.data()); }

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

    // The window's squares the region test judges: those whose neighbours all lie in
    // the window, and of those only the required ones when some may stay empty.
    Bits<M> Care(int c) const { return t_.optionalMode ? LoadRequired(c) & t_.known : t_.known; }

    [[gnu::always_inline]] bool Dead(const Bits<M>& filled, const Bits<M>& m, int c) const {
        return LeavesDeadRegion(t_, filled, m, Care(c), residues_);
    }

    void Walk(int from) { WalkAt(FirstFree(from)); }

    // Notes the placement (or the empty square, orientation -1) on its squares, and
    // its image under the root's mirror.
    void NoteOwner(int bit, int orientation) {
        if (orientation < 0) {
            owner_[static_cast<size_t>(bit)] = ownerImage_[static_cast<size_t>(bit)] = EmptyOwner;
            return;
        }
        const uint64_t key = Key(bit, orientation);
        const Symmetry& s = t_.layout->symmetries[static_cast<size_t>(mirror_)];
        const size_t o = static_cast<size_t>(orientation);
        const uint64_t image = Key(s.square[static_cast<size_t>(bit)] + s.shift[o], s.orientation[o]);
        for (int off : t_.layout->orientations[o].offsets) {
            owner_[static_cast<size_t>(bit + off)] = key;
            ownerImage_[static_cast<size_t>(bit + off)] = image;
        }
    }

    // The covering on the squares of group y (known once line y is finished) against
    // its mirror image's: -1 first, 1 after, 0 alike.
    int CompareGroup(int y) const {
        const size_t g = static_cast<size_t>(mirror_);
        const std::vector<int>& image = t_.layout->symmetries[g].square;
        const int* squares = mirrors_.squares[g].data();
        for (int i = mirrors_.starts[g][static_cast<size_t>(y)], end = mirrors_.starts[g][static_cast<size_t>(y) + 1];
             i < end; ++i) {
            const int b = squares[i];
            const uint64_t mine = owner_[static_cast<size_t>(b)];
            const uint64_t its = ownerImage_[static_cast<size_t>(image[static_cast<size_t>(b)])];
            if (mine != its) return mine < its ? -1 : 1;
        }
        return 0;
    }

    // Compares the lines finished before c, the first free square, with their mirror
    // images: 1 when the mirror image comes first (the branch ends), else -1 when the
    // covering comes first (mirrorOpen_ cleared, nothing more to compare) or 0 when all
    // are alike so far (mirrorLine_ moved on).
    int MirrorOrder(int c) {
        const int upto = c >= bits_ ? t_.layout->lines : c / t_.stride;
        int order = 0;
        for (int y = mirrorLine_; y < upto && order == 0; ++y) order = CompareGroup(y);
        if (order < 0) mirrorOpen_ = false;
        else if (order == 0) mirrorLine_ = std::max(mirrorLine_, upto);
        return order;
    }

    // WalkAt with the lines finished before c compared with their mirror images.
    [[gnu::noinline]] void MirrorWalkAt(int c) {
        const int line = mirrorLine_;
        if (MirrorOrder(c) > 0) {
            ++pruned_;
            return;
        }
        WalkAt(c);
        mirrorOpen_ = true;
        mirrorLine_ = line;
    }

    // The walk on from c, the first free square (or the end).
    void WalkAt(int c) {
        if (shared_.stop.load(std::memory_order_relaxed)) return;
        if (mirrorOpen_ && (c >= bits_ ? t_.layout->lines : c / t_.stride) > mirrorLine_) {
            MirrorWalkAt(c);
            return;
        }
        if (c >= bits_ || depth_ >= depthLimit_) {
            if (collect_ != nullptr) {
                collect_->push_back({static_cast<int>(root_ - t_.roots.data()),
                                     std::vector<Choice>(stack_.begin(), stack_.begin() + depth_)});
            } else {
                Leaf();
            }
            return;
        }
        if (dead_ != nullptr && depth_ >= DeadEndFrom) {
            if (dead_->Has(occ_.data(), usedCode_)) return;
            const uint64_t found = found_, tried = tried_, pruned = pruned_;
            Branch(c);
            // A position below which a covering was left for its mirror image holds
            // coverings another path to it may keep.
            if (found_ == found && tried_ - tried >= DeadEndTries && pruned_ == pruned &&
                !shared_.stop.load(std::memory_order_relaxed))
                dead_->Note(occ_.data(), usedCode_);
            return;
        }
        Branch(c);
    }

    // The steps at c, the first free square: leaving it empty when it may stay so, and
    // every candidate placement with its first square there.
    void Branch(int c) {
        const Layout& l = *t_.layout;
        const Bits<M> w = Load(c);
        if (square_[c] == 2) {
            if (mirrorOpen_) NoteOwner(c, -1);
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
        const uint64_t codeBefore = usedCode_;
        usedCode_ += usedRadix_[kind];
        ++tried_;
        if (mirrorOpen_) NoteOwner(c, orientation);
        stack_[static_cast<size_t>(depth_++)] = {c, orientation};
        if (~filled != 0) WalkAt(c + __builtin_ctzll(~filled));
        else Walk(c + 64);
        --depth_;
        --used_[kind];
        avail_[kind] = 1;
        usedUp_ = before;
        residues_ = residuesBefore;
        usedCode_ = codeBefore;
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
        if (mirrorRoot_) return LeastOfPair();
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

    // The sorted keys of the covering on the stack under the symmetry g.
    void ImageKeys(int g, std::vector<uint64_t>* out) const {
        const Symmetry& s = t_.layout->symmetries[static_cast<size_t>(g)];
        out->clear();
        for (int i = 0; i < depth_; ++i) {
            const Choice& c = stack_[static_cast<size_t>(i)];
            if (c.orientation < 0) continue;
            const size_t o = static_cast<size_t>(c.orientation);
            out->push_back(Key(s.square[static_cast<size_t>(c.bit)] + s.shift[o], s.orientation[o]));
        }
        std::sort(out->begin(), out->end());
    }

    // With one of each covering and its mirror image walked (keys_ the covering's
    // sorted keys): whether the least of its images under the root's symmetries is the
    // covering or its mirror image. The mirror pairs a class's coverings and one of each
    // pair is walked, so exactly one walked covering of a class says yes.
    bool LeastOfPair() {
        ImageKeys(mirror_, &twin_);
        const std::vector<uint64_t>& least = std::min(keys_, twin_);
        for (int g : root_->symmetries) {
            if (g == mirror_) continue;
            ImageKeys(g, &images_);
            if (images_ < least) return false;
        }
        return true;
    }

    void Leaf() {
        const std::vector<PieceKind>& kinds = t_.problem->kinds;
        for (size_t k = 0; k < kinds.size(); ++k)
            if (used_[k] < kinds[k].minCopies) return;
        ++found_;
        // A covering kept for its mirror image stands for both, unless it is its own.
        const uint64_t twins = mirrorRoot_ && !mirrorOpen_ ? 2 : 1;
        shared_.coverings.fetch_add(root_->weight * twins, std::memory_order_relaxed);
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
    const uint64_t* usedRadix_;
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
    // The dead-end table (while a subtree is walked, when the positions fit its keys),
    // the copies placed as one number, and the coverings found and placements tried so
    // far, which tell whether a position's walk found nothing.
    std::unique_ptr<DeadEnds> deadTable_;
    DeadEnds* dead_ = nullptr;
    uint64_t usedCode_ = 0;
    uint64_t found_ = 0, tried_ = 0;
    // One of each covering and its mirror image, when a symmetry of order two keeps
    // the root in place (mirror_): the walk keeps the one whose placements, read square
    // by square in the order of the mirror's groups, come first. The groups are compared
    // as their lines are finished, mirrorLine_ the first not compared; while all are
    // alike (mirrorOpen_) owner_ holds the key of the placement on each square. A
    // branch whose mirror image comes first ends (pruned_ counts them).
    static constexpr uint64_t EmptyOwner = ~uint64_t{0};
    int mirror_ = -1;                         // the root's mirror, or -1
    Mirrors mirrors_;
    std::vector<uint64_t> twin_;
    bool mirrorRoot_ = false, mirrorOpen_ = false;
    int mirrorLine_ = 0;
    std::vector<uint64_t> owner_, ownerImage_;  // per square: the placement's key, its image's
    uint64_t pruned_ = 0;
};

}  // namespace poly
