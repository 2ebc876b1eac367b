// Classes of coverings under the symmetries of the shape: two coverings are of one
// class when a turn or mirror that maps the shape onto itself maps one onto the
// other, piece for piece. The batch solver counts each class once, at its first
// covering in the literal order among the coverings the search reports.
#pragma once

#include <cstdint>

// Finds the symmetries of the bare shape now on the board (among the eight turns and
// mirrors of a square) and the image of every placement under each; called before a
// search, with TargetCount set as the search will use it.
void PrepareClasses();

// The number of symmetries PrepareClasses found, the identity included (1 to 8).
int ShapeSymmetryCount();

// True when the covering given by its n placement words (as the store keeps them)
// is the first of its class in the literal order among the coverings the search
// reports: no image of it that the search also reports comes before it. The search
// reports an image when the duplicate filter accepts it and, on a partial cover,
// when every square it leaves free comes after its last anchor in scan order.
bool FirstOfClass(const uint16_t* words, int n);
