// Colours for pieces of any number of kinds on the pages: a fixed table of distinct
// colours, and an assignment of kinds to them that gives kinds touching each other
// colours as far apart as the table allows.
#pragma once

#include <cstdint>
#include <vector>

#include "print/pages.h"

// The table: each colour as far (CIEDE2000) from those before it and from white as the
// sRGB grid allowed when it was chosen, so that any first n of them are well spread;
// all light enough for black outlines and dark enough to stand out from white.
extern const std::vector<PieceColour> KindPalette;

// A colour in CIELAB.
struct LabColour {
    double l, a, b;
};
// An sRGB colour in CIELAB (D65 white).
LabColour ToLab(const PieceColour& c);
// The CIEDE2000 difference of two CIELAB colours.
double LabDifference(const LabColour& p, const LabColour& q);
// The CIEDE2000 colour difference of two sRGB colours.
double ColourDifference(const PieceColour& a, const PieceColour& b);

// How often kinds a and b (a < b) share a side on the boards that the colours are
// chosen by.
struct KindContact {
    int a, b;
    uint64_t sides;
};

// A colour for each of kinds: kinds with the most contacts first, each the colour of
// the table furthest from the colours of the kinds it touches (those already chosen),
// a colour no other kind has while any is left; a kind that touches none takes the
// next colour free. Colours repeat only when there are more kinds than the table holds,
// and then not between kinds that touch, as far as the table allows.
std::vector<PieceColour> KindColours(int kinds, const std::vector<KindContact>& contacts);
