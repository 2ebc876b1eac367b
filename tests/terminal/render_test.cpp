// The terminal renderer: glyphs and colours of composed cells, the two mappings of
// the square-edge glyphs, and the escape sequences of a flush.
#include "screen/platform/render.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "screen/cp437.h"
#include "screen/font.h"

namespace {

constexpr uint8_t Blank = 0x20;
constexpr uint8_t BoardAttr = 0x1A;  // light green on blue, the board's colours
constexpr uint8_t ScreenAttr = 0x6E;  // yellow on brown

// An 80 x 25 screen filled with one character and attribute.
struct Screen {
    ScreenCell cells[ScreenCellCount];
    explicit Screen(uint8_t ch = Blank, uint8_t attr = 0x07) {
        for (ScreenCell& c : cells) c = ScreenCell{ch, attr};
    }
    ScreenCell& At(int col, int row) { return cells[(row - 1) * ScreenCols + (col - 1)]; }
    // Puts a row of codes from (col, row) to the right.
    void Put(int col, int row, std::initializer_list<uint8_t> codes, uint8_t attr) {
        for (uint8_t code : codes) At(col++, row) = ScreenCell{code, attr};
    }
};

// The composed cells of a screen.
struct Composed {
    DisplayCell cells[ScreenCellCount];
    const DisplayCell& At(int col, int row) const { return cells[(row - 1) * ScreenCols + (col - 1)]; }
};

std::unique_ptr<Composed> Compose(const Screen& screen, bool programFont, GlyphMapping mapping) {
    auto composed = std::make_unique<Composed>();
    ComposeDisplay(screen.cells, programFont, mapping, composed->cells);
    return composed;
}

bool Underlined(const DisplayCell& c) { return (c.style & StyleUnderline) != 0; }

// A terminal view of an 80 x 25 terminal that already shows a screen.
struct Terminal {
    TerminalView view{};
    OutBuffer out{};
    Terminal(ColourMode colours, const Screen& shown, int cols = ScreenCols, int rows = ScreenRows) {
        view.termCols = cols;
        view.termRows = rows;
        view.originCol = (cols - ScreenCols) / 2;
        view.originRow = (rows - PictureRows(view)) / 2;
        view.colours = colours;
        InvalidateView(view);
        Render(shown);
    }
    // The output that brings the terminal from what it shows to screen.
    std::string Render(const Screen& screen, bool programFont = false,
                       GlyphMapping mapping = GlyphMapping::BlockElements) {
        auto composed = Compose(screen, programFont, mapping);
        out.length = 0;
        RenderChanges(view, composed->cells, out);
        return std::string(out.data, static_cast<size_t>(out.length));
    }
};

std::string Utf8(char32_t cp) {
    char buf[4];
    return std::string(buf, static_cast<size_t>(EncodeUtf8(cp, buf)));
}

// Every code shows a glyph: code page 437, or the program's font's shapes.
TEST(ComposeTest, StandardAndProgramFontGlyphs) {
    struct Case {
        uint8_t code;
        bool programFont;
        char32_t glyph;
    };
    const Case cases[] = {
        {0x00, false, 0x0020}, {0x01, false, 0x263A}, {0x18, false, 0x2191}, {0x41, false, 'A'},
        {0x7F, false, 0x2302}, {0xAB, false, 0x00BD}, {0xC9, false, 0x2554}, {0xCD, false, 0x2550},
        {0xE8, false, 0x03A6}, {0xFB, false, 0x221A}, {0xE8, true, 0x25C6}, {0xE9, true, 0x2016},
        {0xC4, true, 0x2500}, {0xB3, true, 0x2502}, {0xDA, true, 0x250C}, {0x41, true, 'A'},
    };
    for (const Case& c : cases) {
        Screen screen;
        screen.At(5, 5) = ScreenCell{c.code, 0x07};
        EXPECT_EQ(Compose(screen, c.programFont, GlyphMapping::BlockElements)->At(5, 5).glyph, c.glyph)
            << std::hex << int(c.code);
    }
}

// Colours and blink come from the attribute byte; the background has three bits.
TEST(ComposeTest, AttributeBits) {
    Screen screen;
    screen.At(1, 1) = ScreenCell{'A', 0x6E};
    screen.At(2, 1) = ScreenCell{'B', 0xF1};
    auto composed = Compose(screen, false, GlyphMapping::BlockElements);
    EXPECT_EQ(composed->At(1, 1).fg, 14);
    EXPECT_EQ(composed->At(1, 1).bg, 6);
    EXPECT_EQ(composed->At(1, 1).style, 0);
    EXPECT_EQ(composed->At(2, 1).fg, 1);
    EXPECT_EQ(composed->At(2, 1).bg, 7);
    EXPECT_EQ(composed->At(2, 1).style, StyleBlink);
}

// Standard font: the edge codes show their code page 437 shapes.
TEST(ComposeTest, StandardFontKeepsEdgeCodes) {
    Screen screen;
    screen.Put(10, 10, {0xCD, 0xCE, 0xC7}, BoardAttr);
    auto composed = Compose(screen, false, GlyphMapping::Underline);
    EXPECT_EQ(composed->At(10, 10).glyph, 0x2550);
    EXPECT_EQ(composed->At(11, 10).glyph, 0x256C);
    EXPECT_EQ(composed->At(12, 10).glyph, 0x255F);
    EXPECT_FALSE(Underlined(composed->At(12, 10)));
    EXPECT_FALSE(Underlined(composed->At(10, 9)));
}

// ---- The lines between squares ------------------------------------------------------

constexpr uint8_t Background = 0x60;  // brown behind the boards: black on brown

// Puts a board onto the screen as the renderers draw one: rows of letters, one per
// square (a piece, or ' ' outside), the first square's left cell at (col, row); each
// square gets the glyph pair of its edge mask (an edge where the neighbour differs).
void PutBoard(Screen& screen, int col, int row, const std::vector<std::string>& board, uint8_t attr) {
    auto at = [&](int r, int c) -> char {
        if (r < 0 || r >= static_cast<int>(board.size()) || c < 0 || c >= static_cast<int>(board[r].size())) return ' ';
        return board[r][c];
    };
    for (int r = 0; r < static_cast<int>(board.size()); ++r)
        for (int c = 0; c < static_cast<int>(board[r].size()); ++c) {
            const char v = at(r, c);
            if (v == ' ') continue;
            const int mask = (at(r + 1, c) != v ? 1 : 0) | (at(r, c + 1) != v ? 2 : 0) | (at(r - 1, c) != v ? 4 : 0) |
                             (at(r, c - 1) != v ? 8 : 0);
            screen.At(col + 2 * c, row + r) = ScreenCell{CellGlyphPairs[mask].left, attr};
            screen.At(col + 2 * c + 1, row + r) = ScreenCell{CellGlyphPairs[mask].right, attr};
        }
}

// The sides of a cell that a displayed glyph (with its underline) shows, as edge
// bits: bottom 1, right 2, top 4, left 8.
int ShownSides(const DisplayCell& cell) {
    const struct {
        char32_t glyph;
        int sides;
    } glyphs[] = {
        {0x2581, 1}, {0x2595, 2}, {0x1FB7F, 3}, {0x2594, 4}, {0x1FB80, 5}, {0x1FB7E, 6},
        {0x258F, 8}, {0x1FB7C, 9}, {0x1FB7D, 12},
    };
    int sides = Underlined(cell) ? 1 : 0;
    for (const auto& g : glyphs)
        if (g.glyph == cell.glyph) sides |= g.sides;
    return sides;
}

// The composed cells of a screen region as text: one line per row, each cell its
// glyph, followed by "_" when underlined.
std::vector<std::string> Picture(const Composed& composed, int col, int row, int width, int height) {
    std::vector<std::string> lines;
    for (int r = row; r < row + height; ++r) {
        std::string line;
        for (int c = col; c < col + width; ++c) {
            line += Utf8(composed.At(c, r).glyph);
            if (Underlined(composed.At(c, r))) line += "_";
        }
        lines.push_back(line);
    }
    return lines;
}

// The board's own lines, as grid lines: the vertical line along the left side of cell
// (c, r) of the region and the horizontal line along its top (the region has one more
// column and row for the lines along its right and bottom).
struct BoardLines {
    int width, height;  // in cells
    std::vector<bool> vertical, horizontal;
    bool V(int c, int r) const { return c >= 0 && c <= width && r >= 0 && r < height && vertical[r * (width + 1) + c]; }
    bool H(int c, int r) const { return c >= 0 && c < width && r >= 0 && r <= height && horizontal[r * width + c]; }
};

// The lines of the board as placed by PutBoard at (1 + margin, 1 + margin) of a
// region with a margin of cells around it.
BoardLines LinesOf(const std::vector<std::string>& board, int margin) {
    BoardLines lines;
    size_t columns = 0;
    for (const std::string& r : board) columns = std::max(columns, r.size());
    lines.width = 2 * static_cast<int>(columns) + 2 * margin;
    lines.height = static_cast<int>(board.size()) + 2 * margin;
    lines.vertical.assign(static_cast<size_t>(lines.height * (lines.width + 1)), false);
    lines.horizontal.assign(static_cast<size_t>((lines.height + 1) * lines.width), false);
    // The square of a cell: its letter, or ' ' outside the board.
    auto square = [&](int c, int r) -> char {
        const int br = r - margin, bc = c - margin;
        if (br < 0 || br >= static_cast<int>(board.size()) || bc < 0) return ' ';
        const size_t sc = static_cast<size_t>(bc / 2);
        return sc < board[static_cast<size_t>(br)].size() ? board[static_cast<size_t>(br)][sc] : ' ';
    };
    for (int r = 0; r < lines.height; ++r)
        for (int c = 0; c <= lines.width; ++c)
            lines.vertical[static_cast<size_t>(r * (lines.width + 1) + c)] = square(c - 1, r) != square(c, r);
    for (int r = 0; r <= lines.height; ++r)
        for (int c = 0; c < lines.width; ++c)
            lines.horizontal[static_cast<size_t>(r * lines.width + c)] = square(c, r - 1) != square(c, r);
    return lines;
}

// The rules every drawing of a board keeps: each line is drawn by exactly one of the
// two cells beside it and nothing else is drawn; a straight line is drawn by the same
// side along its whole length; at a corner one of the two lines is drawn by the cell
// between them, so that the corner is closed; a cell that draws a line shows it in
// the outline colour and keeps its own background.
void ExpectLinesDrawnOnce(const Composed& composed, const Screen& screen, const std::vector<std::string>& board,
                          int margin, const char* what, bool underline) {
    const BoardLines lines = LinesOf(board, margin);
    const int left = 1, top = 1;  // the region's first cell on the screen
    auto sides = [&](int c, int r) {
        if (c < 0 || r < 0 || c >= lines.width || r >= lines.height) return 0;
        return ShownSides(composed.At(left + c, top + r));
    };
    // 1 when the cell before (left or above) draws the line, 2 the cell after, 3 both, 0 none.
    auto verticalBy = [&](int c, int r) { return ((sides(c - 1, r) & 2) ? 1 : 0) | ((sides(c, r) & 8) ? 2 : 0); };
    auto horizontalBy = [&](int c, int r) { return ((sides(c, r - 1) & 1) ? 1 : 0) | ((sides(c, r) & 4) ? 2 : 0); };
    for (int r = 0; r < lines.height; ++r)
        for (int c = 0; c <= lines.width; ++c) {
            const int by = verticalBy(c, r);
            EXPECT_EQ(by == 1 || by == 2, lines.V(c, r)) << what << ": vertical line left of cell " << c << "," << r;
            EXPECT_FALSE(by == 3) << what << ": vertical line left of cell " << c << "," << r << " drawn twice";
            if (lines.V(c, r) && lines.V(c, r + 1)) {
                EXPECT_EQ(by, verticalBy(c, r + 1)) << what << ": vertical line jumps below cell " << c << "," << r;
            }
        }
    for (int r = 0; r <= lines.height; ++r)
        for (int c = 0; c < lines.width; ++c) {
            const int by = horizontalBy(c, r);
            EXPECT_EQ(by == 1 || by == 2, lines.H(c, r)) << what << ": horizontal line above cell " << c << "," << r;
            EXPECT_FALSE(by == 3) << what << ": horizontal line above cell " << c << "," << r << " drawn twice";
            if (lines.H(c, r) && lines.H(c + 1, r)) {
                EXPECT_EQ(by, horizontalBy(c + 1, r)) << what << ": horizontal line steps after cell " << c << "," << r;
            }
        }
    // Corners: at grid point (x, y) exactly one vertical and one horizontal line meet.
    for (int y = 0; y <= lines.height; ++y)
        for (int x = 0; x <= lines.width; ++x) {
            const bool up = lines.V(x, y - 1), down = lines.V(x, y), l = lines.H(x - 1, y), rt = lines.H(x, y);
            if (up + down != 1 || l + rt != 1) continue;
            // The cell between the two lines, and whether it draws either of them.
            const int cc = rt ? x : x - 1, cr = down ? y : y - 1;
            const bool drawsVertical = verticalBy(x, cr) == (cc == x ? 2 : 1);
            const bool drawsHorizontal = horizontalBy(cc, y) == (cr == y ? 2 : 1);
            EXPECT_TRUE(drawsVertical || drawsHorizontal) << what << ": the corner at " << x << "," << y << " is open";
        }
    for (int r = 0; r < lines.height; ++r)
        for (int c = 0; c < lines.width; ++c) {
            const DisplayCell& cell = composed.At(left + c, top + r);
            const uint8_t attr = screen.cells[(top + r - 1) * ScreenCols + left + c - 1].attr;
            EXPECT_EQ(cell.bg, (attr >> 4) & 7) << what << ": background of cell " << c << "," << r;
            if (sides(c, r) != 0) {
                EXPECT_EQ(cell.fg, BoardAttr & 0x0F) << what << ": colour of cell " << c << "," << r;
            }
            if (!underline) {
                EXPECT_FALSE(Underlined(cell)) << what << ": cell " << c << "," << r;
            }
        }
}

// The neighbour cases of a board, in both mappings, cell by cell: two pieces side by
// side, above each other, a hole, the shape's outer edge, a one-square arm, and a
// covering as the solution view shows it.
TEST(EdgeLines, NeighbourCases) {
    constexpr int Margin = 1;
    const struct {
        const char* what;
        std::vector<std::string> board;
        std::vector<std::string> blocks;     // the region with its margin, block elements
        std::vector<std::string> underline;  // the same, underline mapping ("_": underlined)
    } cases[] = {
        {"a single square: the shape's outer edge",
         {"A"},
         {" ▁▁ ", " 🭼🭿 ", "    "},
         {"  _ _ ", " ▏_▕_ ", "    "}},
        {"two pieces side by side: one line between them",
         {"AB"},
         {" ▁▁▁▁ ", " 🭼🭿▁🭿 ", "      "},
         {"  _ _ _ _ ", " ▏_▕_ _▕_ ", "      "}},
        {"two pieces above each other",
         {"A", "B"},
         {" ▁▁ ", " 🭼🭿 ", " 🭼🭿 ", "    "},
         {"  _ _ ", " ▏_▕_ ", " ▏_▕_ ", "    "}},
        {"one piece of two squares",
         {"AA"},
         {" ▁▁▁▁ ", " 🭼▁▁🭿 ", "      "},
         {"  _ _ _ _ ", " ▏_ _ _▕_ ", "      "}},
        {"a hole in the middle: its lines drawn by the hole's cells or the squares above",
         {"AAA", "A A", "AAA"},
         {" ▁▁▁▁▁▁ ", " ▏ ▁▁ ▕ ", " ▏ 🭼🭿 ▕ ", " 🭼▁▁▁▁🭿 ", "        "},
         {"  _ _ _ _ _ _ ", " ▏  _ _ ▕ ", " ▏ ▏_▕_ ▕ ", " ▏_ _ _ _ _▕_ ", "        "}},
        {"one-square arms, the outer edge drawn outside where that closes a corner",
         {"AA ", "ABB", " B "},
         {" ▁▁▁▁   ", " ▏ ▁🭿▁▁ ", " 🭼▁▏ ▁🭿 ", "   🭼▁▏  ", "        "},
         {"  _ _ _ _   ", " ▏  _▕_ _ _ ", " ▏_ _▏  _▕_ ", "   ▏_ _▏  ", "        "}},
        {"an L beside an S",
         {"ABB", "AAB", "  B"},
         {" ▁▁▁▁▁▁ ", " ▏▕▁▁ ▕ ", " 🭼▁▁🭿 ▕ ", "    ▕▁🭿 ", "        "},
         {"  _ _ _ _ _ _ ", " ▏▕ _ _ ▕ ", " ▏_ _ _▕_ ▕ ", "    ▕ _▕_ ", "        "}},
    };
    for (const auto& c : cases) {
        Screen screen(Blank, Background);
        PutBoard(screen, 1 + Margin, 1 + Margin, c.board, BoardAttr);
        const int width = 2 * static_cast<int>(c.board[0].size()) + 2 * Margin;
        const int height = static_cast<int>(c.board.size()) + 2 * Margin;
        for (const bool underline : {false, true}) {
            const auto composed = Compose(screen, true, underline ? GlyphMapping::Underline : GlyphMapping::BlockElements);
            EXPECT_EQ(Picture(*composed, 1, 1, width, height), underline ? c.underline : c.blocks)
                << c.what << (underline ? ", underline" : ", block elements");
            ExpectLinesDrawnOnce(*composed, screen, c.board, Margin, c.what, underline);
        }
    }
}

// A piece outlined in a colour of its own among others (the highlighted piece of the
// palette) keeps its whole outline: every line around it is drawn by its own cells,
// in its colour; the lines elsewhere are still drawn once, in theirs.
TEST(EdgeLines, APieceOfItsOwnColourKeepsItsOutline) {
    constexpr uint8_t Palette = 0x7E;      // yellow on light grey
    constexpr uint8_t Highlighted = 0x71;  // blue on light grey
    const std::vector<std::string> board = {"AAAB", "ACCB", "AACB", "DDDB"};
    Screen screen(Blank, Background);
    PutBoard(screen, 2, 2, board, Palette);
    for (int r = 0; r < static_cast<int>(board.size()); ++r)
        for (int c = 0; c < static_cast<int>(board[r].size()); ++c)
            if (board[r][c] == 'C') {
                screen.At(2 + 2 * c, 2 + r).attr = Highlighted;
                screen.At(3 + 2 * c, 2 + r).attr = Highlighted;
            }
    for (const GlyphMapping mapping : {GlyphMapping::BlockElements, GlyphMapping::Underline}) {
        const auto composed = Compose(screen, true, mapping);
        // The C squares: (c, r) = (1, 1), (2, 1), (2, 2); each cell's sides as edge
        // bits (bottom 1, right 2, top 4, left 8). Where one character cannot show all
        // of a cell's sides (C's first square is one row high), the top goes to the
        // cell above, in that cell's colour.
        auto cell = [&](int c, int r, int half) { return composed->At(2 + 2 * c + half, 2 + r); };
        auto sides = [&](int c, int r, int half) { return ShownSides(cell(c, r, half)); };
        const bool underline = mapping == GlyphMapping::Underline;
        const struct {
            int c, r, half;
            int blocks, underline;  // the sides shown in each mapping
            bool highlighted;       // in C's colour
        } expected[] = {
            {1, 1, 0, 9, 9, true},   // left and bottom; the top drawn above
            {1, 1, 1, 5, 1, true},   // top and bottom; in underline the top drawn above
            {2, 1, 0, 4, 4, true},   // top
            {2, 1, 1, 6, 2, true},   // top and right; in underline the top drawn above
            {2, 2, 0, 9, 9, true},   // left and bottom
            {2, 2, 1, 3, 3, true},   // right and bottom
            {1, 0, 0, 1, 1, false},  // above C: the top of C's first cell
            {1, 0, 1, 0, 1, false},
            {2, 0, 1, 2, 3, false},  // and its own right side
            {0, 1, 1, 0, 0, false},  // left of C: C draws the line
            {3, 1, 0, 0, 0, false},  // right of C
            {1, 2, 1, 1, 1, false},  // left of C's last square: its own bottom only
        };
        for (const auto& e : expected) {
            EXPECT_EQ(sides(e.c, e.r, e.half), underline ? e.underline : e.blocks)
                << e.c << "," << e.r << "," << e.half << (underline ? " underline" : " blocks");
            if (e.highlighted) {
                EXPECT_EQ(cell(e.c, e.r, e.half).fg, Highlighted & 0x0F) << e.c << "," << e.r << "," << e.half;
            }
        }
    }
}

// The rarer outline also wins beside a square of another background: the highlighted
// piece of the palette (blue on grey) beside a prohibited one (yellow on green).
TEST(EdgeLines, TheRarerOutlineWinsBesideAnotherBackground) {
    constexpr uint8_t Prohibited = 0x2E, Highlighted = 0x71;
    Screen screen(Blank, Background);
    PutBoard(screen, 2, 2, {"AAB", "AAB"}, Prohibited);
    for (const int col : {6, 7})
        for (const int row : {2, 3}) screen.At(col, row).attr = Highlighted;
    const auto composed = Compose(screen, true, GlyphMapping::BlockElements);
    EXPECT_EQ(Picture(*composed, 1, 1, 8, 4),
              (std::vector<std::string>{" ▁▁▁▁▁▁ ", " ▏   ▏▕ ", " 🭼▁▁▁🭼🭿 ", "        "}));
    for (const int row : {2, 3}) {
        EXPECT_EQ(composed->At(6, row).fg, Highlighted & 0x0F);  // B draws the line it shares with A
        EXPECT_EQ(composed->At(5, row).bg, (Prohibited >> 4) & 7);
    }
}

// A top edge is drawn by the cell above only where that cell is blank background of
// the same board (in the square's colour) or shows the same line as its own bottom
// edge (in its own colour); never into text, a frame line or a side edge: there the
// square draws the line itself, as the top eighth block.
TEST(EdgeLines, TopEdgeDrawnAboveOnlyIntoABoard) {
    constexpr uint8_t Palette = 0x7E;      // yellow on light grey
    constexpr uint8_t Highlighted = 0x71;  // blue on light grey
    constexpr uint8_t Free = 0x20;         // black on green
    constexpr uint8_t Window = 0x71;       // a dialog's frame
    struct Cell {
        int col;
        uint8_t code, attr;
    };
    const struct {
        const char* name;
        std::vector<Cell> row9;  // what row 9 holds around column 10 (blank elsewhere)
        uint8_t squareAttr;      // the square below (10, 9): a top edge only (C6h)
        bool underlined;         // what (10, 9) shows
        uint8_t fg;
    } cases[] = {
        {"board background between frame lines", {{5, 0xB3, ScreenAttr}, {20, 0xB3, ScreenAttr}}, BoardAttr, true, 0x0A},
        {"board background beside side edges", {{9, 0xCF, BoardAttr}, {11, 0xD0, BoardAttr}}, BoardAttr, true, 0x0A},
        {"board background up to the screen's sides", {}, Free, true, 0x00},
        {"text", {{10, 'T', ScreenAttr}}, BoardAttr, false, 0x0E},
        {"a space between words", {{9, 'a', ScreenAttr}, {11, 'b', ScreenAttr}}, BoardAttr, false, 0x0E},
        {"a space beside a frame's title", {{9, 0xC4, ScreenAttr}, {11, 'Q', ScreenAttr}}, BoardAttr, false, 0x0E},
        {"a space between a frame line and a side edge", {{8, 0xC4, ScreenAttr}, {11, 0xD0, BoardAttr}}, BoardAttr, false, 0x0E},
        {"a horizontal frame line", {{10, 0xC4, ScreenAttr}}, BoardAttr, false, 0x0E},
        {"a window's corner", {{10, 0xD9, Window}}, Palette, false, 0x01},
        // A square of the board above: its own side line goes to the cell left of it.
        {"a side edge above", {{10, 0xCF, ScreenAttr}}, BoardAttr, true, 0x0A},
        {"a bottom edge above in the same colour", {{10, 0xC7, BoardAttr}}, BoardAttr, true, 0x0A},
        {"a bottom edge above in another colour", {{10, 0xC7, Palette}}, Highlighted, true, 0x0E},
        {"a bottom edge above on another background", {{10, 0xC7, BoardAttr}}, Free, true, 0x0A},
        {"a side and bottom edge above in another colour", {{10, 0xCB, Palette}}, Highlighted, true, 0x0E},
        {"a top and bottom edge above in another colour", {{10, 0xC8, Highlighted}}, Palette, true, 0x01},
    };
    for (const auto& c : cases) {
        Screen screen(Blank, ScreenAttr);
        for (const Cell& cell : c.row9) screen.At(cell.col, 9) = ScreenCell{cell.code, cell.attr};
        screen.At(10, 10) = ScreenCell{0xC6, c.squareAttr};
        for (const GlyphMapping mapping : {GlyphMapping::Underline, GlyphMapping::BlockElements}) {
            const auto composed = Compose(screen, true, mapping);
            const DisplayCell above = composed->At(10, 9);
            const bool drawnAbove = mapping == GlyphMapping::Underline ? Underlined(above) : above.glyph == 0x2581;
            EXPECT_EQ(drawnAbove, c.underlined) << c.name;
            EXPECT_EQ(above.fg, c.fg) << c.name;
            EXPECT_EQ(composed->At(10, 10).glyph, c.underlined ? char32_t{0x20} : char32_t{0x2594}) << c.name;
        }
    }
}

// The outline glyphs chosen for a terminal: QUADR_GLYPHS, then xterm (itself, behind
// tmux by the type tmux reports for its client, or by XTERM_VERSION).
TEST(ChooseGlyphMapping, ByChoiceAndTerminal) {
    constexpr GlyphMapping Blocks = GlyphMapping::BlockElements, Underline = GlyphMapping::Underline;
    const struct {
        const char* what;
        const char* choice;
        bool xterm;
        const char* outerType;
        const char* xtermVersion;
        GlyphMapping mapping;
    } cases[] = {
        {"VTE, kitty, Konsole", nullptr, false, nullptr, nullptr, Blocks},
        {"xterm", nullptr, true, nullptr, nullptr, Underline},
        {"xterm, asked for block elements", "bn", true, nullptr, nullptr, Blocks},
        {"VTE, asked for underline", "an", false, nullptr, nullptr, Underline},
        {"an unknown choice", "zz", false, nullptr, nullptr, Blocks},
        {"tmux in xterm", nullptr, false, "XTerm(379)", nullptr, Underline},
        {"tmux in kitty", nullptr, false, "kitty(0.26.5)", nullptr, Blocks},
        {"tmux in Konsole", nullptr, false, "Konsole 22.12.3", nullptr, Blocks},
        {"tmux in kitty, started from xterm", nullptr, false, "kitty(0.26.5)", "XTerm(379)", Blocks},
        {"tmux in VTE, which tells no type", nullptr, false, "", nullptr, Blocks},
        {"tmux started from xterm, no type told", nullptr, false, "", "XTerm(379)", Underline},
        {"tmux in xterm, asked for block elements", "bn", false, "XTerm(379)", nullptr, Blocks},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChooseGlyphMapping(c.choice, c.xterm, c.outerType, c.xtermVersion), c.mapping) << c.what;
}

// Colours in the four forms: yellow on brown stays yellow on brown.
TEST(RenderTest, ColourForms) {
    const struct {
        ColourMode mode;
        const char* sgr;
    } cases[] = {
        {ColourMode::Indexed256, "\x1b[38;5;227;48;5;130m"},
        {ColourMode::TrueColour, "\x1b[38;2;255;255;85;48;2;170;85;0m"},
        {ColourMode::Basic16, "\x1b[93;43m"},
        {ColourMode::LinuxConsole, "\x1b[1;33;43m"},
    };
    for (const auto& c : cases) {
        Screen screen;
        Terminal terminal(c.mode, screen);
        screen.At(1, 1) = ScreenCell{'A', ScreenAttr};
        EXPECT_EQ(terminal.Render(screen), std::string("\x1b[1;1H") + c.sgr + "A") << int(c.mode);
    }
}

// The 256-colour indices of all sixteen colours.
TEST(RenderTest, Indexed256Palette) {
    const int indices[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
    for (int colour = 1; colour < 16; ++colour) {
        Screen screen(Blank, 0x00);
        Terminal terminal(ColourMode::Indexed256, screen);
        screen.At(1, 1) = ScreenCell{'x', static_cast<uint8_t>(colour)};
        EXPECT_EQ(terminal.Render(screen), "\x1b[1;1H\x1b[38;5;" + std::to_string(indices[colour]) + "mx");
    }
}

// Blink is SGR 5; switching it and underline off uses 25 and 24.
TEST(RenderTest, BlinkAndUnderline) {
    Screen screen;
    Terminal terminal(ColourMode::Basic16, screen);
    screen.At(1, 1) = ScreenCell{'A', 0x87};
    screen.At(2, 1) = ScreenCell{'B', 0x07};
    EXPECT_EQ(terminal.Render(screen), "\x1b[1;1H\x1b[5mA\x1b[25mB");
    screen.Put(1, 2, {0xC7, 'x'}, 0x07);
    EXPECT_EQ(terminal.Render(screen, true, GlyphMapping::Underline), "\x1b[2;1H\x1b[4m \x1b[24mx");
}

// Only changed cells are sent; neighbours in a row need no cursor move.
TEST(RenderTest, SendsOnlyChangedCells) {
    Screen screen;
    Terminal terminal(ColourMode::Indexed256, screen);
    EXPECT_EQ(terminal.Render(screen), "");
    screen.Put(5, 3, {'a', 'b'}, 0x07);
    screen.At(10, 3) = ScreenCell{'c', 0x07};
    screen.At(1, 25) = ScreenCell{'d', 0x07};
    EXPECT_EQ(terminal.Render(screen), "\x1b[3;5Hab\x1b[3;10Hc\x1b[25;1Hd");
    EXPECT_EQ(terminal.Render(screen), "");
    // After the last column the cursor position is not trusted.
    screen.At(80, 4) = ScreenCell{'e', 0x07};
    screen.At(1, 5) = ScreenCell{'f', 0x07};
    EXPECT_EQ(terminal.Render(screen), "\x1b[4;80He\x1b[5;1Hf");
}

// A blank cell without underline keeps the foreground in force.
TEST(RenderTest, BlankCellsKeepForeground) {
    Screen screen;
    Terminal terminal(ColourMode::Basic16, screen);
    screen.Put(1, 1, {'A', Blank, 'B'}, 0x0E);
    screen.At(2, 1).attr = 0x02;
    EXPECT_EQ(terminal.Render(screen), "\x1b[1;1H\x1b[93mA B");
}

// In a larger terminal the picture is centred.
TEST(RenderTest, CentredInLargerTerminal) {
    Screen screen;
    Terminal terminal(ColourMode::Indexed256, screen, 100, 31);
    screen.At(1, 1) = ScreenCell{'a', 0x07};
    screen.At(80, 25) = ScreenCell{'z', 0x07};
    EXPECT_EQ(terminal.Render(screen), "\x1b[4;11Ha\x1b[28;90Hz");
}

// A terminal of 24 rows shows picture rows 1 to 24 from its top row; row 25 (the
// bottom frame line of the main screen) is left out.
TEST(RenderTest, TwentyFourRowTerminal) {
    Screen screen;
    Terminal terminal(ColourMode::Indexed256, screen, 80, 24);
    screen.At(1, 1) = ScreenCell{'a', 0x07};
    screen.At(80, 24) = ScreenCell{'y', 0x07};
    screen.At(1, 25) = ScreenCell{'z', 0x07};
    EXPECT_EQ(terminal.Render(screen), "\x1b[1;1Ha\x1b[24;80Hy");
    Terminal wide(ColourMode::Indexed256, screen, 100, 24);
    screen.At(2, 1) = ScreenCell{'b', 0x07};
    EXPECT_EQ(wide.Render(screen), "\x1b[1;12Hb");
}

// The first render after an invalidation resets the pen and sends every cell.
TEST(RenderTest, FullRepaintAfterInvalidate) {
    Screen screen(Blank, ScreenAttr);
    Terminal terminal(ColourMode::Indexed256, screen);
    InvalidateView(terminal.view);
    const std::string out = terminal.Render(screen);
    const std::string start = "\x1b[1;1H\x1b[0;38;5;227;48;5;130m";
    ASSERT_GE(out.size(), start.size());
    EXPECT_EQ(out.substr(0, start.size()), start);
    // One cursor move per further row: rows 2-9 take 6 bytes, rows 10-25 take 7.
    EXPECT_EQ(out.size(), start.size() + 25 * 80 + 8 * 6 + 16 * 7);
}

// A font change shows at once: edge glyphs switch from code page 437 to shapes (the
// blanks after the first two cells kept their light green foreground in force).
TEST(RenderTest, FontChangeResendsEdgeCells) {
    Screen screen;
    screen.Put(1, 2, {0xCD, 0xCE}, BoardAttr);
    Terminal terminal(ColourMode::Indexed256, screen);
    // The square's top line is drawn by the row above it, in the square's colour.
    EXPECT_EQ(terminal.Render(screen, true, GlyphMapping::BlockElements),
              "\x1b[1;1H" + Utf8(0x2581) + Utf8(0x2581) + "\x1b[2;1H\x1b[48;5;19m" + Utf8(0x1FB7C) + Utf8(0x1FB7F));
}

}  // namespace
