// What a page holds: the running header and the foot line; for the stored solutions
// the problem on page 1 with the allowed pieces, and each solution's board under its
// caption with the pieces it leaves out.
#include "print/pages_content.h"

#include <algorithm>

#include "model/board.h"
#include "model/params.h"
#include "print/driver.h"
#include "print/pages_document.h"
#include "print/pages_layout.h"
#include "print/pages_stamps.h"
#include "print/pages_style.h"
#include "print/pages_text.h"
#include "solver/store.h"
#include "solver/symmetry.h"

namespace pages {

// ---- The stored solutions' pieces ------------------------------------------------------

namespace {

// The squares of orientation run i of the table, from the anchor, shifted so that the
// smallest column and row are 0.
std::vector<std::array<int, 2>> RunCells(int i) {
    // A position far enough from the board's edges that no offset wraps a row.
    constexpr int Anchor = 5 * BoardCols + BoardCols / 2;
    std::vector<std::array<int, 2>> cells;
    int pos = Anchor;
    cells.push_back({pos % BoardCols, pos / BoardCols});
    for (int k = i; OrientationTable[k] != End; ++k) {
        pos += OrientationTable[k];
        cells.push_back({pos % BoardCols, pos / BoardCols});
    }
    int minC = cells[0][0], minR = cells[0][1];
    for (const auto& [c, r] : cells) minC = std::min(minC, c), minR = std::min(minR, r);
    for (auto& [c, r] : cells) c -= minC, r -= minR;
    return cells;
}

// The letters with a space between each two.
std::string Spaced(std::string_view letters) {
    std::string text;
    for (const char letter : letters) {
        if (!text.empty()) text += ' ';
        text += letter;
    }
    return text;
}

// The letters of the allowed pieces the solution on the board leaves out, a space
// between them.
std::string LeftOutText() {
    std::string letters;
    for (const char letter : MissingPieces())
        if (ProhibitedLetters.find(letter) == std::string::npos) letters += letter;
    return Spaced(letters);
}

}  // namespace

// The allowed pieces in table order, each in its flattest orientation (the first of
// the fewest rows).
std::vector<PagePiece> AllowedPieces() {
    std::vector<PagePiece> pieces;
    for (int p = 0; p < PieceCount; ++p) {
        if (ProhibitedLetters.find(PieceLetters[p]) != std::string::npos) continue;
        std::vector<std::array<int, 2>> best;
        int bestRows = 0;
        for (int i = PieceOrientationStart[p]; OrientationTable[i] != 0; i += RunLength) {
            auto cells = RunCells(i);
            int rows = 0;
            for (const auto& cell : cells) rows = std::max(rows, cell[1] + 1);
            if (best.empty() || rows < bestRows) best = cells, bestRows = rows;
        }
        pieces.push_back({std::string(1, PieceLetters[p]), PieceColours[p], best});
    }
    return pieces;
}

// The pieces a caption names as left out: the allowed ones a solution does not place,
// when it places fewer than are allowed but no more are left out than placed (a board
// of few pieces shows which ones it has at a glance).
int LeftOutCount() {
    const int leftOut = AllowedCount > PiecesPerSolution ? AllowedCount - PiecesPerSolution : 0;
    return leftOut <= PiecesPerSolution ? leftOut : 0;
}

// The height of page 1's problem block: the shape, or its lines of text over the
// pieces' drawings, whichever is taller.
double ProblemHeight(const std::vector<PagePiece>& pieces) {
    int legendRows = 0;
    for (const PagePiece& p : pieces) legendRows = std::max(legendRows, CellsDown(p.cells));
    const double text = ProblemLines * ProblemLineHeight + legendRows * LegendCell + LegendNameHeight;
    return std::max(BoxRows() * ProblemCell, text);
}

// ---- Page parts -------------------------------------------------------------------------

// The running header: the problem's name in bold and its comment on the left, the
// counts on the right, a thin rule below; the footer "page N of M" in the middle of
// the foot.
void DrawHeaderAndFooter() {
    const PageFrameRecord& f = Run.layout.frame;
    // The area centred exactly, not at its whole-point corner, so that the rule has equal
    // margins.
    const double left = (f.width - f.areaWidth) / 2, right = left + f.areaWidth, baseline = f.top + HeaderBaseline;
    // The comment is shortened where name, comment and counts would not fit the line.
    const double room = f.areaWidth / (HeaderSize * AverageEm);
    const size_t used = CharCount(Run.name) + CharCount(Run.counts) + 6;
    const std::string comment =
        Shortened(Run.comment, room > static_cast<double>(used) ? static_cast<size_t>(room) - used : 1);
    std::vector<TextRun> runs;
    if (!Run.name.empty()) runs.push_back({Run.name, Weight::Bold, false});
    if (!comment.empty()) runs.push_back({(Run.name.empty() ? "" : "   ") + comment, Weight::Regular, false});
    DrawLine(left, baseline, HeaderSize, runs);
    DrawLine(right, baseline, HeaderSize, {{Run.counts, Weight::Regular, true}}, Anchor::End);
    DrawRule(left, right, f.top + HeaderRule);
    const std::string footer = "page " + std::to_string(Run.page + 1) + " of " + std::to_string(Run.layout.pages);
    DrawLine(f.width / 2, f.top + f.areaHeight - FooterBaseline, FooterSize, {{footer, Weight::Regular, true}},
             Anchor::Middle);
}

// Page 1's problem block: the shape drawn empty, beside it what the problem allows and
// what was found, and the allowed pieces drawn small in their colours, each above its
// name.
void DrawProblem() {
    const PageLayoutRecord& l = Run.layout;
    const double top = l.problemTop;
    const int squares = ShapeBox.squareCount;
    const std::vector<PagePiece> pieces = AllowedPieces();
    int pieceSquares = 0;
    if (!pieces.empty()) pieceSquares = static_cast<int>(pieces.front().cells.size());
    std::string allowed;
    if (AllowedCount < PieceCount) {
        allowed = std::to_string(AllowedCount) + " of " + std::to_string(PieceCount) + ", each at most once (not " +
                  Spaced(ProhibitedLetters) + ")";
    } else {
        allowed = "all " + std::to_string(PieceCount) + ", each at most once";
    }
    const int free = squares - PiecesPerSolution * pieceSquares;
    std::string placed = std::to_string(NumLimit) + "; every solution places " + std::to_string(PiecesPerSolution) +
                         (free > 0 ? ", leaving " + std::to_string(free) + (free == 1 ? " square" : " squares") + " free"
                                   : ", covering every square");
    const std::string filter = !IgnoreSymmetric       ? "off: every covering is listed"
                               : SymmetryCount == 0 ? "on (the shape has no symmetry to filter)"
                                                    : "on: of a covering and its mirror image, one is listed";
    const std::string lines[ProblemLines][2] = {
        {"Shape", std::to_string(squares) + " squares in a box of " + std::to_string(BoxCols()) + " \u00d7 " +
                      std::to_string(BoxRows())},
        {"Pieces", allowed},
        {"Piece limit", placed},
        {"Filter", filter},
        {"Found", Run.counts},
    };
    // The block begins under the grid's first board, or further left where its text
    // would pass the area's right edge.
    size_t longest = 0;
    for (const auto& line : lines) longest = std::max(longest, CharCount(line[0]) + CharCount(line[1]) + 3);
    const double blockWidth =
        BoxCols() * ProblemCell + ProblemGap + static_cast<double>(longest) * ProblemTextSize * AverageEm;
    const double first = l.gridLeft + (l.slotWidth - l.boardWidth) / 2;
    const double left = std::max<double>(l.frame.left, std::min(first, l.frame.left + l.frame.areaWidth - blockWidth));
    DrawShapeOnce(BoardShape(), EmptyColour, left, top, ProblemCell);
    const double textLeft = left + BoxCols() * ProblemCell + ProblemGap;
    for (int i = 0; i < ProblemLines; ++i)
        DrawLine(textLeft, top + ProblemTextSize + i * ProblemLineHeight, ProblemTextSize,
                 {{lines[i][0] + ":  ", Weight::Bold, false}, {lines[i][1], Weight::Regular, false}});
    double x = textLeft;
    const double legendTop = top + ProblemLines * ProblemLineHeight;
    int legendRows = 0;
    for (const PagePiece& p : pieces) legendRows = std::max(legendRows, CellsDown(p.cells));
    for (const PagePiece& p : pieces) {
        const double width = CellsAcross(p.cells) * LegendCell;
        DrawShapeOnce(CellsShape(p.cells), p.colour, x, legendTop, LegendCell);
        DrawLine(x + width / 2, legendTop + legendRows * LegendCell + LegendNameHeight - 1, LegendNameSize,
                 {{p.name, Weight::Regular, false}}, Anchor::Middle);
        x += width + LegendGap;
    }
}

// The solution now on the board at the place: its number in the light weight centred
// above it and, when it leaves allowed pieces out, a note of their letters below it.
void DrawSolution(const BoardPlaceRecord& place) {
    if (Svg()) OutputBytes("<g id=\"solution-" + std::to_string(PrintJob.solutionNumber) + "\">\n");
    const double middle = place.left + Run.layout.boardWidth / 2;
    DrawLine(middle, place.top - CaptionHeight + CaptionBaseline, CaptionSize,
             {{std::to_string(PrintJob.solutionNumber), Weight::Light, false}}, Anchor::Middle);
    if (LeftOutCount() > 0)
        DrawLine(middle, place.top + Run.layout.boardHeight + NoteBaseline, NoteSize,
                 {{"without " + LeftOutText(), Weight::Regular, true}}, Anchor::Middle);
    DrawBoard(place.left, place.top);
    if (Svg()) OutputBytes("</g>\n");
}

}  // namespace pages
