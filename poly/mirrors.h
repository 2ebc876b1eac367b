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
    for (size_t g = 1; g < l.symmetries.size(); ++g) {
        const std::vector<int>& image = l.symmetries[g].square;
        bool involution = true, keepsLines = true;
        std::vector<std::vector<int>> groups(static_cast<size_t>(l.lines));
        int64_t cost = 0;
        for (int b = 0; b < l.bits; ++b) {
            if (l.square[static_cast<size_t>(b)] == 0) continue;
            const int i = image[static_cast<size_t>(b)];
            involution = involution && image[static_cast<size_t>(i)] == b;
            keepsLines = keepsLines && l.At(i).y == l.At(b).y;
            const int ready = std::max(l.At(i).y, l.At(b).y);
            groups[static_cast<size_t>(ready)].push_back(b);
            cost += ready;
        }
        if (!involution || (!keepsLines && !any)) continue;
        m.cost[g] = cost;
        for (const std::vector<int>& group : groups) {
            m.starts[g].push_back(static_cast<int>(m.squares[g].size()));
            m.squares[g].insert(m.squares[g].end(), group.begin(), group.end());
        }
        m.starts[g].push_back(static_cast<int>(m.squares[g].size()));
    }
    return m;
}

}  // namespace poly
