// Sets of squares as bit masks of K 64-bit words, one bit per square in the order
// of the search that uses them.
#pragma once

#include <bit>
#include <cstdint>

namespace fast {

constexpr int WordBits = 64;
constexpr int MaxWords = 3;  // a reachable placement touches only the first 140 squares
constexpr int CellsPerPiece = 5;
constexpr int NoBit = -1;
constexpr int NoPiece = -1;
constexpr int Window = 6;       // squares after the first free one that select a list
constexpr int PieceIndexX = 8;  // the piece with one orientation
constexpr unsigned Patterns = 1u << Window;

// A set of squares, one bit per square in the order of the search that uses it.
template <int K>
struct Mask {
    uint64_t w[K];
};

// True when the two sets share a square.
template <int K>
inline bool Intersects(const Mask<K>& a, const Mask<K>& b) {
    uint64_t x = 0;
    for (int i = 0; i < K; ++i) x |= a.w[i] & b.w[i];
    return x != 0;
}

// The union of two sets.
template <int K>
inline Mask<K> Union(const Mask<K>& a, const Mask<K>& b) {
    Mask<K> r;
    for (int i = 0; i < K; ++i) r.w[i] = a.w[i] | b.w[i];
    return r;
}

// The number of squares in one word of a set. For the baseline processor the
// compiler makes a popcount a call into its support library, which a walk that
// counts at every placement waits for; this is a few steps in place.
inline int SquareCount(uint64_t x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// The first square not in the set.
template <int K>
inline int FirstZero(const Mask<K>& a) {
    for (int i = 0; i < K; ++i)
        if (~a.w[i] != 0) return i * WordBits + std::countr_zero(~a.w[i]);
    return K * WordBits;
}

// The Window squares from the given one on, as the low bits of a number.
template <int K>
inline unsigned WindowAt(const Mask<K>& a, int bit) {
    const int word = bit / WordBits, offset = bit % WordBits;
    uint64_t v = a.w[word] >> offset;
    if constexpr (K > 1) {
        if (offset > WordBits - Window && word + 1 < K) v |= a.w[word + 1] << (WordBits - offset);
    }
    return static_cast<unsigned>(v) & (Patterns - 1);
}

// True when the square (NoBit for none) is in the set.
template <int K>
inline bool HasBit(const Mask<K>& a, int bit) {
    return bit >= 0 && ((a.w[bit / WordBits] >> (bit % WordBits)) & 1) != 0;
}

// Adds a square to the set.
template <int K>
inline void SetBit(Mask<K>& a, int bit) {
    a.w[bit / WordBits] |= uint64_t{1} << (bit % WordBits);
}

}  // namespace fast
