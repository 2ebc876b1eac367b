// The named polyominoes of orders 1 to 6 and the sets a problem asks for by order.
//
// Names: O1 (monomino), I2 (domino), I3 L3 (trominoes), I4 L4 O4 S4 T4 (tetrominoes),
// the pentomino letters F I L N P T U V W X Y Z (also written F5 ... Z5), and for the
// 35 hexominoes the names Polyform Puzzler gives them: a letter for the shape it
// recalls, a digit that tells shapes of one letter apart, and 6 (A06, C06, ... Z16).
// In a one-sided set the mirror image of a piece that differs from its mirror is a
// piece of its own, named in lower case (f, l4, n16), as Polyform Puzzler names them;
// the upper-case name is the shape as pictured in the table.
#pragma once

#include <string>
#include <vector>

#include "poly/shape.h"

namespace poly {

struct NamedPiece {
    std::string name;
    Shape shape;
};

// The largest order whose pieces have names.
constexpr int MaxNamedOrder = 6;

// Every named piece of the order (1 to 6), in the table's order; in a one-sided set
// each piece that differs from its mirror image is followed by its mirror image.
std::vector<NamedPiece> PiecesOfOrder(int order, bool oneSided);

// The piece of that name (an alias such as F5 gives the piece under its name F);
// lower-case mirror names only in a one-sided set. False when there is none.
bool FindPiece(const std::string& name, bool oneSided, NamedPiece* piece);

}  // namespace poly
