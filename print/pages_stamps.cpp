// The shapes of the pages: pieces, the problem and the boards as outlined cells, each
// piece as it lies drawn once as a stamp and placed wherever it recurs.
#include "print/pages_stamps.h"

#include <algorithm>
#include <cstring>

#include "model/board.h"
#include "model/pieces.h"
#include "print/driver.h"
#include "print/pages_colours.h"
#include "print/pages_document.h"
#include "print/pages_drawing.h"
#include "print/pages_layout.h"
#include "print/pages_style.h"
#include "print/pages_text.h"
#include "print/print.h"

namespace pages {

// ---- Shapes and pieces ------------------------------------------------------------------

namespace {

bool InStamp(StampMask mask, int row, int col) {
    return row >= 0 && col >= 0 && row < StampSize && col < StampSize && (mask >> (row * StampSize + col) & 1) != 0;
}

template <typename In>
StampShape ShapeOf(int rows, int cols, In in, bool grid) {
    StampShape shape;
    auto side = [&](int r0, int c0, int r1, int c1) {
        const bool a = in(r0, c0), b = in(r1, c1);
        return grid ? a || b : a != b;
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (in(r, c)) shape.squares.push_back({c, r});
    // The sides above row r, then the sides left of column c.
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const int start = c;
            while (c < cols && side(r - 1, c, r, c)) ++c;
            if (c > start) shape.lines.push_back({start, r, c, r});
        }
    for (int c = 0; c <= cols; ++c)
        for (int r = 0; r < rows; ++r) {
            const int start = r;
            while (r < rows && side(r, c - 1, r, c)) ++r;
            if (r > start) shape.lines.push_back({c, start, c, r});
        }
    return shape;
}

// A piece as it lies, drawn from its mask, with its letter when PageLetters is on.
StampShape PieceShape(int p, StampMask mask) {
    StampShape shape = ShapeOf(StampSize, StampSize, [mask](int r, int c) { return InStamp(mask, r, c); }, false);
    if (PageLetters && !shape.squares.empty()) {
        shape.letter = std::string(1, PieceLetters[p]);
        shape.letterAt = CentreSquare(shape.squares);
    }
    return shape;
}

// The shape filled in the colour and outlined, with cells of the size and the grid's
// corner at (left, top).
void DrawStamp(const StampShape& shape, const PieceColour& colour, double left, double top,
               double cell = PointsPerCell) {
    cairo_t* cr = Run.cr;
    for (const auto& [c, r] : shape.squares) cairo_rectangle(cr, left + c * cell, top + r * cell, cell, cell);
    SetColour(colour);
    cairo_fill(cr);
    for (const auto& [c0, r0, c1, r1] : shape.lines) {
        cairo_move_to(cr, left + c0 * cell, top + r0 * cell);
        cairo_line_to(cr, left + c1 * cell, top + r1 * cell);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_stroke(cr);
    if (!shape.letter.empty()) {
        SelectFont(Weight::Bold, LetterSize);
        cairo_text_extents_t e;
        cairo_text_extents(cr, shape.letter.c_str(), &e);
        const double x = left + (shape.letterAt[0] + 0.5) * cell, y = top + (shape.letterAt[1] + 0.5) * cell;
        cairo_move_to(cr, x - e.x_bearing - e.width / 2, y - e.y_bearing - e.height / 2);
        const double v = WhiteLetter(colour) ? 1 : 0;
        cairo_set_source_rgb(cr, v, v, v);
        cairo_show_text(cr, shape.letter.c_str());
    }
}

// The shape as SVG paths with cells of the size and the grid's corner at (left, top):
// a filled path, an outline path and the letter.
std::string SvgShape(const StampShape& shape, const PieceColour& colour, double left = 0, double top = 0,
                     double cell = PointsPerCell) {
    std::string fill, lines;
    AppendSvgSquares(fill, shape.squares, left, top, cell);
    AppendSvgLines(lines, shape.lines, left, top, cell);
    std::string out = "<path fill=\"" + Hex(colour) + "\" d=\"" + fill + "\"/><path class=\"b\" d=\"" + lines + "\"/>";
    if (!shape.letter.empty())
        out += "<text class=\"c\" x=\"" + Num(left + (shape.letterAt[0] + 0.5) * cell) + "\" y=\"" +
               Num(top + (shape.letterAt[1] + 0.5) * cell) + "\"" + (WhiteLetter(colour) ? " fill=\"#fff\"" : "") +
               ">" + XmlText(shape.letter) + "</text>";
    return out;
}

// PDF and SVG draw each piece as it lies once and place that drawing wherever it
// recurs (a PDF form, an SVG <use>), which keeps large files small; in PDF its grid
// corner lies StampMargin points inside the drawing, so that no line is cut. PNG
// pages draw every piece anew. An SVG page file holds the drawings it uses.
constexpr double StampMargin = 2;

struct StampRecord {
    uint32_t key;              // the mask and the piece (PieceCount for the shape's squares)
    cairo_pattern_t* pattern;  // PDF
};

std::vector<StampRecord> Stamps;

// The piece p lying as the mask says, or with p = PieceCount the shape's squares
// white and outlined, with the grid's corner at (left, top).
void PlaceStamp(int p, StampMask mask, double left, double top) {
    const PieceColour& colour = p < PieceCount ? PieceColours[p] : EmptyColour;
    auto shape = [&] { return p < PieceCount ? PieceShape(p, mask) : BoardShape(); };
    if (Run.kind == PrintPng) {
        DrawStamp(shape(), colour, left, top);
        return;
    }
    const uint32_t key = mask | static_cast<uint32_t>(p) << (StampSize * StampSize);
    auto found = std::find_if(Stamps.begin(), Stamps.end(), [&](const StampRecord& s) { return s.key == key; });
    const std::string id = std::string("s").append(std::to_string(found - Stamps.begin()));
    if (found == Stamps.end()) {
        cairo_pattern_t* pattern = nullptr;
        if (Svg()) {
            OutputBytes("<defs><g id=\"" + id + "\">" + SvgShape(shape(), colour) + "</g></defs>\n");
        } else {
            cairo_save(Run.cr);
            cairo_identity_matrix(Run.cr);
            cairo_push_group(Run.cr);
            DrawStamp(shape(), colour, StampMargin, StampMargin);
            pattern = cairo_pop_group(Run.cr);
            cairo_restore(Run.cr);
        }
        Stamps.push_back({key, pattern});
        found = Stamps.end() - 1;
    }
    if (Svg()) {
        OutputBytes("<use xlink:href=\"#" + id + "\" x=\"" + Num(left) + "\" y=\"" + Num(top) + "\"/>\n");
        return;
    }
    cairo_save(Run.cr);
    cairo_translate(Run.cr, left - StampMargin, top - StampMargin);
    cairo_set_source(Run.cr, found->pattern);
    cairo_paint(Run.cr);
    cairo_restore(Run.cr);
}

}  // namespace

// The square of the set nearest its centre, the first in scan order among equals.
std::array<int, 2> CentreSquare(const std::vector<std::array<int, 2>>& squares) {
    double sc = 0, sr = 0;
    for (const auto& [c, r] : squares) sc += c, sr += r;
    const double n = static_cast<double>(squares.size());
    std::array<int, 2> best = squares.front();
    double bestDistance = 1e9;
    for (const auto& [c, r] : squares) {
        const double d = (c - sc / n) * (c - sc / n) + (r - sr / n) * (r - sr / n);
        if (d < bestDistance - 1e-9) best = {c, r}, bestDistance = d;
    }
    return best;
}

// The squares of a list (column, row), outlined as a piece.
StampShape CellsShape(const std::vector<std::array<int, 2>>& cells) {
    auto in = [&](int r, int c) {
        return std::find(cells.begin(), cells.end(), std::array<int, 2>{c, r}) != cells.end();
    };
    return ShapeOf(CellsDown(cells), CellsAcross(cells), in, false);
}

// The shape's squares, each outlined: what shows of an uncovered square.
StampShape BoardShape() {
    return ShapeOf(BoxRows(), BoxCols(), [](int k, int c) {
        return k >= 0 && c >= 0 && k < BoxRows() && c < BoxCols() && IsSquare(Board[BoxPosition(k, c)]);
    }, true);
}

void AppendSvgSquares(std::string& out, const std::vector<std::array<int, 2>>& squares, double left, double top,
                      double cell) {
    const std::string side = Num(cell);
    for (const auto& [c, r] : squares)
        out.append("M").append(Num(left + c * cell)).append(" ").append(Num(top + r * cell))
            .append("h").append(side).append("v").append(side).append("h-").append(side).append("z");
}

void AppendSvgLines(std::string& out, const std::vector<std::array<int, 4>>& lines, double left, double top,
                    double cell) {
    for (const auto& [c0, r0, c1, r1] : lines)
        out.append("M")
            .append(Num(left + c0 * cell))
            .append(" ")
            .append(Num(top + r0 * cell))
            .append(r0 == r1 ? "h" : "v")
            .append(Num(r0 == r1 ? (c1 - c0) * cell : (r1 - r0) * cell));
}

void ReleaseStamps() {
    for (const StampRecord& s : Stamps)
        if (s.pattern != nullptr) cairo_pattern_destroy(s.pattern);
    Stamps.clear();
}

// A shape drawn once, in place: cells of the size, the grid's corner at (left, top).
void DrawShapeOnce(const StampShape& shape, const PieceColour& colour, double left, double top, double cell) {
    if (Svg()) {
        OutputBytes(SvgShape(shape, colour, left, top, cell) + "\n");
        return;
    }
    DrawStamp(shape, colour, left, top, cell);
}

// The shape's squares white and outlined, then every piece of the solution on the
// board in its colour, outlined, with the box's top-left corner at (left, top): an
// uncovered square stays white.
void DrawBoard(double left, double top) {
    const int rows = BoxRows(), cols = BoxCols();
    int firstRow[PieceCount], firstCol[PieceCount];
    std::fill(std::begin(firstRow), std::end(firstRow), -1);
    std::fill(std::begin(firstCol), std::end(firstCol), cols);
    StampMask masks[PieceCount] = {};
    auto pieceOf = [](uint8_t code) -> int {
        const char* letter = code == Outside || code == Free ? nullptr : std::strchr(PieceLetters, code);
        return letter == nullptr ? -1 : static_cast<int>(letter - PieceLetters);
    };
    // A piece's grid corner: its first row and the leftmost column it reaches.
    for (int k = 0; k < rows; ++k)
        for (int c = 0; c < cols; ++c) {
            const int p = pieceOf(CellCode(k, c));
            if (p < 0) continue;
            if (firstRow[p] < 0) firstRow[p] = k;
            firstCol[p] = std::min(firstCol[p], c);
        }
    for (int k = 0; k < rows; ++k)
        for (int c = 0; c < cols; ++c) {
            const uint8_t code = CellCode(k, c);
            const int p = pieceOf(code);
            if (p < 0) continue;
            const int r = k - firstRow[p], d = c - firstCol[p];
            if (r < StampSize && d < StampSize) masks[p] |= StampMask{1} << (r * StampSize + d);
        }
    PlaceStamp(PieceCount, 0, left, top);
    for (int p = 0; p < PieceCount; ++p)
        if (masks[p] != 0)
            PlaceStamp(p, masks[p], left + firstCol[p] * PointsPerCell, top + firstRow[p] * PointsPerCell);
}

}  // namespace pages
