// The table of named polyominoes: one picture of each, rows joined by '/'.
#include "poly/names.h"

#include <cctype>

namespace poly {

namespace {

// Answers two questions from one table of pictures: which pieces have a given number of squares,
// and which piece carries a given name. Both functions walk the table from the top and rebuild the
// shape of each entry they reach from its picture, so an entry's order is not stored but counted.
// Mirror images have no entries either; they are derived when a one-sided set asks for them, and
// take the lower-case name.
struct NameEntry {
    const char* name;
    const char* picture;
};

// clang-format off
constexpr NameEntry NameTable[] = {
    {"O1", "#"},
    {"I2", "##"},
    {"I3", "###"}, {"L3", "##/#."},
    {"I4", "####"}, {"L4", "###/#.."}, {"O4", "##/##"}, {"S4", ".##/##."}, {"T4", "###/.#."},
    {"F", ".##/##./.#."}, {"I", "#####"}, {"L", "####/#..."}, {"N", "##../.###"},
    {"P", "##/##/#."}, {"T", "###/.#./.#."}, {"U", "#.#/###"}, {"V", "#../#../###"},
    {"W", "#../##./.##"}, {"X", ".#./###/.#."}, {"Y", "####/.#.."}, {"Z", "##./.#./.##"},
    {"A06", "###/##./#.."},      {"C06", "##/#./#./##"},      {"D06", "#./##/##/#."},
    {"E06", ".##/##./.##"},      {"F06", ".##/##./.#./.#."},  {"F16", ".##/.#./##./.#."},
    {"F26", "..##/###./..#."},   {"F36", ".###/##../.#.."},   {"G06", "##/#./##/.#"},
    {"H06", "#../###/#.#"},      {"I06", "######"},           {"J06", "..#/#.#/###"},
    {"K06", ".#./###/##."},      {"L06", "#./#./#./#./##"},   {"M06", "..##/###./#..."},
    {"N06", ".#/##/##/#."},      {"N16", ".#/##/#./#./#."},   {"O06", "##/##/##"},
    {"P06", "##/##/#./#."},      {"Q06", "##./##./.##"},      {"R06", "##./###/#.."},
    {"S06", "#./#./##/.#/.#"},   {"T06", "###/.#./.#./.#."},  {"T16", "####/.#../.#.."},
    {"U06", "#.#./####"},        {"V06", "..#/..#/..#/###"},  {"W06", "..#/..#/.##/##."},
    {"W16", "..##/.##./##.."},   {"W26", "..#./.###/##.."},   {"X06", ".#./.#./###/.#."},
    {"X16", ".#./.##/##./.#."},  {"Y06", ".#/##/.#/.#/.#"},   {"Y16", ".#/.#/##/.#/.#"},
    {"Z06", "##./.#./.#./.##"},  {"Z16", "##../.#../.###"},
};
// clang-format on

constexpr int PentominoOrder = 5;

// The cast to unsigned char is needed because tolower is undefined for negative values other than
// EOF. Digits pass through unchanged, so "L4" becomes "l4".
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Compares the canonical form of the shape with that of its mirror image. If they are equal, the
// mirror would only be the same piece again.
bool Chiral(const Shape& shape) { return Canonical(shape, true) != Canonical(Transformed(shape, 0, true), true); }

}  // namespace

std::vector<NamedPiece> PiecesOfOrder(int order, bool oneSided) {
    std::vector<NamedPiece> out;
    for (const NameEntry& e : NameTable) {
        const Shape shape = FromPicture(e.picture);
        if (static_cast<int>(shape.size()) != order) continue;
        out.push_back({e.name, shape});
        if (oneSided && Chiral(shape)) out.push_back({Lower(e.name), Transformed(shape, 0, true)});
    }
    return out;
}

bool FindPiece(const std::string& name, bool oneSided, NamedPiece* piece) {
    for (const NameEntry& e : NameTable) {
        const Shape shape = FromPicture(e.picture);
        std::string alias = e.name;
        // Only pentominoes get an alias, since their table names carry no order: "F" also answers
        // to "F5", while "L4" stays as it is.
        if (static_cast<int>(shape.size()) == PentominoOrder) alias += std::to_string(PentominoOrder);
        if (name == e.name || name == alias) {
            *piece = {e.name, shape};
            return true;
        }
        // In a free set a lower-case name matches nothing. In a one-sided set "f" and "f5" both
        // give the piece under the name "f".
        if (oneSided && Chiral(shape) && (name == Lower(e.name) || name == Lower(alias))) {
            *piece = {Lower(e.name), Transformed(shape, 0, true)};
            return true;
        }
    }
    return false;
}

}  // namespace poly
