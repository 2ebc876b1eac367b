// The page outputs: every stored solution drawn as a solved board on PDF, SVG or PNG
// pages of the printer settings' size, placed by the print driver's band and page
// arithmetic with a board cell of 1/8 inch.
#pragma once

#include <cstdint>
#include <string>

#include "model/pieces.h"
#include "print/settings.h"

// A board cell on paper: 1/8 inch, in points (1/72 inch); a band line is as high.
constexpr int PointsPerCell = 9;
constexpr int CellsPerInch = 8;
// The first lines of every page: the problem's title on page 1, blank on the others,
// so that every page holds as many bands.
constexpr int TitleLines = 3;
// The header text of a solution is two band lines high; the shape's rows follow.
constexpr int HeaderLines = 2;

// PNG pages: pixels per point, 2 (144 pixels per inch). Tests may change it.
extern int PngPixelsPerPoint;

// A page and its printable area, in points.
struct PageFrameRecord {
    double width, height;  // the page
    int left, top;         // the area's top-left corner on the page, whole points
};
// The page for the settings' width and length (the printable area): the width of A4
// and the length of US Letter, so that it lies on either sheet, or wider or longer
// where the area and margins of 1/4 inch need it; the area centred on it.
PageFrameRecord PageFrame(const PrintSettingsRecord& settings);

// A fill colour in sRGB, 0-255 each.
struct PieceColour {
    uint8_t red, green, blue;
};
// The pieces' colours in table order (P F U Y I L Z W X T V N): twelve steps of
// lightness (CIE L* 36 to 87 in steps of 4.6), so that every piece has a grey of its
// own, in hues that alternate between warm (red, orange, yellow) and cool (blue,
// teal), so that neighbouring steps also differ for colour-blind readers, whose
// blue-yellow axis stays. Uncovered squares are white.
extern const PieceColour PieceColours[PieceCount];
inline constexpr PieceColour EmptyColour = {255, 255, 255};

// The file that output kind 6-8 writes for the base name: NAME.pdf, NAME.svg, or for
// PNG the prefix of the page files.
std::string PageFileName(uint8_t kind, const std::string& base);
// The file of PNG page n (from 1): PREFIX-n.png.
std::string PngPageName(const std::string& prefix, uint32_t page);

// Writes every stored solution as PDF or SVG into the file named target, or as PNG
// pages into the files target-1.png, target-2.png, ...; nothing when no solution is
// stored. A first line on page 1 names the problem (problemName and the comment) and
// the number of solutions. SVG has no pages: they are stacked into one tall picture,
// each solution a group of its own. Write failures are the run-time errors of the
// other outputs; a failure of the drawing library is a run-time error that names it;
// no unfinished file is left. A PDF or SVG target of PagesToStandardOutput writes the
// document to standard output instead. Returns the number of pages.
inline constexpr const char* PagesToStandardOutput = "-";
uint32_t PrintPages(uint8_t kind, const std::string& target, const std::string& problemName);
