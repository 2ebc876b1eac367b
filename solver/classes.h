// Classes of coverings under the symmetries of the shape: two coverings are of one
// class when a turn or mirror that maps the shape onto itself maps one onto the
// other, piece for piece. The batch solver counts each class once, at its first
// covering in the literal order among the coverings the search reports.
#pragma once

#include <cstdint>

#include "solver/engine.h"

// Finds the symmetries of the problem's shape (among the eight turns and mirrors of a
// square) and the image of every placement under each, and keeps the problem's pieces
// per covering and duplicate filter, which decide the images the search reports;
// called before a search of the problem. The tables are kept here until the next
// call, so classes are judged for one problem at a time.
void PrepareClasses(const SearchProblem& problem);

// The number of symmetries PrepareClasses found, the identity included (1 to 8).
int ShapeSymmetryCount();

// True when the covering given by its n placement words (as the store keeps them)
// is the first of its class in the literal order among the coverings the search
// reports: no image of it that the search also reports comes before it. The search
// reports an image when the duplicate filter accepts it and, on a partial cover,
// when every square it leaves free comes after its last anchor in scan order.
bool FirstOfClass(const uint16_t* words, int n);
