// The text of the pages: screen texts in UTF-8, their lengths and cuts, XML escapes
// and SVG numbers; lines of runs in a weight and size, drawn with cairo or written as
// SVG text, and the rules under the header.
#include "print/pages_text.h"

#include <algorithm>
#include <cstdio>

#include "model/board.h"
#include "print/driver.h"
#include "print/pages_document.h"
#include "print/pages_drawing.h"
#include "print/pages_style.h"
#include "screen/cp437.h"

namespace pages {

namespace {

// The SVG class of a run: "h" bold, "l" light, "g" grey.
std::string SvgClass(const TextRun& run) {
    std::string c = run.weight == Weight::Bold ? "h" : run.weight == Weight::Light ? "l" : "";
    if (run.grey) c += c.empty() ? "g" : " g";
    return c;
}

}  // namespace

// A screen text (code page 437 as the program's font shows it) in UTF-8; trailing
// spaces dropped.
std::string TextUtf8(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string out;
    for (unsigned char b : text) {
        char buf[4];
        out.append(buf, static_cast<size_t>(EncodeUtf8(ProgramFontToUnicode[b], buf)));
    }
    return out;
}

// The characters (code points) of a UTF-8 text.
size_t CharCount(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The text cut to at most n characters, an ellipsis marking a cut.
std::string Shortened(const std::string& text, size_t n) {
    if (CharCount(text) <= n) return text;
    size_t chars = 0, at = 0;
    while (at < text.size() && chars + 1 < n) {
        ++at;
        while (at < text.size() && (text[at] & 0xC0) == 0x80) ++at;
        ++chars;
    }
    return text.substr(0, at) + "\u2026";
}

// The text with the characters that XML reserves escaped.
std::string XmlText(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// A number of points as SVG writes it: whole points mostly, else three decimals.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

void SelectFont(Weight weight, double size) {
    cairo_select_font_face(Run.cr, weight == Weight::Light ? LightFontFamily : FontFamily, CAIRO_FONT_SLANT_NORMAL,
                           weight == Weight::Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(Run.cr, size);
}

// A line of text runs at size, its baseline at y, placed at x by the anchor.
void DrawLine(double x, double y, double size, const std::vector<TextRun>& runs, Anchor anchor) {
    if (Svg()) {
        std::string out = "<text x=\"" + Num(x) + "\" y=\"" + Num(y) + "\" font-size=\"" + Num(size) + "\"";
        if (anchor != Anchor::Start) out += anchor == Anchor::Middle ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
        out += ">";
        for (const TextRun& run : runs) {
            const std::string c = SvgClass(run);
            out += c.empty() ? "<tspan>" : "<tspan class=\"" + c + "\">";
            out += XmlText(run.text) + "</tspan>";
        }
        OutputBytes(out + "</text>\n");
        return;
    }
    double width = 0;
    if (anchor != Anchor::Start)
        for (const TextRun& run : runs) {
            SelectFont(run.weight, size);
            cairo_text_extents_t e;
            cairo_text_extents(Run.cr, run.text.c_str(), &e);
            width += e.x_advance;
        }
    cairo_move_to(Run.cr, anchor == Anchor::Start ? x : anchor == Anchor::Middle ? x - width / 2 : x - width, y);
    for (const TextRun& run : runs) {
        SelectFont(run.weight, size);
        cairo_set_source_rgb(Run.cr, run.grey ? GreyText : 0, run.grey ? GreyText : 0, run.grey ? GreyText : 0);
        cairo_show_text(Run.cr, run.text.c_str());
    }
}

// A thin grey rule from (x0, y) to (x1, y).
void DrawRule(double x0, double x1, double y) {
    if (Svg()) {
        OutputBytes("<path class=\"r\" d=\"M" + Num(x0) + " " + Num(y) + "H" + Num(x1) + "\"/>\n");
        return;
    }
    cairo_save(Run.cr);
    cairo_set_line_width(Run.cr, RuleWidth);
    cairo_set_line_cap(Run.cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_source_rgb(Run.cr, GreyText, GreyText, GreyText);
    cairo_move_to(Run.cr, x0, y);
    cairo_line_to(Run.cr, x1, y);
    cairo_stroke(Run.cr);
    cairo_restore(Run.cr);
}

// The code of a cell of the shape's box for drawing: its letter or the point of an
// uncovered square, 0 outside the shape.
uint8_t CellCode(int k, int c) {
    const uint8_t code = Board[BoxPosition(k, c)];
    return IsSquare(code) ? code : Outside;
}

}  // namespace pages
