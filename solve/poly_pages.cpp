// The pages of a .poly problem's coverings, drawn as boards of cells.
#include "solve/poly_pages.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "print/pages.h"

namespace {

// The coverings whose touching kinds choose the colours.
constexpr uint32_t ColourCoverings = 100;
// Page 1 names at most this many kinds whose copies differ from one.
constexpr size_t CopyNotes = 6;

// The placement of every square of covering i (from 1; 0 where none) and each
// placement's kind.
void Unpack(const PolyCoverings& kept, size_t boxSquares, uint32_t i, GridCoveringRecord& out) {
    // Both lists are reset first, so one record can be reused from covering to covering.
    out.placement.assign(boxSquares, 0);
    out.kinds.clear();
    // The last covering has no next start and runs to the end of the data. With starts 0 and 12
    // and 20 values, covering 0 ends at 12 and covering 1 at 20.
    const size_t end = i + 1 < kept.starts.size() ? kept.starts[i + 1] : kept.data.size();
    for (size_t at = kept.starts[i]; at < end;) {
        // The kind is added before its squares are marked, so the size of the list is already this
        // placement's number from 1. The values 2, 3, 0, 1, 5 as a first piece mean kind 2 on
        // three squares, and squares 0, 1 and 5 get placement 1.
        out.kinds.push_back(kept.data[at]);
        const size_t n = kept.data[at + 1];
        at += 2;
        for (size_t k = 0; k < n; ++k, ++at)
            if (kept.data[at] < boxSquares) out.placement[kept.data[at]] = static_cast<uint32_t>(out.kinds.size());
    }
}

// Only borrows the kept coverings, which must not change while boards are being drawn.
struct BoardSource {
    const PolyCoverings* kept;
    size_t boxSquares;
};
// The index counts from 0, and the record is filled afresh on each call, so boards may be asked
// for in any order.
void BoardOf(void* context, uint32_t index, GridCoveringRecord& covering) {
    const BoardSource& source = *static_cast<const BoardSource*>(context);
    Unpack(*source.kept, source.boxSquares, index, covering);
}

// The kind's squares (column, row) in its orientation of the fewest rows, the first
// among equals.
std::vector<std::array<int, 2>> LegendCells(const poly::PieceKind& kind) {
    // The shape as given is the first candidate, and only an orientation with strictly fewer rows
    // replaces it, so it wins every tie.
    const poly::Shape* best = &kind.shape;
    auto rows = [](const poly::Shape& s) {
        // The height is the highest row plus one, which assumes that the shape's rows start at 0.
        int n = 0;
        for (const poly::Cell& c : s) n = std::max(n, c.row + 1);
        return n;
    };
    for (const poly::Shape& s : kind.orientations)
        if (rows(s) < rows(*best)) best = &s;
    std::vector<std::array<int, 2>> cells;
    // The pair is swapped here: cells hold row before column, the legend wants column before row.
    for (const poly::Cell& c : poly::Normalised(*best)) cells.push_back({c.col, c.row});
    return cells;
}

// Equal bounds give a single number after a times sign; unequal ones, such as 1 and 3, give the
// range 1–3.
std::string Copies(const poly::PieceKind& k) {
    if (k.minCopies == k.maxCopies) return "\u00d7" + std::to_string(k.minCopies);
    std::string text = std::to_string(k.minCopies);
    text.append("\u2013").append(std::to_string(k.maxCopies));
    return text;
}

// Page 1's lines: the shape, the pieces and their copies, the filter and the counts.
std::vector<std::array<std::string, 2>> ProblemLines(const poly::Problem& p, const PolyPagesText& text) {
    int squares = 0, optional = 0;
    for (const poly::Square s : p.squares) {
        // Optional squares are counted here as well, so the number in brackets is a part of the
        // total and not an addition to it.
        if (s != poly::Square::None) ++squares;
        if (s == poly::Square::Optional) ++optional;
    }
    std::string shape = std::to_string(squares);
    shape.append(" squares");
    if (optional > 0) shape.append(" (").append(std::to_string(optional)).append(" may stay empty)");
    // The width comes first: 6 rows of 10 columns read as 10 × 6.
    shape.append(" in a box of ").append(std::to_string(p.cols)).append(" \u00d7 ").append(std::to_string(p.rows));
    std::string pieces = std::to_string(p.kinds.size());
    pieces.append(p.kinds.size() == 1 ? " kind" : " kinds");
    pieces.append(p.oneSided ? ", one-sided: turned, never mirrored" : ", turned and mirrored");
    std::string copies;
    size_t noted = 0, others = 0;
    for (const poly::PieceKind& k : p.kinds) {
        if (k.minCopies == 1 && k.maxCopies == 1) {
            ++others;
            continue;
        }
        // The seventh kind to be noted adds the ellipsis and raises noted to 7, so the next test
        // skips its name, and later kinds add neither a name nor a second ellipsis. Kinds used
        // exactly once are still counted in others.
        if (noted == CopyNotes) {
            copies.append(", \u2026");
            ++noted;
        }
        if (noted >= CopyNotes) continue;
        if (!copies.empty()) copies.append(", ");
        copies.append(k.name).append(" ").append(Copies(k));
        ++noted;
    }
    // The text is empty only if no kind departs from exactly one copy.
    if (copies.empty()) copies = "each kind once";
    else if (others > 0) copies.append("; the others once");
    const std::string filter = text.distinct ? "on: one covering of each symmetry class"
                                             : "off: every covering is listed";
    return {{"Shape", shape}, {"Pieces", pieces}, {"Copies", copies}, {"Filter", filter}, {"Found", text.counts}};
}

}  // namespace

// kept.cols must be set to the problem's columns beforehand, as the places are computed from it:
// with 8 columns, row 2 and column 3 are stored as 19. Kinds, sizes and places are all narrowed to
// 16 bits, so each must be at most 65535. The start is noted before the data grows, as Unpack
// relies on it.
void KeepCovering(PolyCoverings& kept, const std::vector<poly::PlacedPiece>& pieces) {
    kept.starts.push_back(kept.data.size());
    for (const poly::PlacedPiece& piece : pieces) {
        kept.data.push_back(static_cast<uint16_t>(piece.kind));
        kept.data.push_back(static_cast<uint16_t>(piece.cells.size()));
        for (const poly::Cell& c : piece.cells) kept.data.push_back(static_cast<uint16_t>(c.row * kept.cols + c.col));
    }
}

// Counts starts, not data, so a covering without pieces would count too.
uint32_t KeptCount(const PolyCoverings& kept) { return static_cast<uint32_t>(kept.starts.size()); }

// Counts the sides shared by each pair of kinds over the first coverings kept and passes the
// totals to KindColours. With nothing kept the list of contacts is empty.
std::vector<PieceColour> PolyKindColours(const poly::Problem& problem, const PolyCoverings& kept) {
    const size_t box = problem.squares.size();
    // The smaller kind comes first in the key, so kinds 5 and 2 touching adds to the same count as
    // 2 and 5. The ordered map also gives the contacts in a fixed order.
    std::map<std::pair<int, int>, uint64_t> sides;
    GridCoveringRecord covering;
    const uint32_t n = std::min(KeptCount(kept), ColourCoverings);
    for (uint32_t i = 0; i < n; ++i) {
        Unpack(kept, box, i, covering);
        auto kindAt = [&](int r, int c) -> int {
            // Placements count from 1 with 0 for an empty square, hence the shift by one when the
            // kind is looked up.
            const uint32_t placement = covering.placement[static_cast<size_t>(r * problem.cols + c)];
            return placement == 0 ? -1 : static_cast<int>(covering.kinds[placement - 1]);
        };
        for (int r = 0; r < problem.rows; ++r)
            for (int c = 0; c < problem.cols; ++c) {
                const int a = kindAt(r, c);
                if (a < 0) continue;
                // Looking only down and to the right meets each side between two squares once;
                // looking all four ways would count it twice.
                const std::array<std::array<int, 2>, 2> next = {{{r + 1, c}, {r, c + 1}}};
                for (const auto& [r1, c1] : next) {
                    if (r1 >= problem.rows || c1 >= problem.cols) continue;
                    const int b = kindAt(r1, c1);
                    // Two copies of one kind side by side are left out, since the colour belongs
                    // to the kind and cannot tell them apart.
                    if (b >= 0 && b != a) ++sides[{std::min(a, b), std::max(a, b)}];
                }
            }
    }
    std::vector<KindContact> contacts;
    for (const auto& [pair, count] : sides) contacts.push_back({pair.first, pair.second, count});
    return KindColours(static_cast<int>(problem.kinds.size()), contacts);
}

uint32_t WritePolyPages(uint8_t kind, const std::string& target, const poly::Problem& problem,
                        const PolyCoverings& kept, const PolyPagesText& text) {
    GridPagesRecord pages;
    pages.name = text.name;
    pages.comment = text.comment;
    pages.counts = text.counts;
    pages.problemLines = ProblemLines(problem, text);
    pages.rows = problem.rows;
    pages.cols = problem.cols;
    // The squares keep their row by row order, so the places stored in the coverings index this
    // list too.
    for (const poly::Square s : problem.squares)
        pages.squares.push_back(s == poly::Square::None       ? GridSquare::None
                                : s == poly::Square::Optional ? GridSquare::Optional
                                                              : GridSquare::Required);
    const std::vector<PieceColour> colours = PolyKindColours(problem, kept);
    // The pieces must stay in the order of the problem's kinds, because the board records name a
    // piece by its kind's number.
    for (size_t k = 0; k < problem.kinds.size(); ++k)
        pages.pieces.push_back({problem.kinds[k].name, colours[k], LegendCells(problem.kinds[k])});
    // A local that pages knows only by pointer, so it has to live until PrintGridPages has drawn
    // the last board.
    BoardSource source{&kept, problem.squares.size()};
    pages.boards = KeptCount(kept);
    pages.context = &source;
    pages.board = BoardOf;
    return PrintGridPages(kind, target, pages);
}
