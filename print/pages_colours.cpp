// The pages' colours: the pieces' fills, a colour as SVG writes it and as cairo takes
// it, and the letter's colour on a fill.
#include "print/pages_colours.h"

#include <cmath>
#include <cstdio>

#include "print/pages_document.h"
#include "print/pages_drawing.h"
#include "print/pages_style.h"

// Lightness rises along the table in steps of 4 or more; the hues are those that
// tools/palette.py found to keep every two pieces furthest apart for normal vision,
// deuteranopia and protanopia at once.
const PieceColour PieceColours[PieceCount] = {
    {161, 22, 27},    // P  L* 34   red
    {108, 62, 211},   // F  L* 40   violet
    {182, 59, 109},   // U  L* 44   raspberry
    {7, 132, 134},    // Y  L* 50   teal
    {194, 109, 31},   // I  L* 55   orange
    {186, 102, 251},  // L  L* 59   lilac
    {210, 134, 131},  // Z  L* 64   salmon
    {184, 154, 209},  // W  L* 68   lavender
    {246, 161, 9},    // X  L* 73   amber
    {108, 210, 186},  // T  L* 78   mint
    {173, 220, 144},  // V  L* 83   light green
    {217, 216, 248},  // N  L* 87   pale lavender
};

namespace pages {

std::string Hex(const PieceColour& c) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.red, c.green, c.blue);
    return buf;
}

void SetColour(const PieceColour& c) { cairo_set_source_rgb(Run.cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0); }

// The relative luminance of a colour, 0 black to 1 white.
double Luminance(const PieceColour& c) {
    auto lin = [](uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.red) + 0.7152 * lin(c.green) + 0.0722 * lin(c.blue);
}

// The letter's colour on a fill: white on a dark one, black on a light one.
bool WhiteLetter(const PieceColour& fill) { return Luminance(fill) < DarkFill; }

bool SameColour(const PieceColour& a, const PieceColour& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace pages
