// The tables of one search in windows of M words: the placements as masks, the board's
// start and required squares, the limits the region test uses, and the candidates of
// each square chosen by the state of a few squares after it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "poly/bits.h"
#include "poly/deadends.h"
#include "poly/layout.h"
#include "poly/subtree.h"

namespace poly {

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
    // Whether a covering's mirror image may stand in for it: when the coverings are
    // counted (or only their classes handed on), not each one listed.
    bool mirrors = false;
    // The dead-end table: the copies placed as one number (a weight per kind, all 0
    // when it does not fit), and whether positions fit the table's keys.
    std::vector<uint64_t> usedRadix;
    bool deadEnds = false;
    int deadEndBits = DeadEndBits;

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
        usedRadix = UsedRadix(p);
        deadEnds = l.bits <= 64 * DeadEndWords && !usedRadix.empty();
        if (usedRadix.empty()) usedRadix.assign(p.kinds.size(), 0);
        deadEndBits = longWalk ? DeadEndBits : DeadEndShortBits;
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
        // Working space of every square, kept from one square to the next.
        std::vector<int> fits, order(static_cast<size_t>(keyCount));
        std::vector<uint64_t> hit, missedAll;
        for (int bit = 0; bit < l.bits; ++bit) {
            if (l.square[static_cast<size_t>(bit)] == 0) continue;
            fits.clear();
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
            hit.assign(static_cast<size_t>(KeyBitsA + keyBitsB) * fitWords, 0);
            for (size_t i = 0; i < fits.size(); ++i) {
                const unsigned k = Key(orientMask[static_cast<size_t>(fits[i])].w[0]);
                for (int b = 0; b < KeyBitsA + keyBitsB; ++b)
                    if ((k >> b) & 1) hit[static_cast<size_t>(b) * fitWords + i / 64] |= uint64_t{1} << (i % 64);
            }
            // The keys sorted by the placements they leave out: each different set once.
            missedAll.assign(static_cast<size_t>(keyCount) * fitWords, 0);
            for (int key = 0; key < keyCount; ++key)
                for (int b = 0; b < KeyBitsA + keyBitsB; ++b)
                    if ((key >> b) & 1)
                        for (size_t j = 0; j < fitWords; ++j)
                            missedAll[static_cast<size_t>(key) * fitWords + j] |= hit[static_cast<size_t>(b) * fitWords + j];
            auto missedOf = [&](int key) { return missedAll.data() + static_cast<size_t>(key) * fitWords; };
            auto same = [&](int a, int b) { return std::equal(missedOf(a), missedOf(a) + fitWords, missedOf(b)); };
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

}  // namespace poly
