// The search problem of the working state, as the Make command and quadr-solve search it.
#include "solver/working.h"

#include <cstring>

#include "model/board.h"
#include "model/pieces.h"
#include "model/symmetry.h"
#include "solver/symmetry.h"

SearchProblem WorkingSearchProblem(int pieces) {
    SearchProblem problem;
    std::memcpy(problem.board, Board, sizeof problem.board);
    for (int p = 0; p < PieceCount; ++p)
        if (PieceTable[p].blocked != 0) problem.blocked = static_cast<uint16_t>(problem.blocked | (1u << p));
    problem.pieces = pieces;
    problem.filter = IgnoreSymmetric;
    problem.symmetryCount = SymmetryCount;
    problem.symmetryPair[0] = SymmetryPair[0];
    problem.symmetryPair[1] = SymmetryPair[1];
    return problem;
}
