// Polyomino shapes: normal forms, symmetries, connectivity and enumeration.
#include "poly/shape.h"

#include <algorithm>
#include <set>

namespace poly {

// Sorting as well as shifting makes two vectors equal exactly when their squares are, which the ==
// and < comparisons of shapes below rely on.
Shape Normalised(Shape shape) {
    // An empty shape has no first square to start the minima from.
    if (shape.empty()) return shape;
    int minRow = shape[0].row, minCol = shape[0].col;
    for (const Cell& c : shape) {
        minRow = std::min(minRow, c.row);
        minCol = std::min(minCol, c.col);
    }
    for (Cell& c : shape) {
        c.row -= minRow;
        c.col -= minCol;
    }
    std::sort(shape.begin(), shape.end());
    return shape;
}

// The mirror acts on each square before its turns. Coordinates may go negative on the way, as
// (1,0) turns to (0,-1), until Normalised shifts them back.
Shape Transformed(const Shape& shape, int turns, bool mirror) {
    Shape out = shape;
    for (Cell& c : out) {
        if (mirror) c.col = -c.col;
        for (int t = 0; t < turns; ++t) c = Cell{c.col, -c.row};  // a quarter turn clockwise
    }
    return Normalised(out);
}

std::vector<Shape> Orientations(const Shape& shape, bool oneSided) {
    std::vector<Shape> out;
    for (int mirror = 0; mirror < (oneSided ? 1 : 2); ++mirror)
        for (int turns = 0; turns < 4; ++turns) {
            Shape s = Transformed(shape, turns, mirror != 0);
            // Symmetric shapes repeat themselves under turns: a domino keeps 2 orientations, a 2
            // by 2 square 1.
            if (std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
        }
    return out;
}

Shape Canonical(const Shape& shape, bool oneSided) {
    std::vector<Shape> all = Orientations(shape, oneSided);
    // The list holds at least the unturned shape, so the minimum can be dereferenced.
    return *std::min_element(all.begin(), all.end());
}

// A flood fill from the first square with a stack of indices; each index is marked when pushed, so
// it is counted once.
bool Connected(const Shape& shape) {
    if (shape.empty()) return false;
    std::vector<bool> reached(shape.size(), false);
    std::vector<size_t> todo = {0};
    reached[0] = true;
    size_t count = 1;
    while (!todo.empty()) {
        const Cell c = shape[todo.back()];
        todo.pop_back();
        for (size_t i = 0; i < shape.size(); ++i) {
            if (reached[i]) continue;
            const int d = std::abs(shape[i].row - c.row) + std::abs(shape[i].col - c.col);
            // Diagonal neighbours have distance 2 and do not connect.
            if (d != 1) continue;
            reached[i] = true;
            ++count;
            todo.push_back(i);
        }
    }
    return count == shape.size();
}

// Grows each shape of n - 1 squares by one neighbouring square. This misses none, since every
// polyomino has a square whose removal leaves it connected.
std::vector<Shape> AllPolyominoes(int order, bool oneSided) {
    if (order < 1) return {};
    std::set<Shape> current = {Shape{{0, 0}}};
    constexpr Cell Steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int n = 2; n <= order; ++n) {
        std::set<Shape> next;
        for (const Shape& s : current)
            for (const Cell& c : s)
                for (const Cell& d : Steps) {
                    const Cell added{c.row + d.row, c.col + d.col};
                    if (std::find(s.begin(), s.end(), added) != s.end()) continue;
                    Shape grown = s;
                    grown.push_back(added);
                    // The set merges the canonical forms: a domino's six free neighbours give just
                    // two trominoes.
                    next.insert(Canonical(grown, oneSided));
                }
        current = std::move(next);
    }
    return {current.begin(), current.end()};
}

// Expects a normalised shape, as squares at negative coordinates are not drawn;
// {(0,0),(1,0),(1,1)} gives "#./##".
std::string Picture(const Shape& shape) {
    int rows = 0, cols = 0;
    for (const Cell& c : shape) {
        rows = std::max(rows, c.row + 1);
        cols = std::max(cols, c.col + 1);
    }
    std::string out;
    for (int r = 0; r < rows; ++r) {
        if (r > 0) out += '/';
        for (int c = 0; c < cols; ++c)
            out += std::find(shape.begin(), shape.end(), Cell{r, c}) != shape.end() ? '#' : '.';
    }
    return out;
}

Shape FromPicture(const std::string& picture) {
    Shape shape;
    int row = 0, col = 0;
    for (char ch : picture) {
        if (ch == '/') {
            ++row;
            col = 0;
            continue;
        }
        if (ch == '#') shape.push_back({row, col});
        ++col;
    }
    // Empty leading rows and columns of the picture vanish here.
    return Normalised(shape);
}

}  // namespace poly
