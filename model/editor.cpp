// The shape editor: the user draws the shape square by square in the working board
// area, copies rows down, clears, mirrors and turns it, with the hardware cursor on
// the cell being edited.
#include "model/editor.h"

#include <cstring>

#include "model/board.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "solver/view.h"

namespace {

// The edit area: columns 1-16 and rows 1-23 of the board, drawn 16 cells wide.
constexpr uint8_t EditCols = 16;
constexpr uint8_t EditRows = 23;
constexpr uint8_t EditRowBytes = 4 * EditCols;
// The widest shape a text file can hold: one column more than the edit area.
constexpr uint8_t WidestCol = 17;
// A shape this many rows tall or taller does not turn: it would be wider than the area.
constexpr int TallestTurnable = 16;

constexpr uint16_t EditorCursor = 0x020E;

// Board cell (x, y) is drawn from screen column 2x + 46 of row y + 1.
constexpr int ScreenColBase = 46;

inline uint8_t& At(int x, int y) { return Board[x + BoardCols * y]; }

enum class Transform { MirrorRows, MirrorColumns, Turn };

// The shape drawing follows the whole edit area while the editor runs; the shape's
// extents (dx, dy) stay those of the last normalisation.
void UseEditArea() {
    ShapeBox.minCol = 1;
    ShapeBox.maxCol = EditCols;
    ShapeBox.minRow = 1;
    ShapeBox.maxRow = EditRows;
    ShapeBox.rowBytes = EditRowBytes;
}

// Counts the board cells holding a square.
uint16_t CountSquares() {
    uint16_t n = 0;
    for (int i = 0; i < BoardCells; ++i)
        if (IsSquare(Board[i])) ++n;
    return n;
}

// The bounding box of the squares on the board (columns 1-17, rows 1-23); false when
// there is none.
struct Bounds {
    int x0, x1, y0, y1;
};
bool ShapeBounds(Bounds& b) {
    b = {WidestCol + 1, 0, EditRows + 1, 0};
    for (int y = 1; y <= EditRows; ++y)
        for (int x = 1; x <= WidestCol; ++x)
            if (IsSquare(At(x, y))) {
                b.x0 = x < b.x0 ? x : b.x0;
                b.x1 = x > b.x1 ? x : b.x1;
                b.y0 = y < b.y0 ? y : b.y0;
                b.y1 = y > b.y1 ? y : b.y1;
            }
    return b.x1 > 0;
}

// Redraws the edit area and the squares field.
void Redraw() {
    DrawPlainBoard();
    ShowSquares();
}

// Mirrors or turns the shape within its normalised box and centres it again.
void TransformShape(Transform t) {
    Normalise();
    Bounds box{};
    const bool any = ShapeBounds(box);
    uint8_t old[BoardCells];
    std::memcpy(old, Board, sizeof old);
    std::memset(Board, 0, BoardCells);
    auto was = [&](int x, int y) { return old[x + BoardCols * y]; };
    switch (t) {
        case Transform::MirrorRows:
            // Column 17 goes along, so that a shape from a text file keeps it.
            for (int x = 1; x <= WidestCol; ++x)
                for (int y = 1; y <= EditRows; ++y) At(x, y) = was(x, EditRows + 1 - y);
            break;
        case Transform::MirrorColumns: {
            // A shape reaching column 17 is mirrored over all 17 columns, whole.
            const int last = any && box.x1 >= WidestCol ? WidestCol : EditCols;
            for (int y = 1; y <= EditRows; ++y)
                for (int x = 1; x <= last; ++x) At(x, y) = was(last + 1 - x, y);
            break;
        }
        case Transform::Turn: {
            const int x0 = box.x0, x1 = box.x1;
            const int y0 = box.y0, y1 = box.y1;
            if (!any || y1 - y0 >= TallestTurnable) {
                std::memcpy(Board, old, sizeof old);
                break;
            }
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) At(y - y0 + 1, x - x0 + 1) = was(x, y);
            break;
        }
    }
    Normalise();
    UseEditArea();
    DrawPlainBoard();
}

}  // namespace

// Runs the editor's key loop until Esc; the board keeps what was drawn.
void RunShapeEditor() {
    UseEditArea();
    int x = 1;
    int y = 1;
    SetWindow(1, 1, ScreenCols, ScreenRows);
    SetCursorShape(EditorCursor);
    ShowSquares();
    for (;;) {
        GotoXY(2 * x + ScreenColBase, y + 1);
        const uint8_t k = GetKey();
        if (!SpecialKey) {
            if (k == Key::Space) {
                if (At(x, y) == Outside) {
                    At(x, y) = Free;
                    ++ShapeBox.squareCount;
                } else {
                    At(x, y) = Outside;
                    --ShapeBox.squareCount;
                }
            }
            Redraw();
            continue;
        }
        switch (k) {
            case Key::Left: x = x == 1 ? EditCols : x - 1; break;
            case Key::Right: x = x == EditCols ? 1 : x + 1; break;
            case Key::Up: y = y == 1 ? EditRows : y - 1; break;
            case Key::Down: y = y == EditRows ? 1 : y + 1; break;
            case Key::Enter:
                if (y < EditRows) {
                    std::memcpy(&At(1, y + 1), &At(1, y), EditCols);
                    ++y;
                    ShapeBox.squareCount = CountSquares();
                    Redraw();
                }
                break;
            case Key::F10:
                std::memset(Board, 0, sizeof Board);
                ShapeBox.squareCount = 0;
                Redraw();
                break;
            case Key::F5: TransformShape(Transform::MirrorRows); break;
            case Key::F6: TransformShape(Transform::MirrorColumns); break;
            case Key::F7: TransformShape(Transform::Turn); break;
            case Key::Esc: SetCursorShape(CursorHidden); return;
            default: break;
        }
    }
}
