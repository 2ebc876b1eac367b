// The symmetries a walk may keep one of each covering and its image under, and the
// order in which a covering and its image are compared: square by square, each square
// in the group of the later of its line and its image's line (the group is known once
// that line is finished), the groups in the order of their lines, the squares of a
// group in the walk's order.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "poly/layout.h"

namespace poly {

struct Mirrors {
    // Per symmetry: the sum of its squares' groups (the earlier the comparisons are
    // known, the sooner a branch ends), -1 when it is not used.
    std::vector<int64_t> cost;
    std::vector<std::vector<int>> squares;  // per symmetry: the squares, group by group
    std::vector<std::vector<int>> starts;   // per symmetry and line: where its group starts in squares
};

// The symmetries of order two, and of them only the one that keeps every line in place
// unless any may.
inline Mirrors MakeMirrors(const Layout& l, bool any) {
    Mirrors m;
    m.cost.assign(l.symmetries.size(), -1);
    m.squares.assign(l.symmetries.size(), {});
    m.starts.assign(l.symmetries.size(), {});
    std::vector<int> line(static_cast<size_t>(l.bits));  // per bit: its line
    for (int b = 0; b < l.bits; ++b) line[static_cast<size_t>(b)] = b / l.stride;
    for (size_t g = 1; g < l.symmetries.size(); ++g) {
        const std::vector<int>& image = l.symmetries[g].square;
        bool involution = true, keepsLines = true;
        for (int b = 0; b < l.bits && involution; ++b) {
            if (l.square[static_cast<size_t>(b)] == 0) continue;
            const int i = image[static_cast<size_t>(b)];
            involution = image[static_cast<size_t>(i)] == b;
            keepsLines = keepsLines && line[static_cast<size_t>(i)] == line[static_cast<size_t>(b)];
        }
        if (!involution || (!keepsLines && !any)) continue;
        // The squares sorted by group, in the walk's order within a group.
        auto ready = [&](int b) {
            return std::max(line[static_cast<size_t>(image[static_cast<size_t>(b)])], line[static_cast<size_t>(b)]);
        };
        std::vector<int>& starts = m.starts[g];
        starts.assign(static_cast<size_t>(l.lines) + 1, 0);
        int64_t cost = 0;
        for (int b = 0; b < l.bits; ++b)
            if (l.square[static_cast<size_t>(b)] != 0) {
                ++starts[static_cast<size_t>(ready(b)) + 1];
                cost += ready(b);
            }
        for (size_t y = 1; y < starts.size(); ++y) starts[y] += starts[y - 1];
        std::vector<int> next(starts.begin(), starts.end() - 1);
        m.squares[g].resize(static_cast<size_t>(starts.back()));
        for (int b = 0; b < l.bits; ++b)
            if (l.square[static_cast<size_t>(b)] != 0) m.squares[g][static_cast<size_t>(next[static_cast<size_t>(ready(b))]++)] = b;
        m.cost[g] = cost;
    }
    return m;
}

}  // namespace poly
