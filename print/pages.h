// The page outputs: every stored solution drawn as a solved board on PDF, SVG or PNG
// pages of the printer settings' size, laid out as the pages of a puzzle book: a
// running header with the problem and its counts, the problem itself at the top of
// page 1, the boards in a grid centred on the page, each under its number, and
// "page N of M" at the foot of every page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "files/fileio.h"
#include "model/pieces.h"
#include "print/settings.h"

// A board cell on paper: 1/8 inch, in points (1/72 inch).
constexpr int PointsPerCell = 9;
constexpr int CellsPerInch = 8;

// What ends a page run that cannot go on (the drawing library failed, a page file
// could not be written): set by the program's top layer, which ends the process
// with the error as every failed file operation does. The unfinished file is dropped
// before it is called. Without one the platform ends the process with the error's
// line.
extern void (*PageRunFailed)(const FileError& error);

// PNG pages: pixels per point, 2 (144 pixels per inch). Tests may change it.
extern int PngPixelsPerPoint;
// Each piece's letter drawn inside it (quadr-solve --letters); off by default.
extern bool PageLetters;

// A page and its printable area, in points.
struct PageFrameRecord {
    double width, height;          // the page
    int left, top;                 // the area's top-left corner on the page, whole points
    double areaWidth, areaHeight;  // the area
};
// The page for the settings' width and length (the printable area): the width of A4
// and the length of US Letter, so that it lies on either sheet, or wider or longer
// where the area and margins of 1/4 inch need it; the area centred on it.
PageFrameRecord PageFrame(const PrintSettingsRecord& settings);

// Where the boards lie: a grid of slots, each a solution's caption line over its
// board, as many columns as the area's width holds, centred on the page; page 1 holds
// fewer rows, below the problem.
struct PageLayoutRecord {
    PageFrameRecord frame;
    double boardWidth, boardHeight;  // the shape's box at PointsPerCell
    double slotWidth, slotHeight;    // a slot: the wider of board and caption; caption, board and gap
    double columnGap;
    int columns;                     // slots across
    int firstRows, rows;             // slot rows on page 1 and on the later pages
    double gridLeft;                 // the left edge of the first column
    double firstTop, top;            // the top of the first slot row on page 1 and on later pages
    double problemTop;               // the top of page 1's problem block
    uint32_t pages;                  // pages for the solutions (at least 1)
};
// The layout of that many solutions of the problem on the board (its shape's box,
// pieces per solution and allowed pieces) on the settings' page.
PageLayoutRecord PageLayout(const PrintSettingsRecord& settings, uint32_t solutions);

// Where the board of solution index (from 0) lies: its page (from 0) and the top-left
// corner of the shape's box on it, in points.
struct BoardPlaceRecord {
    uint32_t page;
    double left, top;
};
BoardPlaceRecord BoardPlace(const PageLayoutRecord& layout, uint32_t index);

// A fill colour in sRGB, 0-255 each.
struct PieceColour {
    uint8_t red, green, blue;
};
// The pieces' colours in table order (P F U Y I L Z W X T V N): twelve steps of
// lightness, dark to pale, so that every piece has a grey of its own, in hues chosen
// so that any two pieces differ clearly for normal vision and for readers with a
// red-green deficiency (tools/palette.py gives the figures). Uncovered squares are
// white.
extern const PieceColour PieceColours[PieceCount];
inline constexpr PieceColour EmptyColour = {255, 255, 255};

// The file that output kind 6-8 writes for the base name: NAME.pdf, or for SVG and
// PNG the prefix of the page files.
std::string PageFileName(uint8_t kind, const std::string& base);
// The file of page n (from 1) of SVG or PNG: PREFIX-n.svg, PREFIX-n.png.
std::string PagePartName(uint8_t kind, const std::string& prefix, uint32_t page);
std::string PngPageName(const std::string& prefix, uint32_t page);

// A count with commas between groups of three digits: 9,356.
std::string GroupedNumber(uint64_t n);
// "1 solution", "9,356 solutions".
std::string SolutionsText(uint64_t n);

// Writes every stored solution as PDF into the file named target, or as SVG or PNG
// pages into the files target-1.svg, target-2.svg, ... (target-1.png, ...); nothing
// when no solution is stored. Every page's header names the problem (problemName and
// the comment) and the counts: counts as given, or when empty the number of
// solutions stored. Each SVG or PNG page is a file of its own, complete before the
// next one begins. A PDF or SVG target of PagesToStandardOutput writes the document
// to standard output instead, SVG then as one picture of the pages one below the
// other, each page a picture of its own within it. Write failures are the run-time
// errors of the other outputs; a failure of the drawing library is a run-time error
// that names it; no unfinished file is left. Returns the number of pages.
inline constexpr const char* PagesToStandardOutput = "-";
uint32_t PrintPages(uint8_t kind, const std::string& target, const std::string& problemName,
                    const std::string& counts = "");

// ---- Boards of any pieces -------------------------------------------------------------
//
// The same pages for a board of any size covered by pieces of any kinds: a board is a
// grid of cells, each with the placement that covers it, and each placement has a
// kind, whose colour and name it shows.

// A cell of the board's box: no square, a square to cover, or one that may stay empty.
enum class GridSquare : uint8_t { None, Required, Optional };

// A kind of piece: its name, its colour, and its squares (column, row) from 0 as page 1
// draws it.
struct GridPieceRecord {
    std::string name;
    PieceColour colour;
    std::vector<std::array<int, 2>> cells;
};

// One board's covering: for each cell of the box (row by row) the placement covering
// it, from 1 (0: none), and for each placement its kind (an index into the pieces).
struct GridCoveringRecord {
    std::vector<uint32_t> placement;
    std::vector<uint32_t> kinds;
};

// The document: the problem's name, comment and counts for the header (UTF-8), the lines of text of
// page 1's problem block (a label and its text), the board's box, the allowed pieces,
// and a procedure that gives board index (from 0) of boards.
struct GridPagesRecord {
    std::string name;
    std::string comment;
    std::string counts;
    std::vector<std::array<std::string, 2>> problemLines;
    int rows = 0, cols = 0;
    std::vector<GridSquare> squares;
    std::vector<GridPieceRecord> pieces;
    uint32_t boards = 0;
    void* context = nullptr;
    void (*board)(void* context, uint32_t index, GridCoveringRecord& covering) = nullptr;
};

// The points a cell of a box of cols x rows takes on the pages: PointsPerCell, less
// where the box would be wider than the printable area or taller than a page holds.
double GridCellPoints(const PrintSettingsRecord& settings, int cols, int rows);

// Where the boards lie on the settings' pages (BoardPlace finds each one).
PageLayoutRecord GridPageLayout(const PrintSettingsRecord& settings, const GridPagesRecord& pages);

// Writes the boards as PrintPages writes solutions (the same files, errors and
// streams); each piece's name inside it when PageLetters is on. Returns the number of
// pages, 0 when there is no board.
uint32_t PrintGridPages(uint8_t kind, const std::string& target, const GridPagesRecord& pages);
