// The look of the pages: the page sizes, the fonts, the sizes and places of the
// header, footer, captions and notes, the measures by which text is reserved before
// it is set, page 1's problem block, the letters in the pieces and the lines.
#pragma once

namespace pages {

constexpr int PointsPerInch = 72;
// The smaller of the two common sheets in each direction: A4's width, Letter's length.
constexpr double A4Width = 595.276;
constexpr double LetterLength = 792;
constexpr double PageMargin = 18;  // 1/4 inch

// Text: a proportional font that fontconfig finds (another sans-serif font where it is
// missing), its light weight for the solutions' numbers.
constexpr const char* FontFamily = "DejaVu Sans";
constexpr const char* LightFontFamily = "DejaVu Sans Light";
constexpr const char* SvgFontFamily = "'DejaVu Sans',sans-serif";
constexpr int SvgLightWeight = 200;
constexpr double GreyText = 0.4;  // the grey of secondary text, 0 black to 1 white
// The running header: its text size and baseline, a thin rule below it, and where the
// page's content begins, all from the area's top.
constexpr double HeaderSize = 10;
constexpr double HeaderBaseline = 10;
constexpr double HeaderRule = 15;
constexpr double RuleWidth = 0.5;
constexpr double ContentTop = 27;
// The footer "page N of M": its size and baseline above the area's bottom, and the
// space it keeps free.
constexpr double FooterSize = 8;
constexpr double FooterBaseline = 2;
constexpr double FooterSpace = 18;
// A solution's slot: its number on a line above the board (size, baseline, height),
// the board, and the gap below it, which also holds the note of the pieces left out
// (its size and baseline below the board, and the room it adds to the gap); the gap
// between columns.
constexpr double CaptionSize = 8;
constexpr double CaptionBaseline = 8;
constexpr double CaptionHeight = 11;
constexpr double NoteSize = 6.5;
constexpr double NoteBaseline = 7.5;
constexpr double NoteRoom = 3;
constexpr double RowGap = 14;
constexpr double ColumnGap = 18;
// Upper bounds of the advance widths of DejaVu Sans, in ems, by which a caption's width
// is reserved before any text is set: a digit, the capital letters A to Z, any other
// character, a space, and the word "without" with the space after it.
constexpr double DigitEm = 0.64;
constexpr double CapitalEm[26] = {0.69, 0.69, 0.70, 0.78, 0.64, 0.58, 0.78, 0.76, 0.30, 0.30, 0.66, 0.56, 0.87,
                                  0.75, 0.79, 0.61, 0.79, 0.70, 0.64, 0.62, 0.74, 0.69, 1.00, 0.69, 0.62, 0.69};
constexpr double OtherEm = 1.0;
constexpr double SpaceEm = 0.32;
constexpr double WithoutEm = 4.1;
// An average advance width, by which an overlong header is shortened.
constexpr double AverageEm = 0.6;
// Page 1's problem block: the shape drawn with cells of ProblemCell points, its lines
// of text, the allowed pieces drawn with cells of LegendCell points each above its
// name, and the gap before the grid.
constexpr double ProblemCell = 6;
constexpr double ProblemGap = 18;
constexpr double ProblemTextSize = 9;
constexpr double ProblemLineHeight = 13;
constexpr int ProblemLines = 5;
constexpr double LegendCell = 5;
constexpr double LegendGap = 9;
constexpr double LegendNameSize = 7;
constexpr double LegendNameHeight = 10;
constexpr double BlockGap = 16;
// Letters inside the pieces: size, and the lightness below which a fill takes white
// letters rather than black.
constexpr double LetterSize = 6.5;
constexpr double DarkFill = 0.18;  // relative luminance
// PNG: the row filter and the compression level.
// Lines: piece boundaries and the shape's outline.
constexpr double BoundaryWidth = 1;

}  // namespace pages
