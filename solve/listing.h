// How quadr-solve lists the covering now on the board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The rows of the covering on the board within the shape's box: piece letters, '.'
// for free squares, blanks outside, trailing blanks dropped.
std::vector<std::string> PictureRows();

// The covering now on the board, whose placement words are given, as one JSON object
// on one line: its number, its class's number when withClass, the words, the pieces,
// the cells of each placement and the picture.
std::string JsonCovering(const uint16_t* words, int n, uint64_t number, bool withClass, uint64_t classNumber);
