// Turns the text screen's cells into what a terminal shows, and what it shows into
// the escape sequences that bring the terminal up to date.
//
// Two steps, both pure functions so that tests can look at their results:
// ComposeDisplay maps each character and attribute byte to a Unicode glyph, colours
// and underline/blink (the square-edge glyphs of the program's font need a look at
// their neighbours), and RenderChanges compares the composed cells with what the
// terminal already shows and writes only the cells that differ, moving the cursor
// and changing colours only where needed.
#pragma once

#include <cstdint>

#include "screen/platform.h"

// How the square-edge glyphs C6h-D0h of the program's font are drawn. Either way
// each line between two squares (or a square and the outside) is drawn once, by the
// cells on one side of it, so that inner and outer edges look the same, a straight
// line keeps one position along its length and corners meet: the lines the glyphs
// show are found first, then drawn (see ComposeDisplay).
enum class GlyphMapping : uint8_t {
    // Eighth-block elements and Symbols for Legacy Computing (a side and a bottom or
    // top edge in one character). VTE, kitty and Konsole draw them well.
    BlockElements,
    // Side edges as eighth blocks, bottom edges as underline: for xterm, whose fonts
    // lack the legacy-computing symbols.
    Underline,
};

// The outline glyphs for a terminal: QUADR_GLYPHS ("bn" block elements, "an"
// underline) when it names one; else the underline form for xterm, known by its
// answer to the start-up query (xterm), or behind tmux by the type of the terminal
// that tmux reports for its client ("XTerm(379)"; empty for some terminals), or
// failing that by XTERM_VERSION handed down; else block elements. Any text
// argument may be null.
GlyphMapping ChooseGlyphMapping(const char* choice, bool xterm, const char* outerType, const char* xtermVersion);

// How colours are written.
enum class ColourMode : uint8_t {
    Basic16,       // SGR 30-37 / 90-97 and 40-47
    LinuxConsole,  // SGR 30-37 with bold for the bright colours, 40-47
    Indexed256,    // SGR 38;5 / 48;5 with indices close to the VGA palette
    TrueColour,    // SGR 38;2 / 48;2 with the VGA palette's RGB values
};

// The colour form for a terminal: QUADR_COLORS ("16", "256" or "24bit") when it names
// one, else the Linux console's own form for TERM=linux, else the exact VGA colours
// where COLORTERM says the terminal takes them ("truecolor", "24bit"), else 256
// colours. Any argument may be null (the variable is not set).
ColourMode ChooseColourMode(const char* term, const char* colorterm, const char* choice);

// Style bits of a displayed cell.
constexpr uint8_t StyleUnderline = 1;
constexpr uint8_t StyleBlink = 2;

// One cell as the terminal shows it: a glyph, text colours 0-15 (foreground) and
// 0-7 (background) in DOS numbering, and style bits.
struct DisplayCell {
    char32_t glyph;
    uint8_t fg;
    uint8_t bg;
    uint8_t style;
};

constexpr int ScreenCellCount = ScreenCols * ScreenRows;

// Maps the screen cells to displayed cells. programFont selects the program's font
// (its own shapes and the square-edge glyphs drawn by mapping) rather than plain
// code page 437.
void ComposeDisplay(const ScreenCell* cells, bool programFont, GlyphMapping mapping, DisplayCell* out);

// The escape-sequence output of one flush, sent with one write().
constexpr int OutBufferSize = 192 * 1024;
struct OutBuffer {
    char data[OutBufferSize];
    int length;
};

// Appends bytes; output that would not fit is dropped (a full repaint needs well
// under a tenth of the buffer).
void AppendBytes(OutBuffer& out, const char* bytes, int count);
void AppendText(OutBuffer& out, const char* text);

// The current graphic rendition of the terminal; known is false after a reset.
struct Pen {
    bool known;
    uint8_t fg;
    uint8_t bg;
    uint8_t style;
};

// What the terminal shows and where its cursor is, as far as the renderer knows.
struct TerminalView {
    DisplayCell shown[ScreenCellCount];
    bool shownValid;  // false: nothing is known to be shown, send every cell
    int termCols;
    int termRows;
    int originCol;  // 0-based terminal column and row of the picture's top-left cell
    int originRow;
    int cursorCol;  // 0-based terminal position of the cursor, -1 when unknown
    int cursorRow;
    Pen pen;
    ColourMode colours;
};

// The rows of the picture a terminal shows: all 25, or the first 24 in a terminal of
// 24 rows (row 25 holds only the bottom frame line of the main screen).
int PictureRows(const TerminalView& view);

// Forgets what the terminal shows, as after clearing it: the next RenderChanges
// sends every cell and sets the colours first.
void InvalidateView(TerminalView& view);

// Appends the output that makes the terminal show next, sending only the cells
// that differ from what it shows (in the rows of PictureRows); then view.shown
// equals next in those rows.
void RenderChanges(TerminalView& view, const DisplayCell* next, OutBuffer& out);

// Appends a cursor move to 0-based terminal (col, row) unless it is already there.
void MoveCursor(TerminalView& view, int col, int row, OutBuffer& out);

// Appends the SGR sequence that changes the pen to the colours and style of cell;
// nothing when they are already in force.
void ChangePen(TerminalView& view, const DisplayCell& cell, OutBuffer& out);
