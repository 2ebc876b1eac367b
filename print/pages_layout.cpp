// Where things lie on the pages: the page and its printable area, the grid of slots
// and each board's place in it, the widths by which text is measured before it is
// set; the pages' file names and counts.
#include "print/pages_layout.h"

#include <algorithm>

#include "print/pages_style.h"
#include "print/print.h"

namespace pages {

int CellsAcross(const std::vector<std::array<int, 2>>& cells) {
    int n = 0;
    for (const auto& cell : cells) n = std::max(n, cell[0] + 1);
    return n;
}
int CellsDown(const std::vector<std::array<int, 2>>& cells) {
    int n = 0;
    for (const auto& cell : cells) n = std::max(n, cell[1] + 1);
    return n;
}

// The most a name can take, in ems.
double NameEm(const std::string& name) {
    double em = 0;
    for (const char c : name)
        em += c >= 'A' && c <= 'Z' ? CapitalEm[c - 'A'] : c >= '0' && c <= '9' ? DigitEm : OtherEm;
    return em;
}

int DigitCount(uint64_t n) {
    int digits = 1;
    while (n >= 10) n /= 10, ++digits;
    return digits;
}

}  // namespace pages

using namespace pages;

PageFrameRecord PageFrame(const PrintSettingsRecord& settings) {
    const double areaWidth = settings.pageWidth * PointsPerInch / double{TenthsPerInch};
    const double areaLength = settings.pageLength * PointsPerInch / double{TenthsPerInch};
    PageFrameRecord f;
    f.width = std::max(A4Width, areaWidth + 2 * PageMargin);
    f.height = std::max(LetterLength, areaLength + 2 * PageMargin);
    f.left = static_cast<int>((f.width - areaWidth) / 2);
    f.top = static_cast<int>((f.height - areaLength) / 2);
    f.areaWidth = areaWidth;
    f.areaHeight = areaLength;
    return f;
}

namespace pages {

// The slots of that many solutions, of boards of the size (points), with a note below
// of the width (points) when note is set, below page 1's problem block of the height.
PageLayoutRecord SlotLayout(const PrintSettingsRecord& settings, uint32_t solutions, double boardWidth,
                            double boardHeight, double noteWidth, bool note, double problemHeight) {
    PageLayoutRecord l = {};
    l.frame = PageFrame(settings);
    const PageFrameRecord& f = l.frame;
    l.boardWidth = boardWidth;
    l.boardHeight = boardHeight;
    const double number = CaptionSize * DigitCount(std::max<uint32_t>(solutions, 1)) * DigitEm;
    l.slotWidth = std::max({l.boardWidth, number, noteWidth});
    l.slotHeight = CaptionHeight + l.boardHeight + RowGap + (note ? NoteRoom : 0);
    l.columnGap = ColumnGap;
    // As many columns as the area holds, or as there are solutions when they are fewer,
    // so that a single row is centred too.
    l.columns = std::max(1, static_cast<int>((f.areaWidth + ColumnGap) / (l.slotWidth + ColumnGap)));
    l.columns = std::min(l.columns, static_cast<int>(std::max<uint32_t>(solutions, 1)));
    const double gridWidth = l.columns * l.slotWidth + (l.columns - 1) * ColumnGap;
    l.gridLeft = (f.width - gridWidth) / 2;
    const double top = f.top + ContentTop, bottom = f.top + f.areaHeight - FooterSpace;
    l.top = top;
    l.rows = std::max(1, static_cast<int>((bottom - top + RowGap) / l.slotHeight));
    l.problemTop = top;
    l.firstTop = top + problemHeight + BlockGap;
    l.firstRows = std::max(0, static_cast<int>((bottom - l.firstTop + RowGap) / l.slotHeight));
    const uint32_t first = static_cast<uint32_t>(l.firstRows * l.columns);
    const uint32_t later = static_cast<uint32_t>(l.rows * l.columns);
    l.pages = 1 + (solutions > first ? (solutions - first + later - 1) / later : 0);
    return l;
}

}  // namespace pages

BoardPlaceRecord BoardPlace(const PageLayoutRecord& l, uint32_t index) {
    const uint32_t first = static_cast<uint32_t>(l.firstRows * l.columns);
    const uint32_t later = static_cast<uint32_t>(l.rows * l.columns);
    BoardPlaceRecord place = {};
    uint32_t slot = index;
    double top = l.firstTop;
    if (index >= first) {
        place.page = 1 + (index - first) / later;
        slot = (index - first) % later;
        top = l.top;
    }
    const uint32_t columns = static_cast<uint32_t>(l.columns);
    place.left = l.gridLeft + (slot % columns) * (l.slotWidth + l.columnGap) + (l.slotWidth - l.boardWidth) / 2;
    place.top = top + (slot / columns) * l.slotHeight + CaptionHeight;
    return place;
}

std::string PageFileName(uint8_t kind, const std::string& base) { return kind == PrintPdf ? base + ".pdf" : base; }

std::string PagePartName(uint8_t kind, const std::string& prefix, uint32_t page) {
    return prefix + "-" + std::to_string(page) + (kind == PrintSvg ? ".svg" : ".png");
}

std::string PngPageName(const std::string& prefix, uint32_t page) { return PagePartName(PrintPng, prefix, page); }

std::string GroupedNumber(uint64_t n) {
    std::string digits = std::to_string(n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string SolutionsText(uint64_t n) { return GroupedNumber(n) + (n == 1 ? " solution" : " solutions"); }
