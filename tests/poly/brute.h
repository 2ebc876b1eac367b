// A plain exact-cover search for the poly tests, written apart from the library's
// walk: every placement of every piece as a set of squares, the first undecided
// square in reading order covered by each placement that fits (or, when optional,
// left empty), the coverings kept as sets of named pieces; the classes by the least
// image of each covering under the board's symmetries, worked out here from the
// pictures alone.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "poly/problem.h"

namespace brute {

using Square = std::pair<int, int>;          // row, column
using Piece = std::pair<std::string, std::vector<Square>>;  // name, squares sorted
using Covering = std::vector<Piece>;         // pieces sorted

// The squares moved so that the least row and column are 0, sorted.
inline std::vector<Square> Moved(std::vector<Square> s) {
    int r = 1 << 30, c = 1 << 30;
    for (auto& q : s) r = std::min(r, q.first), c = std::min(c, q.second);
    for (auto& q : s) q = {q.first - r, q.second - c};
    std::sort(s.begin(), s.end());
    return s;
}

// The eight symmetries of the plane on a square: (row, col) -> ...
inline Square Apply(int t, Square q) {
    int r = q.first, c = q.second;
    if (t >= 4) c = -c;
    for (int i = 0; i < t % 4; ++i) {
        const int nr = c, nc = -r;
        r = nr;
        c = nc;
    }
    return {r, c};
}

inline std::vector<Square> Image(int t, const std::vector<Square>& s) {
    std::vector<Square> out;
    for (auto q : s) out.push_back(Apply(t, q));
    return Moved(out);
}

struct Result {
    std::set<Covering> coverings;
    size_t classes = 0;
};

inline Result Solve(const poly::Problem& p) {
    const int rows = p.rows, cols = p.cols;
    auto type = [&](int r, int c) {
        if (r < 0 || c < 0 || r >= rows || c >= cols) return poly::Square::None;
        return p.At(r, c);
    };
    // Every placement: kind, squares.
    std::vector<std::pair<size_t, std::vector<Square>>> placements;
    for (size_t k = 0; k < p.kinds.size(); ++k) {
        std::vector<Square> base;
        for (const poly::Cell& c : p.kinds[k].shape) base.push_back({c.row, c.col});
        std::set<std::vector<Square>> shapes;
        for (int t = 0; t < (p.oneSided ? 4 : 8); ++t) shapes.insert(Image(t, base));
        for (const auto& s : shapes)
            for (int dr = -rows; dr <= rows; ++dr)
                for (int dc = -cols; dc <= cols; ++dc) {
                    std::vector<Square> at;
                    bool fits = true;
                    for (auto q : s) {
                        at.push_back({q.first + dr, q.second + dc});
                        fits = fits && type(q.first + dr, q.second + dc) != poly::Square::None;
                    }
                    if (fits) placements.push_back({k, at});
                }
    }
    // state: 0 undecided, 1 covered or left empty
    std::vector<int> state(static_cast<size_t>(rows * cols), 1);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (type(r, c) != poly::Square::None) state[static_cast<size_t>(r * cols + c)] = 0;
    std::vector<int> used(p.kinds.size(), 0);
    std::vector<size_t> chosen;
    Result result;
    std::function<void()> walk = [&]() {
        int first = -1;
        for (int i = 0; i < rows * cols && first < 0; ++i)
            if (state[static_cast<size_t>(i)] == 0) first = i;
        if (first < 0) {
            for (size_t k = 0; k < p.kinds.size(); ++k)
                if (used[k] < p.kinds[k].minCopies) return;
            Covering cov;
            for (size_t i : chosen) cov.push_back({p.kinds[placements[i].first].name, placements[i].second});
            std::sort(cov.begin(), cov.end());
            result.coverings.insert(cov);
            return;
        }
        const Square f{first / cols, first % cols};
        if (type(f.first, f.second) == poly::Square::Optional) {
            state[static_cast<size_t>(first)] = 1;
            walk();
            state[static_cast<size_t>(first)] = 0;
        }
        for (size_t i = 0; i < placements.size(); ++i) {
            const auto& [k, sq] = placements[i];
            if (used[k] >= p.kinds[k].maxCopies) continue;
            if (std::find(sq.begin(), sq.end(), f) == sq.end()) continue;
            bool free = true;
            for (auto q : sq) free = free && state[static_cast<size_t>(q.first * cols + q.second)] == 0;
            if (!free) continue;
            for (auto q : sq) state[static_cast<size_t>(q.first * cols + q.second)] = 1;
            ++used[k];
            chosen.push_back(i);
            walk();
            chosen.pop_back();
            --used[k];
            for (auto q : sq) state[static_cast<size_t>(q.first * cols + q.second)] = 0;
        }
    };
    walk();

    // The board's symmetries: those of the eight that map the picture onto itself,
    // mirrors in a one-sided set only when each kind's mirror image is a kind with
    // the same copies (the names of the images).
    std::vector<std::pair<int, std::map<std::string, std::string>>> group;
    for (int t = 0; t < 8; ++t) {
        std::vector<Square> all;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (type(r, c) != poly::Square::None) all.push_back({r, c});
        // The image of the box onto itself: move by the least image of its corners.
        int lr = 1 << 30, lc = 1 << 30;
        for (Square q : {Square{0, 0}, Square{rows - 1, 0}, Square{0, cols - 1}, Square{rows - 1, cols - 1}}) {
            const Square m = Apply(t, q);
            lr = std::min(lr, m.first), lc = std::min(lc, m.second);
        }
        bool same = true;
        for (auto q : all) {
            const Square m = Apply(t, q);
            const Square image{m.first - lr, m.second - lc};
            same = same && type(image.first, image.second) == type(q.first, q.second);
        }
        if (!same) continue;
        std::map<std::string, std::string> names;
        bool closed = true;
        for (const poly::PieceKind& k : p.kinds) {
            if (!p.oneSided || t < 4) {
                names[k.name] = k.name;
                continue;
            }
            std::vector<Square> base;
            for (const poly::Cell& c : k.shape) base.push_back({c.row, c.col});
            const auto mirror = Image(t, base);
            std::string found;
            for (const poly::PieceKind& j : p.kinds) {
                std::vector<Square> other;
                for (const poly::Cell& c : j.shape) other.push_back({c.row, c.col});
                for (int u = 0; u < 4 && found.empty(); ++u)
                    if (Image(u, other) == mirror && j.minCopies == k.minCopies && j.maxCopies == k.maxCopies)
                        found = j.name;
            }
            if (found.empty()) closed = false;
            names[k.name] = found;
        }
        if (closed) group.push_back({t, names});
    }
    std::set<Covering> classes;
    for (const Covering& cov : result.coverings) {
        Covering least = cov;
        for (const auto& [t, names] : group) {
            int lr = 1 << 30, lc = 1 << 30;
            for (Square q : {Square{0, 0}, Square{rows - 1, 0}, Square{0, cols - 1}, Square{rows - 1, cols - 1}}) {
                const Square m = Apply(t, q);
                lr = std::min(lr, m.first), lc = std::min(lc, m.second);
            }
            Covering image;
            for (const Piece& piece : cov) {
                std::vector<Square> sq;
                for (auto q : piece.second) {
                    const Square m = Apply(t, q);
                    sq.push_back({m.first - lr, m.second - lc});
                }
                std::sort(sq.begin(), sq.end());
                image.push_back({names.at(piece.first), sq});
            }
            std::sort(image.begin(), image.end());
            least = std::min(least, image);
        }
        classes.insert(least);
    }
    result.classes = classes.size();
    return result;
}

}  // namespace brute
