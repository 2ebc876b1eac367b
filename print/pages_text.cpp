// The text of the pages: lines of runs in a weight and size, drawn with cairo or
// written as SVG text, and the rules under the header.
#include "print/pages_internal.h"

namespace pages {

// ---- Text ---------------------------------------------------------------------------------


void SelectFont(Weight weight, double size) {
    cairo_select_font_face(Run.cr, weight == Weight::Light ? LightFontFamily : FontFamily, CAIRO_FONT_SLANT_NORMAL,
                           weight == Weight::Bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(Run.cr, size);
}

// The SVG class of a run: "h" bold, "l" light, "g" grey.
std::string SvgClass(const TextRun& run) {
    std::string c = run.weight == Weight::Bold ? "h" : run.weight == Weight::Light ? "l" : "";
    if (run.grey) c += c.empty() ? "g" : " g";
    return c;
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
