// A fixed run of M 64-bit words seen as one bit string, bit 0 the lowest bit of the
// first word: the window of the board the search looks at from the first free square.
#pragma once

#include <cstdint>

namespace poly {

template <int M>
struct Bits {
    uint64_t w[M];

    static Bits Zero() {
        Bits b;
        for (int i = 0; i < M; ++i) b.w[i] = 0;
        return b;
    }
    bool Any() const {
        uint64_t any = 0;
        for (int i = 0; i < M; ++i) any |= w[i];
        return any != 0;
    }
    bool Meets(const Bits& o) const {
        uint64_t any = 0;
        for (int i = 0; i < M; ++i) any |= w[i] & o.w[i];
        return any != 0;
    }
    Bits operator&(const Bits& o) const {
        Bits b;
        for (int i = 0; i < M; ++i) b.w[i] = w[i] & o.w[i];
        return b;
    }
    Bits operator|(const Bits& o) const {
        Bits b;
        for (int i = 0; i < M; ++i) b.w[i] = w[i] | o.w[i];
        return b;
    }
    Bits operator~() const {
        Bits b;
        for (int i = 0; i < M; ++i) b.w[i] = ~w[i];
        return b;
    }
    bool operator==(const Bits& o) const {
        uint64_t diff = 0;
        for (int i = 0; i < M; ++i) diff |= w[i] ^ o.w[i];
        return diff == 0;
    }
    // Bits moved up by n (0 < n < 64): bit i becomes bit i + n.
    Bits Up(int n) const {
        Bits b;
        for (int i = M - 1; i > 0; --i) b.w[i] = (w[i] << n) | (w[i - 1] >> (64 - n));
        b.w[0] = w[0] << n;
        return b;
    }
    // Bits moved down by n (0 < n < 64).
    Bits Down(int n) const {
        Bits b;
        for (int i = 0; i < M - 1; ++i) b.w[i] = (w[i] >> n) | (w[i + 1] << (64 - n));
        b.w[M - 1] = w[M - 1] >> n;
        return b;
    }
    // Bits moved up and down by n, which may be 64 or more.
    Bits UpFar(int n) const {
        Bits b = Zero();
        const int words = n / 64, s = n % 64;
        for (int i = M - 1; i >= words; --i) {
            b.w[i] = w[i - words] << s;
            if (s != 0 && i - words - 1 >= 0) b.w[i] |= w[i - words - 1] >> (64 - s);
        }
        return b;
    }
    Bits DownFar(int n) const {
        Bits b = Zero();
        const int words = n / 64, s = n % 64;
        for (int i = 0; i + words < M; ++i) {
            b.w[i] = w[i + words] >> s;
            if (s != 0 && i + words + 1 < M) b.w[i] |= w[i + words + 1] << (64 - s);
        }
        return b;
    }
    // The lowest set bit alone.
    Bits Lowest() const {
        Bits b = Zero();
        for (int i = 0; i < M; ++i)
            if (w[i] != 0) {
                b.w[i] = w[i] & (~w[i] + 1);
                break;
            }
        return b;
    }
    int Count() const {
        int n = 0;
        for (int i = 0; i < M; ++i) {
            uint64_t x = w[i];
            x = x - ((x >> 1) & 0x5555555555555555ULL);
            x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
            x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
            n += static_cast<int>((x * 0x0101010101010101ULL) >> 56);
        }
        return n;
    }
};

}  // namespace poly
