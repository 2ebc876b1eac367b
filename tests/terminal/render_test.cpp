// The terminal renderer: glyphs and colours of composed cells, the two mappings of
// the square-edge glyphs, and the escape sequences of a flush.
#include "screen/platform/render.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screen/cp437.h"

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

// The square-edge glyphs with at most two edges each have one block element.
TEST(ComposeTest, BlockElementsForSimpleEdges) {
    const struct {
        uint8_t code;
        char32_t glyph;
    } cases[] = {
        {0xC6, 0x2594}, {0xC7, 0x2581}, {0xC8, 0x1FB80}, {0xC9, 0x1FB7D}, {0xCA, 0x1FB7E},
        {0xCB, 0x1FB7C}, {0xCC, 0x1FB7F}, {0xCF, 0x258F}, {0xD0, 0x2595},
    };
    for (const auto& c : cases) {
        Screen screen;
        screen.At(10, 10) = ScreenCell{c.code, BoardAttr};
        const DisplayCell cell = Compose(screen, true, GlyphMapping::BlockElements)->At(10, 10);
        EXPECT_EQ(cell.glyph, c.glyph) << std::hex << int(c.code);
        EXPECT_FALSE(Underlined(cell)) << std::hex << int(c.code);
        EXPECT_EQ(cell.fg, 0x0A);
        EXPECT_EQ(cell.bg, 0x01);
    }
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

// A single square with outside all round (mask 15: CDh CEh) is a closed box: with
// nothing above or below, the bottom edge is underline.
TEST(ComposeTest, BlockElementsSingleSquare) {
    Screen screen;
    screen.Put(10, 10, {0xCD, 0xCE}, BoardAttr);
    auto composed = Compose(screen, true, GlyphMapping::BlockElements);
    EXPECT_EQ(composed->At(10, 10).glyph, 0x1FB7D);  // left and top
    EXPECT_EQ(composed->At(11, 10).glyph, 0x1FB7E);  // top and right
    EXPECT_TRUE(Underlined(composed->At(10, 10)));
    EXPECT_TRUE(Underlined(composed->At(11, 10)));
}

// A horizontal domino (masks 13 and 7): CDh C8h C8h CEh, no edge between the squares.
TEST(ComposeTest, BlockElementsDomino) {
    Screen screen;
    screen.Put(10, 10, {0xCD, 0xC8, 0xC8, 0xCE}, BoardAttr);
    auto composed = Compose(screen, true, GlyphMapping::BlockElements);
    EXPECT_EQ(composed->At(10, 10).glyph, 0x1FB7D);
    EXPECT_EQ(composed->At(11, 10).glyph, 0x1FB80);
    EXPECT_EQ(composed->At(12, 10).glyph, 0x1FB80);
    EXPECT_EQ(composed->At(13, 10).glyph, 0x1FB7E);
    EXPECT_TRUE(Underlined(composed->At(10, 10)));
    EXPECT_FALSE(Underlined(composed->At(11, 10)));
    EXPECT_TRUE(Underlined(composed->At(13, 10)));
}

// Three-edge glyphs leave out an edge a neighbour draws: the top when the cell above
// shows a bottom edge, else the bottom when the cell below shows a top edge.
TEST(ComposeTest, BlockElementsThreeEdgesUseNeighbours) {
    Screen screen;
    // Row 10: a square with a bottom edge (mask 1: C7h C7h). Row 11: a square of
    // another piece, closed on three sides (mask 13). Row 12: one more (mask 15).
    screen.Put(10, 10, {0xC7, 0xC7}, BoardAttr);
    screen.Put(10, 11, {0xCD, 0xC8}, BoardAttr);
    screen.Put(10, 12, {0xCD, 0xCE}, BoardAttr);
    // Column 20: two mask-15 squares stacked with outside above and below.
    screen.Put(20, 10, {0xCD, 0xCE}, BoardAttr);
    screen.Put(20, 11, {0xCD, 0xCE}, BoardAttr);
    auto composed = Compose(screen, true, GlyphMapping::BlockElements);

    EXPECT_EQ(composed->At(10, 11).glyph, 0x1FB7C);  // left and bottom: top drawn above
    EXPECT_FALSE(Underlined(composed->At(10, 11)));
    EXPECT_EQ(composed->At(10, 12).glyph, 0x1FB7C);  // the row above shows its bottom
    EXPECT_EQ(composed->At(11, 12).glyph, 0x1FB7F);

    EXPECT_EQ(composed->At(20, 10).glyph, 0x1FB7D);  // bottom left to the top edge below
    EXPECT_FALSE(Underlined(composed->At(20, 10)));
    EXPECT_EQ(composed->At(21, 10).glyph, 0x1FB7E);
    EXPECT_EQ(composed->At(20, 11).glyph, 0x1FB7D);  // keeps its top, underline for the bottom
    EXPECT_TRUE(Underlined(composed->At(20, 11)));
}

// A three-edge glyph leaves an edge to a neighbour only when the neighbour draws it
// in the same colour: the highlighted piece of the palette (blue) among yellow
// outlines keeps its top edge, and its bottom edge becomes underline.
TEST(ComposeTest, BlockElementsThreeEdgesKeepEdgesOfOtherColours) {
    constexpr uint8_t Highlighted = 0x71;  // blue on light grey
    constexpr uint8_t Palette = 0x7E;      // yellow on light grey
    constexpr uint8_t None = 0;
    const struct {
        const char* name;
        uint8_t aboveAttr;  // a bottom edge (C7h) above in this colour, None: no edge
        uint8_t belowAttr;  // a top edge (C6h) below in this colour, None: no edge
        char32_t glyph;
        bool underlined;
    } cases[] = {
        {"bottom edge above in the same colour", Highlighted, None, 0x1FB7C, false},
        {"bottom edge above in another colour", Palette, None, 0x1FB7D, true},
        {"edges above and below in another colour", Palette, Palette, 0x1FB7D, true},
        {"top edge below in the same colour", None, Highlighted, 0x1FB7D, false},
        {"top edge below in another colour", None, Palette, 0x1FB7D, true},
    };
    for (const auto& c : cases) {
        Screen screen;
        if (c.aboveAttr != None) screen.Put(10, 9, {0xC7, 0xC7}, c.aboveAttr);
        if (c.belowAttr != None) screen.Put(10, 11, {0xC6, 0xC6}, c.belowAttr);
        screen.Put(10, 10, {0xCD, 0xC8}, Highlighted);
        const DisplayCell cell = Compose(screen, true, GlyphMapping::BlockElements)->At(10, 10);
        EXPECT_EQ(cell.glyph, c.glyph) << c.name;
        EXPECT_EQ(Underlined(cell), c.underlined) << c.name;
    }
}

// The underline mapping: left and right edges as eighth blocks, bottom edges as
// underline, top edges as underline of the cell above in the edge's colour.
TEST(ComposeTest, UnderlineMapping) {
    Screen screen;
    screen.Put(10, 9, {Blank, Blank, Blank, Blank}, 0x10);  // blank above, black on blue
    screen.Put(10, 10, {0xCD, 0xC8, 0xC8, 0xCE}, BoardAttr);
    screen.Put(10, 11, {0xCF, Blank, Blank, 0xD0}, BoardAttr);
    auto composed = Compose(screen, true, GlyphMapping::Underline);
    EXPECT_EQ(composed->At(10, 10).glyph, 0x258F);
    EXPECT_EQ(composed->At(11, 10).glyph, 0x0020);
    EXPECT_EQ(composed->At(13, 10).glyph, 0x2595);
    for (int col = 10; col <= 13; ++col) {
        EXPECT_TRUE(Underlined(composed->At(col, 10))) << col;
        EXPECT_TRUE(Underlined(composed->At(col, 9))) << col;
        EXPECT_EQ(composed->At(col, 9).fg, 0x0A) << col;
        EXPECT_EQ(composed->At(col, 9).bg, 0x01) << col;
        EXPECT_FALSE(Underlined(composed->At(col, 11))) << col;
    }
    EXPECT_EQ(composed->At(10, 11).glyph, 0x258F);
    EXPECT_EQ(composed->At(13, 11).glyph, 0x2595);
    EXPECT_FALSE(Underlined(composed->At(9, 9)));
}

// The underline mapping draws a top edge into the cell above only where that cell is
// blank background of the same board, in the square's colour; never into text, a
// frame line or a side edge. A cell above that shows its own bottom edge keeps it, in
// its own colour.
TEST(ComposeTest, UnderlineMappingTopEdgeNeighbours) {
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
        {"a side edge above", {{10, 0xCF, ScreenAttr}}, BoardAttr, false, 0x0E},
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
        const DisplayCell above = Compose(screen, true, GlyphMapping::Underline)->At(10, 9);
        EXPECT_EQ(Underlined(above), c.underlined) << c.name;
        EXPECT_EQ(above.fg, c.fg) << c.name;
    }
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
    EXPECT_EQ(terminal.Render(screen, true, GlyphMapping::BlockElements),
              "\x1b[2;1H\x1b[48;5;19;4m" + Utf8(0x1FB7D) + Utf8(0x1FB7E));
}

}  // namespace
