// The region test of the walk: after a placement, whether the window holds a free
// square that must be covered and has no free neighbour, or a closed free region that
// the pieces left cannot fill (smaller than the smallest piece, or of a size modulo
// the common piece size that the extra pieces left cannot make).
#pragma once

#include <cstdint>

#include "poly/bits.h"
#include "poly/tables.h"

namespace poly {

// The squares beside the window's set bits, within the window.
template <int M>
[[gnu::always_inline]] inline Bits<M> Neighbours(const Bits<M>& b, int stride) {
    const Bits<M> side = stride < 64 ? b.Up(stride) | b.Down(stride) : b.UpFar(stride) | b.DownFar(stride);
    return b.Up(1) | b.Down(1) | side;
}

// The residues the extra pieces left make, as a mask of sizes modulo the modulus;
// used holds the copies placed of each kind.
template <int M>
uint64_t ResiduesLeft(const Tables<M>& t, const int* used) {
    if (t.modulus == 0) return 1;
    const int q = t.modulus;
    const uint64_t all = q == 64 ? ~uint64_t{0} : (uint64_t{1} << q) - 1;
    uint64_t mask = 1;
    for (size_t k = 0; k < t.extra.size(); ++k) {
        if (t.extra[k] == 0) continue;
        const int order = static_cast<int>(t.problem->kinds[k].shape.size()) % q;
        for (int copy = used[k]; copy < t.maxCopies[k]; ++copy) {
            const uint64_t turned = order == 0 ? mask : ((mask << order) | (mask >> (q - order))) & all;
            mask |= turned;
        }
    }
    return mask;
}

// Whether the window after a placement m (filled: the window with it) holds a closed
// free region no pieces left fill. care: the squares judged (see Walker::Care);
// residues: ResiduesLeft of the pieces left.
template <int M>
[[gnu::always_inline]] inline bool LeavesDeadRegion(const Tables<M>& t, const Bits<M>& filled, const Bits<M>& m,
                                                    const Bits<M>& care, uint64_t residues) {
    if (t.minOrder < 2) return false;
    const Bits<M> free = ~filled;
    if ((free & care & ~Neighbours(free, t.stride)).Any()) return true;
    if (t.minOrder < 3 && t.modulus == 0) return false;
    Bits<M> seeds = Neighbours(m, t.stride) & free & t.known;
    while (seeds.Any()) {
        Bits<M> region = seeds.Lowest();
        bool closed = false;
        for (int step = 0; step < t.floodSteps; ++step) {
            const Bits<M> grown = (region | Neighbours(region, t.stride)) & free;
            if (grown == region) {
                closed = true;
                break;
            }
            region = grown;
            if ((region & ~t.known).Any()) break;
        }
        seeds = seeds & ~region;
        if (!closed) continue;
        const int size = region.Count();
        if (size < t.minOrder && (!t.optionalMode || (region & care).Any())) return true;
        if (t.modulus != 0 && ((residues >> (size % t.modulus)) & 1) == 0) return true;
    }
    return false;
}

}  // namespace poly
