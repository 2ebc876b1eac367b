// The text of the pages: screen texts in UTF-8, their lengths and cuts, the SVG forms
// of text and numbers, and lines of text runs drawn or written at a place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pages {

// A screen text (code page 437 as the program's font shows it) in UTF-8; trailing
// spaces dropped.
std::string TextUtf8(std::string_view text);
// The characters (code points) of a UTF-8 text.
size_t CharCount(std::string_view text);
// The text cut to at most n characters, an ellipsis marking a cut.
std::string Shortened(const std::string& text, size_t n);
// The text with the characters that XML reserves escaped.
std::string XmlText(std::string_view text);
// A number of points as SVG writes it: whole points mostly, else three decimals.
std::string Num(double v);

// How a run of text is set: weight, grey or black.
enum class Weight { Regular, Bold, Light };
struct TextRun {
    std::string text;  // UTF-8
    Weight weight;
    bool grey;
};
// Where a line's x lies: its start, its middle or its end.
enum class Anchor { Start, Middle, End };

// Selects the font of the weight at the size for cairo's text.
void SelectFont(Weight weight, double size);
// A line of text runs at size, its baseline at y, placed at x by the anchor.
void DrawLine(double x, double y, double size, const std::vector<TextRun>& runs, Anchor anchor = Anchor::Start);
// A thin grey rule from (x0, y) to (x1, y).
void DrawRule(double x0, double x1, double y);
// The code of a cell of the shape's box for drawing: its letter or the point of an
// uncovered square, 0 outside the shape.
uint8_t CellCode(int k, int c);

}  // namespace pages
