// The duplicate filter: of two coverings that are images of each other under the
// symmetry the analysis found (model/symmetry.cpp), only the one whose piece in A
// comes no later in table order than its piece in B is listed.
#include "solver/symmetry.h"

bool IgnoreSymmetric = true;

// Lists the covering on the board unless its piece in A comes later than its piece in B.
bool AcceptCovering(const SearchProblem& problem, const uint8_t* board) {
    return FilterAcceptsCodes(problem, board[problem.symmetryPair[0]], board[problem.symmetryPair[1]]);
}
