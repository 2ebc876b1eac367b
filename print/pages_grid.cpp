// The pages of boards of any pieces (the coverings of .poly sets): page 1's problem
// block with the legend of the pieces, each board's fills, lines and names, and the run
// that draws them, as the pages of the stored solutions are drawn.
#include "print/pages.h"

#include <algorithm>

#include "print/driver.h"
#include "print/pages_colours.h"
#include "print/pages_document.h"
#include "print/pages_drawing.h"
#include "print/pages_layout.h"
#include "print/pages_stamps.h"
#include "print/pages_style.h"
#include "print/pages_text.h"
#include "print/print.h"
#include "screen/platform.h"

using namespace pages;

namespace pages {
namespace {

// Page 1's block for boards of any pieces, from the area's left edge: the shape (its
// squares that may stay empty grey) with the problem's lines of text beside it, and
// below both the allowed pieces in rows as wide as the area, each above its name.
constexpr PieceColour OptionalColour = {221, 221, 221};
constexpr double LegendRowGap = 6;
// The smallest cell of the problem's shape, and the share of the area's width it may
// take at most.
constexpr double ProblemShare = 0.5;
// A name inside a piece takes at most this share of a cell's width.
constexpr double LabelShare = 0.95;

// The boards of any pieces being drawn, and the points of their cells.
const GridPagesRecord* Grid = nullptr;
double GridCell = PointsPerCell;

// Where a piece of the legend lies: its left edge and the top of its row.
struct LegendPlace {
    double left, top;
};
// The legend's places from the area's left edge and the block's legend top, and its
// height.
struct LegendLayout {
    std::vector<LegendPlace> places;
    double height;
};
double LegendWidth(const GridPieceRecord& p) {
    return std::max(CellsAcross(p.cells) * LegendCell, NameEm(p.name) * LegendNameSize);
}
LegendLayout GridLegend(const std::vector<GridPieceRecord>& pieces, double width) {
    LegendLayout legend{{}, 0};
    double x = 0, rowTop = 0;
    int rowCells = 0;
    for (const GridPieceRecord& p : pieces) {
        const double w = LegendWidth(p);
        if (x > 0 && x + w > width) {
            rowTop += rowCells * LegendCell + LegendNameHeight + LegendRowGap;
            x = 0;
            rowCells = 0;
        }
        legend.places.push_back({x, rowTop});
        rowCells = std::max(rowCells, CellsDown(p.cells));
        x += w + LegendGap;
    }
    if (!pieces.empty()) legend.height = rowTop + rowCells * LegendCell + LegendNameHeight;
    return legend;
}

// The cell of page 1's drawing of the shape.
double GridProblemCell(const GridPagesRecord& g, const PageFrameRecord& f) {
    return std::min({ProblemCell, f.areaWidth * ProblemShare / std::max(g.cols, 1),
                     f.areaHeight * ProblemShare / std::max(g.rows, 1)});
}

double GridProblemHeight(const GridPagesRecord& g, const PageFrameRecord& f) {
    const double text = static_cast<double>(g.problemLines.size()) * ProblemLineHeight;
    const double top = std::max(g.rows * GridProblemCell(g, f), text);
    const LegendLayout legend = GridLegend(g.pieces, f.areaWidth);
    return legend.places.empty() ? top : top + BlockGap + legend.height;
}

bool GridIn(const GridPagesRecord& g, int row, int col) {
    return row >= 0 && col >= 0 && row < g.rows && col < g.cols &&
           g.squares[static_cast<size_t>(row * g.cols + col)] != GridSquare::None;
}

// The lines of a board: a side wherever two cells belong to different placements, an
// edge of the shape, and every side of an empty square; one line per run of sides.
// id(row, col) is the placement of a square (0 when empty).
template <typename Id>
std::vector<std::array<int, 4>> GridLines(const GridPagesRecord& g, Id id) {
    auto side = [&](int r0, int c0, int r1, int c1) {
        const bool a = GridIn(g, r0, c0), b = GridIn(g, r1, c1);
        if (!a && !b) return false;
        if (a != b) return true;
        const uint32_t x = id(r0, c0), y = id(r1, c1);
        return x != y || x == 0;
    };
    std::vector<std::array<int, 4>> lines;
    for (int r = 0; r <= g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            const int start = c;
            while (c < g.cols && side(r - 1, c, r, c)) ++c;
            if (c > start) lines.push_back({start, r, c, r});
        }
    for (int c = 0; c <= g.cols; ++c)
        for (int r = 0; r < g.rows; ++r) {
            const int start = r;
            while (r < g.rows && side(r, c - 1, r, c)) ++r;
            if (r > start) lines.push_back({c, start, c, r});
        }
    return lines;
}

// A filled area of one colour: its squares (column, row).
struct GridFill {
    PieceColour colour;
    std::vector<std::array<int, 2>> squares;
};
// A name inside a placement: its text, its square and the fill under it.
struct GridLabel {
    std::string text;
    std::array<int, 2> at;
    PieceColour fill;
};

// The fills, lines and names drawn with cells of the size, the box's corner at (left,
// top).
void DrawGrid(const std::vector<GridFill>& fills, const std::vector<std::array<int, 4>>& lines,
              const std::vector<GridLabel>& labels, double left, double top, double cell) {
    const double letterSize = LetterSize * std::min(1.0, cell / PointsPerCell);
    auto labelSize = [&](const std::string& text) {
        return std::min(letterSize, LabelShare * cell / std::max(NameEm(text), DigitEm));
    };
    if (Svg()) {
        std::string out;
        for (const GridFill& f : fills) {
            out.append("<path fill=\"").append(Hex(f.colour)).append("\" d=\"");
            AppendSvgSquares(out, f.squares, left, top, cell);
            out.append("\"/>");
        }
        out.append("<path class=\"b\" d=\"");
        AppendSvgLines(out, lines, left, top, cell);
        out.append("\"/>\n");
        for (const GridLabel& l : labels) {
            out.append("<text class=\"c\" style=\"font-size:").append(Num(labelSize(l.text))).append("px\" x=\"");
            out.append(Num(left + (l.at[0] + 0.5) * cell)).append("\" y=\"").append(Num(top + (l.at[1] + 0.5) * cell));
            out.append("\"").append(WhiteLetter(l.fill) ? " fill=\"#fff\"" : "").append(">");
            out.append(XmlText(l.text)).append("</text>\n");
        }
        OutputBytes(out);
        return;
    }
    cairo_t* cr = Run.cr;
    for (const GridFill& f : fills) {
        for (const auto& [c, r] : f.squares) pages::cairo_rectangle(cr, left + c * cell, top + r * cell, cell, cell);
        SetColour(f.colour);
        pages::cairo_fill(cr);
    }
    for (const auto& [c0, r0, c1, r1] : lines) {
        pages::cairo_move_to(cr, left + c0 * cell, top + r0 * cell);
        pages::cairo_line_to(cr, left + c1 * cell, top + r1 * cell);
    }
    pages::cairo_set_source_rgb(cr, 0, 0, 0);
    pages::cairo_stroke(cr);
    for (const GridLabel& l : labels) {
        SelectFont(Weight::Bold, labelSize(l.text));
        cairo_text_extents_t e;
        pages::cairo_text_extents(cr, l.text.c_str(), &e);
        const double x = left + (l.at[0] + 0.5) * cell, y = top + (l.at[1] + 0.5) * cell;
        pages::cairo_move_to(cr, x - e.x_bearing - e.width / 2, y - e.y_bearing - e.height / 2);
        const double v = WhiteLetter(l.fill) ? 1 : 0;
        pages::cairo_set_source_rgb(cr, v, v, v);
        pages::cairo_show_text(cr, l.text.c_str());
    }
}

// A fill of the colour in the list, made when there is none yet.
GridFill& FillOf(std::vector<GridFill>& fills, const PieceColour& colour) {
    for (GridFill& f : fills)
        if (SameColour(f.colour, colour)) return f;
    fills.push_back({colour, {}});
    return fills.back();
}

// One covering drawn: its squares in their kinds' colours (empty squares white), the
// lines between placements, and with PageLetters each placement's name.
void DrawGridBoard(const GridCoveringRecord& covering, double left, double top) {
    const GridPagesRecord& g = *Grid;
    auto id = [&](int r, int c) -> uint32_t {
        const size_t at = static_cast<size_t>(r * g.cols + c);
        return at < covering.placement.size() ? covering.placement[at] : 0;
    };
    auto colourOf = [&](uint32_t placement) {
        if (placement == 0 || placement > covering.kinds.size()) return EmptyColour;
        const uint32_t kind = covering.kinds[placement - 1];
        return kind < g.pieces.size() ? g.pieces[kind].colour : EmptyColour;
    };
    std::vector<GridFill> fills;
    std::vector<std::vector<std::array<int, 2>>> squares(covering.kinds.size());
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            if (!GridIn(g, r, c)) continue;
            const uint32_t placement = id(r, c);
            FillOf(fills, colourOf(placement)).squares.push_back({c, r});
            if (placement != 0 && placement <= squares.size()) squares[placement - 1].push_back({c, r});
        }
    std::vector<GridLabel> labels;
    if (PageLetters)
        for (size_t p = 0; p < squares.size(); ++p)
            if (!squares[p].empty() && covering.kinds[p] < g.pieces.size())
                labels.push_back({g.pieces[covering.kinds[p]].name, CentreSquare(squares[p]),
                                  colourOf(static_cast<uint32_t>(p + 1))});
    DrawGrid(fills, GridLines(g, id), labels, left, top, GridCell);
}

// Board number (from 1) at the place: its number centred above it, then the board.
void DrawGridSolution(const GridCoveringRecord& covering, uint32_t number, const BoardPlaceRecord& place) {
    if (Svg()) OutputBytes("<g id=\"solution-" + std::to_string(number) + "\">\n");
    DrawLine(place.left + Run.layout.boardWidth / 2, place.top - CaptionHeight + CaptionBaseline, CaptionSize,
             {{std::to_string(number), Weight::Light, false}}, Anchor::Middle);
    DrawGridBoard(covering, place.left, place.top);
    if (Svg()) OutputBytes("</g>\n");
}

// Page 1's problem block for boards of any pieces.
void DrawGridProblem() {
    const GridPagesRecord& g = *Grid;
    const PageLayoutRecord& l = Run.layout;
    const PageFrameRecord& f = l.frame;
    // The block begins at the area's left edge, where the rows of the legend begin too.
    const double top = l.problemTop, cell = GridProblemCell(g, f), left = f.left;
    std::vector<GridFill> fills;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c)
            if (GridIn(g, r, c)) {
                const bool optional = g.squares[static_cast<size_t>(r * g.cols + c)] == GridSquare::Optional;
                FillOf(fills, optional ? OptionalColour : EmptyColour).squares.push_back({c, r});
            }
    DrawGrid(fills, GridLines(g, [](int, int) { return uint32_t{0}; }), {}, left, top, cell);
    const double textLeft = left + g.cols * cell + ProblemGap;
    for (size_t i = 0; i < g.problemLines.size(); ++i)
        DrawLine(textLeft, top + ProblemTextSize + static_cast<double>(i) * ProblemLineHeight, ProblemTextSize,
                 {{g.problemLines[i][0] + ":  ", Weight::Bold, false}, {g.problemLines[i][1], Weight::Regular, false}});
    const double legendTop =
        top + std::max(g.rows * cell, static_cast<double>(g.problemLines.size()) * ProblemLineHeight) + BlockGap;
    const LegendLayout legend = GridLegend(g.pieces, f.areaWidth);
    int rowCells = 0;
    for (size_t i = 0; i < g.pieces.size(); ++i) {
        const GridPieceRecord& p = g.pieces[i];
        // The row's tallest piece sets where the names of the row lie.
        if (i == 0 || legend.places[i].top != legend.places[i - 1].top) {
            rowCells = 0;
            for (size_t j = i; j < g.pieces.size() && legend.places[j].top == legend.places[i].top; ++j)
                rowCells = std::max(rowCells, CellsDown(g.pieces[j].cells));
        }
        const double x = f.left + legend.places[i].left, y = legendTop + legend.places[i].top;
        const double width = LegendWidth(p);
        const double pieceLeft = x + (width - CellsAcross(p.cells) * LegendCell) / 2;
        std::vector<GridFill> piece = {{p.colour, p.cells}};
        const StampShape shape = CellsShape(p.cells);
        DrawGrid(piece, shape.lines, {}, pieceLeft, y, LegendCell);
        DrawLine(x + width / 2, y + rowCells * LegendCell + LegendNameHeight - 1, LegendNameSize,
                 {{p.name, Weight::Regular, false}}, Anchor::Middle);
    }
}

}  // namespace
}  // namespace pages

double GridCellPoints(const PrintSettingsRecord& settings, int cols, int rows) {
    const PageFrameRecord f = PageFrame(settings);
    const double height = f.areaHeight - ContentTop - FooterSpace - CaptionHeight - RowGap;
    return std::min({double{PointsPerCell}, f.areaWidth / std::max(cols, 1), height / std::max(rows, 1)});
}

PageLayoutRecord GridPageLayout(const PrintSettingsRecord& settings, const GridPagesRecord& pages) {
    const double cell = GridCellPoints(settings, pages.cols, pages.rows);
    return SlotLayout(settings, pages.boards, pages.cols * cell, pages.rows * cell, 0, false,
                      GridProblemHeight(pages, PageFrame(settings)));
}

uint32_t PrintGridPages(uint8_t kind, const std::string& target, const GridPagesRecord& pages) {
    if (pages.boards == 0 || pages.board == nullptr) return 0;
    const bool streamed = kind == PrintSvg && (target == PagesToStandardOutput || IsStreamName(target));
    GridCell = GridCellPoints(PrintSettings, pages.cols, pages.rows);
    Grid = &pages;
    Run = PageRunRecord{kind, target, streamed, GridPageLayout(PrintSettings, pages), nullptr, nullptr, 0, {}, {}, {},
                        DrawGridProblem};
    Run.name = pages.name;
    Run.comment = pages.comment;
    if (Run.name.empty() && Run.comment.empty()) Run.name = "Untitled problem";
    Run.counts = pages.counts.empty() ? SolutionsText(pages.boards) : pages.counts;
    BeginDocument();
    uint32_t index = 0;
    GridCoveringRecord covering;
    for (uint32_t page = 0; page < Run.layout.pages; ++page) {
        BeginPage();
        for (; index < pages.boards; ++index) {
            const BoardPlaceRecord place = BoardPlace(Run.layout, index);
            if (place.page != page) break;
            PlatformTickCount();
            pages.board(pages.context, index, covering);
            DrawGridSolution(covering, index + 1, place);
        }
        EndPage();
    }
    EndDocument();
    Grid = nullptr;
    return Run.page;
}
