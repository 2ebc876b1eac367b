// The pages' colours beyond the pieces' fills (print/pages.h): a colour as SVG writes
// it and as cairo takes it, its lightness, and the letter's colour on a fill.
#pragma once

#include <string>

#include "print/pages.h"

namespace pages {

// The colour as SVG writes it: #rrggbb.
std::string Hex(const PieceColour& c);
// The colour as the source of what the run draws next.
void SetColour(const PieceColour& c);
// The relative luminance of a colour, 0 black to 1 white.
double Luminance(const PieceColour& c);
// True when a letter on the fill is white (a dark fill), false when black.
bool WhiteLetter(const PieceColour& fill);
bool SameColour(const PieceColour& a, const PieceColour& b);

}  // namespace pages
