// The dead-end table of a walk: positions (the squares covered or left empty, and the
// copies of each kind placed) whose walk found no covering, so that a branch that
// reaches one again, with other pieces in another arrangement, ends at once. What a
// position's walk finds depends on nothing else, so a covering is never lost and the
// coverings are found in the same order.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "poly/problem.h"

namespace poly {

// The board words a position is kept by: boards of up to this many 64-bit words.
constexpr int DeadEndWords = 2;
// The table holds 2^DeadEndBits positions, each in the slot its hash picks;
// 2^DeadEndShortBits for a walk expected to be short, which would touch more of a
// large table's pages than it saves, and 2^DeadEndThreadBits for each of the walks
// of a search on several threads (or on threads not known), whose first touches of
// their tables' pages wait for one another.
constexpr int DeadEndBits = 16, DeadEndShortBits = 12, DeadEndThreadBits = 12;
// A position is asked for after at least DeadEndFrom steps, and kept when its walk
// tried at least DeadEndTries placements (a smaller one is cheaper to walk again).
constexpr int DeadEndFrom = 2;
constexpr uint64_t DeadEndTries = 4;

// The copies placed of every kind as one number: the kinds' counts in mixed radix, each
// kind's digit running to its most copies. Empty when the number would not fit in 62
// bits (the table is then not used).
inline std::vector<uint64_t> UsedRadix(const Problem& p) {
    std::vector<uint64_t> radix;
    uint64_t place = 1;
    for (const PieceKind& k : p.kinds) {
        radix.push_back(place);
        const uint64_t digits = static_cast<uint64_t>(k.maxCopies) + 1;
        if (place > (uint64_t{1} << 62) / digits) return {};
        place *= digits;
    }
    return radix;
}

class DeadEnds {
public:
    explicit DeadEnds(int bits) : bits_(bits), table_(static_cast<Entry*>(std::calloc(size_t{1} << bits, sizeof(Entry)))) {}
    ~DeadEnds() { std::free(table_); }
    DeadEnds(const DeadEnds&) = delete;
    DeadEnds& operator=(const DeadEnds&) = delete;

    bool Made() const { return table_ != nullptr; }

    // Whether the position is known to lead to no covering.
    bool Has(const uint64_t* words, uint64_t used) const {
        const Entry& e = table_[Slot(words, used)];
        return e.used == used + 1 && e.words[0] == words[0] && e.words[1] == words[1];
    }

    void Note(const uint64_t* words, uint64_t used) {
        Entry& e = table_[Slot(words, used)];
        e.words[0] = words[0];
        e.words[1] = words[1];
        e.used = used + 1;
    }

private:
    struct Entry {
        uint64_t words[DeadEndWords];
        uint64_t used;  // the copies placed, plus one (0: the slot is empty)
    };

    size_t Slot(const uint64_t* words, uint64_t used) const {
        uint64_t h = words[0] * 0x9E3779B97F4A7C15ULL;
        h ^= (words[1] + (h >> 29)) * 0xC2B2AE3D27D4EB4FULL;
        h ^= (used + (h >> 31)) * 0x165667B19E3779F9ULL;
        h ^= h >> 32;
        return static_cast<size_t>(h >> (64 - bits_));
    }

    int bits_;
    Entry* table_;
};

}  // namespace poly
