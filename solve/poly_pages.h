// The PDF, SVG and PNG pages of the coverings of a .poly problem: the coverings kept
// while the search runs, a colour chosen for each kind of piece, and the pages written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "poly/problem.h"
#include "poly/search.h"
#include "print/kindcolours.h"

// The most coverings kept for the pages, as for the pentomino pages' list.
constexpr uint32_t MaxPageCoverings = 65535;

// The coverings kept: each as its pieces, every piece its kind, its number of squares
// and the squares' places in the board's box (row * cols + col), in one array.
struct PolyCoverings {
    int cols = 0;
    std::vector<uint16_t> data;
    std::vector<size_t> starts;
};

// Keeps one more covering.
void KeepCovering(PolyCoverings& kept, const std::vector<poly::PlacedPiece>& pieces);
uint32_t KeptCount(const PolyCoverings& kept);

// The kinds' colours for the problem, chosen by the sides kinds share in the first
// coverings kept.
std::vector<PieceColour> PolyKindColours(const poly::Problem& problem, const PolyCoverings& kept);

// What the pages' header and page 1 say about the search.
struct PolyPagesText {
    std::string name;    // the problem file's name without its folder and .poly
    std::string comment;  // the file's first line when it is a comment, without its '#'
    std::string counts;  // "9,356 solutions", "3 distinct of 12 (stopped at --limit 3)"
    bool distinct = false;
};

// Writes the pages of the kind (PrintPdf, PrintSvg, PrintPng) into target (as
// PrintPages does); the number of pages, 0 when no covering is kept.
uint32_t WritePolyPages(uint8_t kind, const std::string& target, const poly::Problem& problem,
                        const PolyCoverings& kept, const PolyPagesText& text);
