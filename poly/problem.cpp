// Making the kinds of a problem.
#include "poly/problem.h"

namespace poly {

PieceKind MakeKind(const std::string& name, const Shape& shape, bool oneSided, int minCopies, int maxCopies) {
    PieceKind kind;
    kind.name = name;
    kind.shape = Normalised(shape);
    kind.orientations = Orientations(kind.shape, oneSided);
    kind.minCopies = minCopies;
    kind.maxCopies = maxCopies;
    return kind;
}

}  // namespace poly
