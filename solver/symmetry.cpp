// The symmetry analysis of the shape on the board and the duplicate filter: the first
// of five symmetries that the shape has supplies a reference pair of squares A and B,
// and of two coverings that are images of each other only the one whose piece in A
// comes no later in table order than its piece in B is listed.
#include "solver/symmetry.h"

#include "model/board.h"
#include "model/pieces.h"
#include "solver/engine.h"
#include "shell/mainscreen.h"

uint8_t SymmetryCount;
uint16_t SymmetryPair[2];
bool IgnoreSymmetric = true;

namespace {

// The symmetry count once a pair is recorded.
constexpr uint8_t PairRecorded = 2;
// A box narrower or lower than this has no symmetry the analysis recognises.
constexpr int MinExtent = 2;

// The board position of cell (r, c) of the box.
int BoxPos(int r, int c) { return (ShapeBox.minRow + r) * BoardCols + ShapeBox.minCol + c; }

// Whether cell (r, c) of the box is a square of the shape.
bool SquareAt(int r, int c) { return IsSquare(Board[BoxPos(r, c)]); }

// True when every cell of the box equals its image under the mapping.
template <typename Map>
bool Holds(int dx, int dy, Map image) {
    for (int r = 0; r <= dy; ++r)
        for (int c = 0; c <= dx; ++c) {
            int ir = 0, ic = 0;
            image(r, c, ir, ic);
            if (SquareAt(r, c) != SquareAt(ir, ic)) return false;
        }
    return true;
}

// Records the pair and the count.
void Record(int a, int b) {
    SymmetryPair[0] = static_cast<uint16_t>(a);
    SymmetryPair[1] = static_cast<uint16_t>(b);
    SymmetryCount = PairRecorded;
}

// The first symmetry of the shape, tested in a fixed order, gives the pair.
void FindPair() {
    const int dx = ShapeBox.dx, dy = ShapeBox.dy;
    if (dx < MinExtent || dy < MinExtent) return;

    if (Holds(dx, dy, [dx](int r, int c, int& ir, int& ic) { ir = r; ic = dx - c; })) {
        int r = 0;
        while (!SquareAt(r, 0)) ++r;
        Record(BoxPos(r, 0), BoxPos(r, 0) + dx);
        return;
    }
    if (Holds(dx, dy, [dy](int r, int c, int& ir, int& ic) { ir = dy - r; ic = c; })) {
        int c = 0;
        while (!SquareAt(0, c)) ++c;
        Record(BoxPos(0, c), BoxPos(0, c) + dy * BoardCols);
        return;
    }
    if (dx == dy && Holds(dx, dy, [](int r, int c, int& ir, int& ic) { ir = c; ic = r; })) {
        int p = dx;
        while (!SquareAt(0, p)) --p;
        Record(BoxPos(0, p), BoxPos(p, 0));
        return;
    }
    if (dx == dy && Holds(dx, dy, [dx](int r, int c, int& ir, int& ic) { ir = dx - c; ic = dx - r; })) {
        int p = 0;
        while (!SquareAt(0, p)) ++p;
        Record(BoxPos(0, p), BoxPos(dx - p, dx));
        return;
    }
    if (Holds(dx, dy, [dx, dy](int r, int c, int& ir, int& ic) { ir = dy - r; ic = dx - c; })) {
        int a = BoxPos(0, 0);
        while (!IsSquare(Board[a])) ++a;
        Record(a, BoxPos(0, 0) + BoxPos(dy, dx) - a);
    }
}

}  // namespace

// Finds the reference pair of the shape now on the board and shows the indicator.
void AnalyseSymmetry() {
    SymmetryCount = 0;
    SymmetryPair[0] = SymmetryPair[1] = 0;
    FindPair();
    ShowSymmetry(IgnoreSymmetric);
}

// Lists the covering on the board unless its piece in A comes later than its piece in B.
bool AcceptSolution() { return AcceptCodes(Board[SymmetryPair[0]], Board[SymmetryPair[1]]); }

// Lists a covering unless its piece in A comes later in table order than its piece in B.
bool AcceptCodes(uint8_t atA, uint8_t atB) {
    if (!IgnoreSymmetric || SymmetryCount == 0) return true;
    return CodesInFilterOrder(atA, atB);
}
