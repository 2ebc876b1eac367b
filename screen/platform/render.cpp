// Glyph and colour mapping of the text screen, and the escape sequences that keep a
// terminal up to date with it; see render.h.
#include "screen/platform/render.h"

#include <cstring>
#include <initializer_list>

#include "screen/cp437.h"

namespace {

// Edge bits of a square-edge glyph, numbered like the board's edge mask.
constexpr uint8_t EdgeBottom = 1;
constexpr uint8_t EdgeRight = 2;
constexpr uint8_t EdgeTop = 4;
constexpr uint8_t EdgeLeft = 8;

constexpr uint8_t FirstEdgeGlyph = 0xC6;

// The edges each square-edge glyph C6h-D0h shows.
// clang-format off
constexpr uint8_t EdgeGlyphEdges[] = {
    EdgeTop,                          // C6h
    EdgeBottom,                       // C7h
    EdgeTop | EdgeBottom,             // C8h
    EdgeLeft | EdgeTop,               // C9h
    EdgeTop | EdgeRight,              // CAh
    EdgeLeft | EdgeBottom,            // CBh
    EdgeRight | EdgeBottom,           // CCh
    EdgeLeft | EdgeTop | EdgeBottom,  // CDh
    EdgeTop | EdgeRight | EdgeBottom, // CEh
    EdgeLeft,                         // CFh
    EdgeRight,                        // D0h
};
static_assert(sizeof(EdgeGlyphEdges) == 11);

// One block element for each combination of at most two edges that a single
// character can show (0: no character has it).
constexpr char32_t BlockGlyphs[16] = {
    0x0020,   // none
    0x2581,   // bottom: lower one eighth block
    0x2595,   // right: right one eighth block
    0x1FB7F,  // bottom, right
    0x2594,   // top: upper one eighth block
    0x1FB80,  // top, bottom: upper and lower one eighth block
    0x1FB7E,  // top, right
    0,        // top, bottom, right
    0x258F,   // left: left one eighth block
    0x1FB7C,  // left, bottom
    0,        // left, right
    0,        // left, bottom, right
    0x1FB7D,  // left, top
    0,        // left, top, bottom
    0,        // left, top, right
    0,        // all four
};
// clang-format on

constexpr char32_t LeftEighth = 0x258F;
constexpr char32_t UpperEighth = 0x2594;
constexpr char32_t RightEighth = 0x2595;
constexpr char32_t Space = 0x0020;
constexpr char32_t NoBreakSpace = 0x00A0;

// 256-colour indices closest to the VGA palette, DOS colours 0-15.
constexpr uint8_t Indexed256Colours[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
// The VGA palette's RGB values, DOS colours 0-15.
constexpr uint32_t VgaRgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// ANSI colour numbers of DOS colours 0-7 (DOS puts blue at 1, ANSI at 4).
constexpr uint8_t AnsiColours[8] = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr uint8_t BrightBit = 8;
constexpr uint8_t AttrForeground = 0x0F;
constexpr uint8_t AttrBackground = 0x07;
constexpr int AttrBackgroundShift = 4;
constexpr uint8_t AttrBlink = 0x80;

// The edges shown by a character code, 0 for codes that are not square-edge glyphs.
uint8_t EdgesOf(uint8_t code) { return IsEdgeGlyph(code) ? EdgeGlyphEdges[code - FirstEdgeGlyph] : 0; }

// True for the glyphs that show nothing but background.
bool IsBlank(char32_t glyph) { return glyph == Space || glyph == NoBreakSpace; }

// The code page 437 lines that run down through a cell: a blank run between two of
// them lies inside a frame, not on one of its horizontal lines.
constexpr uint8_t VerticalLines[] = {0xB3, 0xB4, 0xB5, 0xB6, 0xB9, 0xBA, 0xC3, 0xC5};

// True for a cell that closes a board's background at the side: a square-edge glyph
// or a vertical frame line.
bool ClosesBoardRow(uint8_t code) {
    if (EdgesOf(code) != 0) return true;
    for (uint8_t line : VerticalLines)
        if (code == line) return true;
    return false;
}

// True when the blank cell i lies in the background of a board: the blanks around it
// in its row end at square edges, vertical frame lines or the screen's sides, not at
// text or a horizontal frame line (the spaces around a frame's title, a text row).
bool InBoardBackground(const ScreenCell* cells, const DisplayCell* out, int i) {
    const int rowStart = i - i % ScreenCols;
    int left = i - 1;
    while (left >= rowStart && IsBlank(out[left].glyph)) --left;
    if (left >= rowStart && !ClosesBoardRow(cells[left].ch)) return false;
    int right = i + 1;
    while (right < rowStart + ScreenCols && IsBlank(out[right].glyph)) ++right;
    return right == rowStart + ScreenCols || ClosesBoardRow(cells[right].ch);
}

// Which of the two cells beside a line draws it: the one before it (left of a
// vertical line, above a horizontal one), the one after it, or each cell that has
// the edge on its own side (when neither cell can draw the whole straight line).
enum class Drawer : uint8_t { None, Before, After, Own };

// The lines between squares, each drawn once: every straight line by the cells on
// one side of it, so that it keeps one position along its length. vertical[r][x] is
// the line along the left side of cell x of row r (x = ScreenCols: the right side of
// the last cell), horizontal[y][c] the line along the top of cell c of row y
// (y = ScreenRows: the bottom of the last row).
struct EdgeLines {
    bool vertical[ScreenRows][ScreenCols + 1];
    bool horizontal[ScreenRows + 1][ScreenCols];
    Drawer verticalDrawer[ScreenRows][ScreenCols + 1];
    Drawer horizontalDrawer[ScreenRows + 1][ScreenCols];
    bool drawable[ScreenCellCount];  // a square-edge cell or a blank of a board's background
    int colourCount[16];             // square-edge cells of each outline colour
};

uint8_t EdgesAt(const ScreenCell* cells, int row, int col) {
    if (row < 0 || row >= ScreenRows || col < 0 || col >= ScreenCols) return 0;
    return EdgesOf(cells[row * ScreenCols + col].ch);
}

// True when two cells are squares outlined in different colours, as the highlighted
// piece of the palette among the others (allowed or prohibited ones).
bool OutlinesDiffer(const ScreenCell* cells, int rowA, int colA, int rowB, int colB) {
    if (EdgesAt(cells, rowA, colA) == 0 || EdgesAt(cells, rowB, colB) == 0) return false;
    return (cells[rowA * ScreenCols + colA].attr & AttrForeground) !=
           (cells[rowB * ScreenCols + colB].attr & AttrForeground);
}

// The side whose square keeps a line between two squares whose outlines differ: the
// one of the rarer colour, so that it shows its outline whole (the line it shares
// with the others may then step aside by its own width there). Drawer::None when
// the outlines agree, or one side is no square.
Drawer ColourSide(const ScreenCell* cells, const EdgeLines& lines, int beforeRow, int beforeCol, int afterRow,
                  int afterCol) {
    if (!OutlinesDiffer(cells, beforeRow, beforeCol, afterRow, afterCol)) return Drawer::None;
    const int before = cells[beforeRow * ScreenCols + beforeCol].attr & AttrForeground;
    const int after = cells[afterRow * ScreenCols + afterCol].attr & AttrForeground;
    if (lines.colourCount[before] == lines.colourCount[after]) return Drawer::None;
    return lines.colourCount[before] < lines.colourCount[after] ? Drawer::Before : Drawer::After;
}

bool DrawableAt(const EdgeLines& lines, int row, int col) {
    return row >= 0 && row < ScreenRows && col >= 0 && col < ScreenCols && lines.drawable[row * ScreenCols + col];
}

// Finds the lines and whether each cell may draw one.
void FindLines(const ScreenCell* cells, const DisplayCell* out, EdgeLines& lines) {
    for (int& count : lines.colourCount) count = 0;
    for (int i = 0; i < ScreenCellCount; ++i) {
        lines.drawable[i] = EdgesOf(cells[i].ch) != 0 || (IsBlank(out[i].glyph) && InBoardBackground(cells, out, i));
        if (EdgesOf(cells[i].ch) != 0) ++lines.colourCount[cells[i].attr & AttrForeground];
    }
    for (int r = 0; r < ScreenRows; ++r)
        for (int x = 0; x <= ScreenCols; ++x) {
            lines.vertical[r][x] = (EdgesAt(cells, r, x - 1) & EdgeRight) != 0 || (EdgesAt(cells, r, x) & EdgeLeft) != 0;
            lines.verticalDrawer[r][x] = Drawer::None;
        }
    for (int y = 0; y <= ScreenRows; ++y)
        for (int c = 0; c < ScreenCols; ++c) {
            lines.horizontal[y][c] = (EdgesAt(cells, y - 1, c) & EdgeBottom) != 0 || (EdgesAt(cells, y, c) & EdgeTop) != 0;
            lines.horizontalDrawer[y][c] = Drawer::None;
        }
}

// Horizontal lines are drawn by the row above them where it can draw the whole
// straight line (the bottom of a cell holds both a bottom-edge block and underline,
// so one rule serves both mappings), else by the row below, else cell by cell; the
// part along a square of a rarer outline colour by that square.
void ChooseHorizontalDrawers(const ScreenCell* cells, EdgeLines& lines) {
    for (int y = 0; y <= ScreenRows; ++y) {
        int c = 0;
        while (c < ScreenCols) {
            if (!lines.horizontal[y][c]) {
                ++c;
                continue;
            }
            int end = c;
            bool above = true, below = true;
            while (end < ScreenCols && lines.horizontal[y][end]) {
                above = above && DrawableAt(lines, y - 1, end);
                below = below && DrawableAt(lines, y, end);
                ++end;
            }
            const Drawer drawer = above ? Drawer::Before : below ? Drawer::After : Drawer::Own;
            for (int k = c; k < end; ++k) {
                const Drawer colourSide = ColourSide(cells, lines, y - 1, k, y, k);
                lines.horizontalDrawer[y][k] = colourSide != Drawer::None ? colourSide : drawer;
            }
            c = end;
        }
    }
}

// The column side that closes the corner where a vertical line ends at grid point
// (y, x) and a horizontal line leaves it, or Drawer::None when the corner is closed
// whatever the vertical line does. down: the vertical line goes down from the point.
// A corner is closed when one of its two lines is drawn by the cell between them.
Drawer CornerDemand(const EdgeLines& lines, int y, int x, bool down) {
    if (y < 0 || y > ScreenRows) return Drawer::None;
    const bool left = x > 0 && lines.horizontal[y][x - 1];
    const bool right = x < ScreenCols && lines.horizontal[y][x];
    if (left == right) return Drawer::None;  // no corner, or a T that the through line closes
    const Drawer horizontal = left ? lines.horizontalDrawer[y][x - 1] : lines.horizontalDrawer[y][x];
    // The row of the cell between the lines: below the point for a line going down.
    if (horizontal == (down ? Drawer::After : Drawer::Before)) return Drawer::None;
    return left ? Drawer::Before : Drawer::After;
}

// Vertical lines: each straight line by one column of cells, the one that closes
// the corner at its top end (or, where the line across does not close that one, at
// its bottom end), else the column left of it, one that can draw the whole line; the
// part along a square of a rarer outline colour by that square.
void ChooseVerticalDrawers(const ScreenCell* cells, EdgeLines& lines) {
    for (int x = 0; x <= ScreenCols; ++x) {
        int r = 0;
        while (r < ScreenRows) {
            if (!lines.vertical[r][x]) {
                ++r;
                continue;
            }
            int end = r;
            bool before = true, after = true;
            while (end < ScreenRows && lines.vertical[end][x]) {
                before = before && DrawableAt(lines, end, x - 1);
                after = after && DrawableAt(lines, end, x);
                ++end;
            }
            Drawer drawer = Drawer::None;
            for (const Drawer demand : {CornerDemand(lines, r, x, true), CornerDemand(lines, end, x, false)}) {
                if (drawer == Drawer::None && ((demand == Drawer::Before && before) || (demand == Drawer::After && after)))
                    drawer = demand;
            }
            if (drawer == Drawer::None) drawer = before ? Drawer::Before : after ? Drawer::After : Drawer::Own;
            for (int k = r; k < end; ++k) {
                const Drawer colourSide = ColourSide(cells, lines, k, x - 1, k, x);
                lines.verticalDrawer[k][x] = colourSide != Drawer::None ? colourSide : drawer;
            }
            r = end;
        }
    }
}

// The sides of cell (row, col) on which it draws a line, as edge bits, and the
// colour of the line: the outline colour of the square whose edge it is.
uint8_t DrawnSides(const ScreenCell* cells, const EdgeLines& lines, int row, int col, uint8_t& colour) {
    const ScreenCell& self = cells[row * ScreenCols + col];
    const uint8_t own = EdgesOf(self.ch);
    const uint8_t ownColour = self.attr & AttrForeground;
    uint8_t sides = 0;
    bool coloured = false, contested = false;
    // A side drawn by this cell. Its line's colour is that of the square whose edge
    // it is; between two squares outlined in different colours, the rarer one. A cell
    // has one colour: an uncontested line's comes first, so that a frame of one colour
    // stays whole.
    auto take = [&](uint8_t side, int otherRow, int otherCol) {
        sides |= side;
        const bool otherSquare = EdgesAt(cells, otherRow, otherCol) != 0;
        const uint8_t otherColour = otherSquare ? cells[otherRow * ScreenCols + otherCol].attr & AttrForeground : 0;
        uint8_t lineColour = (own & side) != 0 || !otherSquare ? ownColour : otherColour;
        const bool both = (own & side) != 0 && OutlinesDiffer(cells, row, col, otherRow, otherCol);
        if (both && lines.colourCount[otherColour] < lines.colourCount[ownColour]) lineColour = otherColour;
        if (!coloured || (contested && !both)) colour = lineColour;
        coloured = true;
        contested = contested || both;
    };
    const Drawer left = lines.verticalDrawer[row][col], right = lines.verticalDrawer[row][col + 1];
    const Drawer top = lines.horizontalDrawer[row][col], bottom = lines.horizontalDrawer[row + 1][col];
    if (lines.vertical[row][col] && (left == Drawer::After || (left == Drawer::Own && (own & EdgeLeft) != 0)))
        take(EdgeLeft, row, col - 1);
    if (lines.vertical[row][col + 1] && (right == Drawer::Before || (right == Drawer::Own && (own & EdgeRight) != 0)))
        take(EdgeRight, row, col + 1);
    if (lines.horizontal[row + 1][col] &&
        (bottom == Drawer::Before || (bottom == Drawer::Own && (own & EdgeBottom) != 0)))
        take(EdgeBottom, row + 1, col);
    if (lines.horizontal[row][col] && (top == Drawer::After || (top == Drawer::Own && (own & EdgeTop) != 0)))
        take(EdgeTop, row - 1, col);
    return sides;
}

// The block element for the sides a cell draws; where no character shows them all
// (three sides, or left and right), the top, then the bottom, then the left side is
// left out.
char32_t BlockGlyphFor(uint8_t sides) {
    for (const uint8_t drop : {uint8_t{0}, EdgeTop, uint8_t{EdgeTop | EdgeBottom}, uint8_t{EdgeTop | EdgeBottom | EdgeLeft}}) {
        const uint8_t kept = sides & static_cast<uint8_t>(~drop);
        if (kept == 0 || BlockGlyphs[kept] != 0) return kept == 0 ? Space : BlockGlyphs[kept];
    }
    return Space;
}

// True when one character (with underline in the underline mapping) shows the sides.
bool Showable(uint8_t sides, GlyphMapping mapping) {
    if (mapping == GlyphMapping::BlockElements) return sides == 0 || BlockGlyphs[sides] != 0;
    if ((sides & EdgeLeft) != 0 && (sides & EdgeRight) != 0) return false;
    return (sides & EdgeTop) == 0 || sides == EdgeTop;
}

// A cell left with more sides than one character shows (a one-row arm of a piece
// that keeps its own outline colour) hands one of them to the cell across that
// line, where that cell can draw it: the top, else the bottom, else a side.
void HandOverCrowdedSides(const ScreenCell* cells, EdgeLines& lines, GlyphMapping mapping) {
    for (int row = 0; row < ScreenRows; ++row)
        for (int col = 0; col < ScreenCols; ++col) {
            if (!lines.drawable[row * ScreenCols + col]) continue;
            uint8_t colour = 0;
            const uint8_t sides = DrawnSides(cells, lines, row, col, colour);
            if (Showable(sides, mapping)) continue;
            const struct {
                uint8_t side;
                int row, col;      // the cell across the line
                Drawer* drawer;    // the line's drawer
                Drawer handedTo;
            } options[] = {
                {EdgeTop, row - 1, col, &lines.horizontalDrawer[row][col], Drawer::Before},
                {EdgeBottom, row + 1, col, &lines.horizontalDrawer[row + 1][col], Drawer::After},
                {EdgeLeft, row, col - 1, &lines.verticalDrawer[row][col], Drawer::Before},
                {EdgeRight, row, col + 1, &lines.verticalDrawer[row][col + 1], Drawer::After},
            };
            for (const auto& option : options) {
                if ((sides & option.side) == 0 || !Showable(sides & static_cast<uint8_t>(~option.side), mapping) ||
                    !DrawableAt(lines, option.row, option.col))
                    continue;
                *option.drawer = option.handedTo;
                break;
            }
        }
}

// Draws the lines between squares once each (see EdgeLines), with block elements and
// Symbols for Legacy Computing, or, for terminals whose fonts lack the latter, with
// eighth blocks for the sides and underline for the bottom (a top side then only
// where the cell draws no side).
void ApplyEdgeLines(const ScreenCell* cells, DisplayCell* out, GlyphMapping mapping) {
    EdgeLines lines;
    FindLines(cells, out, lines);
    ChooseHorizontalDrawers(cells, lines);
    ChooseVerticalDrawers(cells, lines);
    HandOverCrowdedSides(cells, lines, mapping);
    for (int row = 0; row < ScreenRows; ++row)
        for (int col = 0; col < ScreenCols; ++col) {
            const int i = row * ScreenCols + col;
            if (!lines.drawable[i]) continue;
            uint8_t colour = out[i].fg;
            const uint8_t sides = DrawnSides(cells, lines, row, col, colour);
            DisplayCell& cell = out[i];
            if (sides == 0) {
                if (EdgesOf(cells[i].ch) != 0) cell.glyph = Space;
                continue;
            }
            cell.fg = colour;
            if (mapping == GlyphMapping::BlockElements) {
                cell.glyph = BlockGlyphFor(sides);
                continue;
            }
            const bool side = (sides & (EdgeLeft | EdgeRight)) != 0;
            cell.glyph = (sides & EdgeLeft) != 0 ? LeftEighth : (sides & EdgeRight) != 0 ? RightEighth : Space;
            if ((sides & EdgeBottom) != 0) cell.style |= StyleUnderline;
            if ((sides & EdgeTop) != 0 && !side && (sides & EdgeBottom) == 0) cell.glyph = UpperEighth;
        }
}

// Appends a decimal number.
void AppendNumber(OutBuffer& out, int n) {
    char digits[12];
    int count = 0;
    unsigned v = n < 0 ? 0u : static_cast<unsigned>(n);
    do {
        digits[count++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    char text[12];
    for (int k = 0; k < count; ++k) text[k] = digits[count - 1 - k];
    AppendBytes(out, text, count);
}

// Collects the parameters of one SGR sequence.
struct SgrParams {
    OutBuffer* out;
    int count;
};

// Adds one parameter (opening the sequence with the first).
void AddParam(SgrParams& sgr, int value) {
    AppendText(*sgr.out, sgr.count == 0 ? "\x1b[" : ";");
    AppendNumber(*sgr.out, value);
    ++sgr.count;
}

// Adds the parameters that select a DOS colour as foreground or background.
void AddColour(SgrParams& sgr, ColourMode mode, bool background, uint8_t colour) {
    constexpr int SgrExtended = 38, SgrExtendedBackground = 48, SgrIndexed = 5, SgrRgb = 2;
    constexpr int SgrForeground = 30, SgrBrightForeground = 90, SgrBackground = 40;
    switch (mode) {
    case ColourMode::Indexed256:
        AddParam(sgr, background ? SgrExtendedBackground : SgrExtended);
        AddParam(sgr, SgrIndexed);
        AddParam(sgr, Indexed256Colours[colour]);
        return;
    case ColourMode::TrueColour: {
        const uint32_t rgb = VgaRgb[colour];
        AddParam(sgr, background ? SgrExtendedBackground : SgrExtended);
        AddParam(sgr, SgrRgb);
        AddParam(sgr, static_cast<int>((rgb >> 16) & 0xFF));
        AddParam(sgr, static_cast<int>((rgb >> 8) & 0xFF));
        AddParam(sgr, static_cast<int>(rgb & 0xFF));
        return;
    }
    case ColourMode::Basic16:
        if (background) {
            AddParam(sgr, SgrBackground + AnsiColours[colour & 7]);
        } else {
            const int base = (colour & BrightBit) != 0 ? SgrBrightForeground : SgrForeground;
            AddParam(sgr, base + AnsiColours[colour & 7]);
        }
        return;
    case ColourMode::LinuxConsole:
        AddParam(sgr, (background ? SgrBackground : SgrForeground) + AnsiColours[colour & 7]);
        return;
    }
}

// True when text is set and equal to one of the names.
bool Names(const char* text, std::initializer_list<const char*> names) {
    if (text == nullptr) return false;
    for (const char* name : names)
        if (std::strcmp(text, name) == 0) return true;
    return false;
}

}  // namespace

// QUADR_COLORS first, then the terminal type, then COLORTERM.
ColourMode ChooseColourMode(const char* term, const char* colorterm, const char* choice) {
    const bool linuxConsole = Names(term, {"linux"});
    if (Names(choice, {"16"})) return linuxConsole ? ColourMode::LinuxConsole : ColourMode::Basic16;
    if (Names(choice, {"256"})) return ColourMode::Indexed256;
    if (Names(choice, {"24bit"})) return ColourMode::TrueColour;
    if (linuxConsole) return ColourMode::LinuxConsole;
    if (Names(colorterm, {"truecolor", "24bit"})) return ColourMode::TrueColour;
    return ColourMode::Indexed256;
}

// QUADR_GLYPHS first, then what is known of the terminal.
GlyphMapping ChooseGlyphMapping(const char* choice, bool xterm, const char* outerType, const char* xtermVersion) {
    if (Names(choice, {"an"})) return GlyphMapping::Underline;
    if (Names(choice, {"bn"})) return GlyphMapping::BlockElements;
    constexpr const char* XtermType = "XTerm";
    if (xterm) return GlyphMapping::Underline;
    // The terminal tmux runs in now tells more than the one it was started from.
    if (outerType != nullptr && outerType[0] != '\0')
        return std::strncmp(outerType, XtermType, std::strlen(XtermType)) == 0 ? GlyphMapping::Underline
                                                                             : GlyphMapping::BlockElements;
    if (xtermVersion != nullptr && xtermVersion[0] != '\0') return GlyphMapping::Underline;
    return GlyphMapping::BlockElements;
}

// Plain glyphs and colours first, then the square-edge glyphs by the chosen mapping.
void ComposeDisplay(const ScreenCell* cells, bool programFont, GlyphMapping mapping, DisplayCell* out) {
    const auto& glyphs = programFont ? ProgramFontToUnicode : Cp437ToUnicode;
    for (int i = 0; i < ScreenCellCount; ++i) {
        const uint8_t attr = cells[i].attr;
        out[i] = DisplayCell{glyphs[cells[i].ch], static_cast<uint8_t>(attr & AttrForeground),
                             static_cast<uint8_t>((attr >> AttrBackgroundShift) & AttrBackground),
                             (attr & AttrBlink) != 0 ? StyleBlink : uint8_t{0}};
    }
    if (!programFont) return;
    ApplyEdgeLines(cells, out, mapping);
}

// Appends bytes if they fit.
void AppendBytes(OutBuffer& out, const char* bytes, int count) {
    if (count <= 0 || out.length + count > OutBufferSize) return;
    std::memcpy(out.data + out.length, bytes, static_cast<size_t>(count));
    out.length += count;
}

// Appends a NUL-terminated text.
void AppendText(OutBuffer& out, const char* text) { AppendBytes(out, text, static_cast<int>(std::strlen(text))); }

// At most 25 rows, as many as the terminal has.
int PictureRows(const TerminalView& view) { return view.termRows < ScreenRows ? view.termRows : ScreenRows; }

// Nothing shown, pen and cursor unknown.
void InvalidateView(TerminalView& view) {
    view.shownValid = false;
    view.pen.known = false;
    view.cursorCol = -1;
    view.cursorRow = -1;
}

// CUP to the position unless the cursor is known to be there.
void MoveCursor(TerminalView& view, int col, int row, OutBuffer& out) {
    if (view.cursorCol == col && view.cursorRow == row) return;
    AppendText(out, "\x1b[");
    AppendNumber(out, row + 1);
    AppendText(out, ";");
    AppendNumber(out, col + 1);
    AppendText(out, "H");
    view.cursorCol = col;
    view.cursorRow = row;
}

// One SGR sequence with only the changed parts (all of them after a reset).
void ChangePen(TerminalView& view, const DisplayCell& cell, OutBuffer& out) {
    constexpr int SgrReset = 0, SgrBold = 1, SgrNormalIntensity = 22;
    constexpr int SgrUnderline = 4, SgrNoUnderline = 24, SgrBlink = 5, SgrNoBlink = 25;
    Pen& pen = view.pen;
    const bool linuxConsole = view.colours == ColourMode::LinuxConsole;
    // A blank cell without underline shows no foreground: keep the one in force.
    uint8_t fg = cell.fg;
    if (pen.known && IsBlank(cell.glyph) && (cell.style & StyleUnderline) == 0) fg = pen.fg;
    SgrParams sgr{&out, 0};
    if (!pen.known) {
        AddParam(sgr, SgrReset);
        if (linuxConsole && (fg & BrightBit) != 0) AddParam(sgr, SgrBold);
        AddColour(sgr, view.colours, false, fg);
        AddColour(sgr, view.colours, true, cell.bg);
        if ((cell.style & StyleUnderline) != 0) AddParam(sgr, SgrUnderline);
        if ((cell.style & StyleBlink) != 0) AddParam(sgr, SgrBlink);
    } else {
        if (fg != pen.fg) {
            if (linuxConsole && ((fg ^ pen.fg) & BrightBit) != 0)
                AddParam(sgr, (fg & BrightBit) != 0 ? SgrBold : SgrNormalIntensity);
            if (!linuxConsole || ((fg ^ pen.fg) & 7) != 0) AddColour(sgr, view.colours, false, fg);
        }
        if (cell.bg != pen.bg) AddColour(sgr, view.colours, true, cell.bg);
        const uint8_t changed = cell.style ^ pen.style;
        if ((changed & StyleUnderline) != 0)
            AddParam(sgr, (cell.style & StyleUnderline) != 0 ? SgrUnderline : SgrNoUnderline);
        if ((changed & StyleBlink) != 0) AddParam(sgr, (cell.style & StyleBlink) != 0 ? SgrBlink : SgrNoBlink);
    }
    if (sgr.count > 0) AppendText(out, "m");
    pen = Pen{true, fg, cell.bg, cell.style};
}

// Row by row, the cells that differ from what is shown.
void RenderChanges(TerminalView& view, const DisplayCell* next, OutBuffer& out) {
    const int rows = PictureRows(view);
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < ScreenCols; ++col) {
            const int i = row * ScreenCols + col;
            const DisplayCell& cell = next[i];
            const DisplayCell& old = view.shown[i];
            if (view.shownValid && old.glyph == cell.glyph && old.fg == cell.fg && old.bg == cell.bg &&
                old.style == cell.style)
                continue;
            const int termCol = view.originCol + col;
            MoveCursor(view, termCol, view.originRow + row, out);
            ChangePen(view, cell, out);
            char utf8[4];
            AppendBytes(out, utf8, EncodeUtf8(cell.glyph, utf8));
            view.shown[i] = cell;
            // Without autowrap the cursor stays on the last column after writing there.
            if (termCol + 1 < view.termCols)
                view.cursorCol = termCol + 1;
            else
                view.cursorCol = -1;
        }
    }
    view.shownValid = true;
}
