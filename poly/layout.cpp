// Laying a problem out for the search: lines, orientations, placements, symmetries.
#include "poly/layout.h"

#include <algorithm>

namespace poly {

namespace {

// Turns a problem into the flat tables a search reads. MakeLayout numbers the board line by line,
// stores each orientation relative to its first square, lists for each usable square the
// orientations that fit there, and finally has AddSymmetry test the eight symmetries of the
// square. Both halves depend on this bit order: because Anchored sorts and shifts cells the same
// way everywhere, two placements of one form compare equal cell by cell. AddSymmetry looks
// orientations up by those cells, so they must all be stored before it runs.
bool BitOrder(const Point& a, const Point& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }

// Layout vectors sorted in bit order and moved so that the first is (0, 0); first
// receives the first before the move.
std::vector<Point> Anchored(std::vector<Point> cells, Point* first) {
    // The list must hold at least one cell. After the move no cell has a negative y, but on later
    // lines x may be negative: (1,0), (0,1) becomes (0,0), (-1,1).
    std::sort(cells.begin(), cells.end(), BitOrder);
    const Point f = cells[0];
    for (Point& p : cells) p = {p.x - f.x, p.y - f.y};
    if (first != nullptr) *first = f;
    return cells;
}

// Compares position by position, so both lists must already be in bit order, as Anchored leaves
// them.
bool SameCells(const std::vector<Point>& a, const std::vector<Point>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}

// The linear part of one of the eight symmetries of the square on board vectors.
struct Linear {
    int rr, rc, cr, cc;  // row' = rr*row + rc*col, col' = cr*row + cc*col
    Cell Apply(Cell v) const { return {rr * v.row + rc * v.col, cr * v.row + cc * v.col}; }
    bool Swaps() const { return rr == 0; }
};

// The identity comes first (no mirror, no turns). The images of the two unit vectors are the
// columns of the matrix. One turn without mirror sends (1,0) to (0,-1) and (0,1) to (1,0), which
// gives row' = col, col' = -row.
std::vector<Linear> SquareSymmetries() {
    std::vector<Linear> out;
    for (int mirror = 0; mirror < 2; ++mirror)
        for (int turns = 0; turns < 4; ++turns) {
            // The images of the unit vectors (1, 0) and (0, 1), as Transformed moves squares.
            Cell e1{1, 0}, e2{0, 1};
            for (Cell* e : {&e1, &e2}) {
                if (mirror != 0) e->col = -e->col;
                for (int t = 0; t < turns; ++t) *e = Cell{e->col, -e->row};
            }
            out.push_back({e1.row, e2.row, e1.col, e2.col});
        }
    return out;
}

// The orientation of a kind with these anchored cells, or -1.
int FindOrientation(const Layout& layout, const std::vector<std::vector<int>>& kindOrients, int kind,
                    const std::vector<Point>& cells) {
    // When a kind holds the same cells twice, the first orientation is returned.
    for (int o : kindOrients[static_cast<size_t>(kind)])
        if (SameCells(layout.orientations[static_cast<size_t>(o)].cells, cells)) return o;
    return -1;
}

// Adds the board symmetry with linear part a, if it maps the board and the set onto
// themselves.
void AddSymmetry(Layout& layout, const Problem& problem, const std::vector<std::vector<int>>& kindOrients,
                 const Linear& a) {
    // A symmetry that swaps rows and columns turns a 3 by 5 box into a 5 by 3 one, which cannot
    // cover itself.
    if (a.Swaps() && problem.rows != problem.cols) return;
    // The translation that brings the image of the box back onto the box.
    const Cell corners[] = {{0, 0}, {problem.rows - 1, 0}, {0, problem.cols - 1}, {problem.rows - 1, problem.cols - 1}};
    // The linear part can give negative coordinates, so the smallest corner image is subtracted.
    // With row' = col, col' = -row on a 3 by 3 board, low is (0,-2), and square (0,1) goes to
    // (1,0) and then to (1,2).
    Cell low{1 << 30, 1 << 30};
    for (const Cell& c : corners) {
        const Cell m = a.Apply(c);
        low = {std::min(low.row, m.row), std::min(low.col, m.col)};
    }
    Symmetry s;
    // Bits that are no square of the board, including the gap after each line, keep -1.
    s.square.assign(static_cast<size_t>(layout.bits), -1);
    for (int row = 0; row < problem.rows; ++row)
        for (int col = 0; col < problem.cols; ++col) {
            const Square here = problem.At(row, col);
            if (here == Square::None) continue;
            const Cell m = a.Apply({row, col});
            const Cell image{m.row - low.row, m.col - low.col};
            // Required must fall on Required and Optional on Optional. Checking one direction is
            // enough, since the map is one to one on the box. Returning here leaves the layout
            // untouched, as the symmetry is appended only at the end.
            if (problem.At(image.row, image.col) != here) return;
            s.square[static_cast<size_t>(layout.Bit(layout.LayoutPoint({row, col})))] =
                layout.Bit(layout.LayoutPoint(image));
        }
    // Orientations and kinds.
    const size_t kinds = problem.kinds.size();
    s.kind.assign(kinds, -1);
    std::vector<bool> taken(kinds, false);
    s.orientation.assign(layout.orientations.size(), -1);
    s.shift.assign(layout.orientations.size(), 0);
    for (size_t o = 0; o < layout.orientations.size(); ++o) {
        const Orientation& from = layout.orientations[o];
        std::vector<Point> cells;
        for (const Point& p : from.cells) cells.push_back(layout.LayoutPoint(a.Apply(layout.BoardCell(p))));
        Point first{};
        cells = Anchored(cells, &first);
        const size_t k = static_cast<size_t>(from.kind);
        int image = -1;
        // The first orientation of a kind fixes its image kind, and the remaining ones must be
        // found in that same kind.
        if (s.kind[k] >= 0) {
            image = FindOrientation(layout, kindOrients, s.kind[k], cells);
        } else {
            // The kind itself if it holds the image, else another kind of the same copies.
            for (size_t j = 0; j < kinds && image < 0; ++j) {
                // Tries k first, then the others in ascending order: for k = 2 of four kinds the
                // order is 2, 0, 1, 3.
                const size_t cand = j == 0 ? k : (j <= k ? j - 1 : j);
                // No two kinds may share an image, so the kinds are permuted.
                if (taken[cand]) continue;
                const PieceKind& pk = problem.kinds[k];
                const PieceKind& pc = problem.kinds[cand];
                if (pk.minCopies != pc.minCopies || pk.maxCopies != pc.maxCopies) continue;
                image = FindOrientation(layout, kindOrients, static_cast<int>(cand), cells);
                if (image >= 0) {
                    s.kind[k] = static_cast<int>(cand);
                    taken[cand] = true;
                }
            }
        }
        if (image < 0) return;  // the set is not closed under this symmetry
        s.orientation[o] = image;
        // The image of the old anchor need not be the first cell of the image. Mirroring (0,0),
        // (1,0) along the line gives (0,0), (-1,0), so the new anchor lies one square before the
        // old anchor's image.
        s.shift[o] = layout.Bit(first);
    }
    // A kind without orientations never received an image.
    for (size_t k = 0; k < kinds; ++k)
        if (s.kind[k] < 0) return;
    layout.symmetries.push_back(std::move(s));
}

}  // namespace

// Lines run along the columns or the rows as the caller chooses. A 3 by 5 board with columns as
// lines has lineLength 3, 5 lines, stride 4 and 20 bits.
Layout MakeLayout(const Problem& problem, bool linesAreColumns) {
    Layout layout;
    layout.linesAreColumns = linesAreColumns;
    layout.lineLength = layout.linesAreColumns ? problem.rows : problem.cols;
    layout.lines = layout.linesAreColumns ? problem.cols : problem.rows;
    layout.stride = layout.lineLength + 1;  // one square between lines that is never free
    layout.bits = layout.lines * layout.stride;
    layout.square.assign(static_cast<size_t>(layout.bits), 0);
    for (int row = 0; row < problem.rows; ++row)
        for (int col = 0; col < problem.cols; ++col) {
            const Square s = problem.At(row, col);
            if (s == Square::None) continue;
            // 0 marks an unusable bit, 1 a required square and 2 an optional one.
            layout.square[static_cast<size_t>(layout.Bit(layout.LayoutPoint({row, col})))] = s == Square::Required ? 1 : 2;
            layout.anyOptional = layout.anyOptional || s == Square::Optional;
        }

    // Orientations, in the kinds' order.
    std::vector<std::vector<int>> kindOrients(problem.kinds.size());
    layout.minOrder = 1 << 30;
    for (size_t k = 0; k < problem.kinds.size(); ++k) {
        const PieceKind& kind = problem.kinds[k];
        const int order = static_cast<int>(kind.shape.size());
        layout.minOrder = std::min(layout.minOrder, order);
        // Once two sizes differ this stays 0, because no later non-empty shape matches 0.
        if (k == 0) layout.sameOrder = order;
        else if (layout.sameOrder != order) layout.sameOrder = 0;
        for (const Shape& shape : kind.orientations) {
            Orientation o;
            o.kind = static_cast<int>(k);
            std::vector<Point> cells;
            for (const Cell& c : shape) cells.push_back(layout.LayoutPoint(c));
            o.cells = Anchored(cells, nullptr);
            for (const Point& p : o.cells) o.offsets.push_back(p.y * layout.stride + p.x);
            // The index is taken before the push, when the size still equals the new orientation's
            // position.
            kindOrients[k].push_back(static_cast<int>(layout.orientations.size()));
            layout.orientations.push_back(std::move(o));
        }
    }

    // The placements that fit each square, by kind.
    layout.runStart.assign(static_cast<size_t>(layout.bits) + 1, 0);
    for (int bit = 0; bit < layout.bits; ++bit) {
        // The runs of a bit go from its runStart to that of the next bit; an unusable bit gets an
        // empty range.
        layout.runStart[static_cast<size_t>(bit)] = static_cast<int>(layout.runs.size());
        if (layout.square[static_cast<size_t>(bit)] == 0) continue;
        const Point anchor = layout.At(bit);
        for (size_t k = 0; k < problem.kinds.size(); ++k) {
            KindRun run{static_cast<int>(k), static_cast<int>(layout.entries.size()), 0};
            for (int o : kindOrients[k]) {
                const Orientation& orient = layout.orientations[static_cast<size_t>(o)];
                bool fits = true;
                for (const Point& p : orient.cells) {
                    const Point q{anchor.x + p.x, anchor.y + p.y};
                    // The bounds are tested before the square is read. No test for a negative y is
                    // needed, since anchored cells never lie on an earlier line.
                    if (q.x < 0 || q.x >= layout.lineLength || q.y >= layout.lines ||
                        layout.square[static_cast<size_t>(layout.Bit(q))] == 0) {
                        fits = false;
                        break;
                    }
                }
                if (!fits) continue;
                layout.entries.push_back(o);
                // The last offset is the largest, as the cells are in bit order; only orientations
                // that fit somewhere count.
                layout.maxOffset = std::max(layout.maxOffset, orient.offsets.back());
            }
            run.end = static_cast<int>(layout.entries.size());
            if (run.end > run.begin) layout.runs.push_back(run);
        }
    }
    // Closes the range of the last bit.
    layout.runStart[static_cast<size_t>(layout.bits)] = static_cast<int>(layout.runs.size());

    for (const Linear& a : SquareSymmetries()) AddSymmetry(layout, problem, kindOrients, a);
    return layout;
}

}  // namespace poly
