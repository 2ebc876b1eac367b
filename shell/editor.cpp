// The shape editor: the user draws the shape square by square in the working board
// area, copies rows down, clears, mirrors and turns it, with the hardware cursor on
// the cell being edited. The mouse draws too: a click toggles a square, a drag sets
// or clears every square it passes.
#include "shell/editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "model/board.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "shell/view.h"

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
constexpr int ScreenRowBase = 1;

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

// Puts a square into the cell or takes it out, keeping the square count; true when
// the cell changed.
bool PutSquare(int x, int y, bool square) {
    if ((At(x, y) != Outside) == square) return false;
    At(x, y) = square ? Free : Outside;
    if (square) ++ShapeBox.squareCount;
    else --ShapeBox.squareCount;
    return true;
}

// What a drag with the button held does to the squares it passes: sets them when
// the click that began it made a square, clears them when it took one away.
struct Drag {
    bool active;  // a click in the edit area began it
    bool square;
    int x, y;     // the cell it reached last
};

// The edit-area cell under the mouse; false when the mouse is outside the area.
bool PointedCell(int& x, int& y) {
    if (LastMouse.col <= ScreenColBase + 1 || LastMouse.col > ScreenColBase + 2 * EditCols + 1) return false;
    if (LastMouse.row <= ScreenRowBase || LastMouse.row > ScreenRowBase + EditRows) return false;
    x = (LastMouse.col - ScreenColBase) / 2;
    y = LastMouse.row - ScreenRowBase;
    return true;
}

// Carries the drag on to cell (x, y), setting or clearing every cell on the straight
// line from the cell it reached last (the mouse may skip cells when moved fast).
void DragTo(Drag& drag, int x, int y) {
    const int steps = std::max(std::abs(x - drag.x), std::abs(y - drag.y));
    bool changed = false;
    for (int i = 1; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const int cx = drag.x + static_cast<int>(std::lround((x - drag.x) * t));
        const int cy = drag.y + static_cast<int>(std::lround((y - drag.y) * t));
        changed = PutSquare(cx, cy, drag.square) || changed;
    }
    drag.x = x;
    drag.y = y;
    if (changed) Redraw();
}

// Space: a square where there was none, none where there was one.
void ToggleSquare(int x, int y) { PutSquare(x, y, At(x, y) == Outside); }

// Acts on a mouse event with the cursor at (x, y): the cursor follows the mouse, a
// click toggles the cell as Space does and begins a drag, a drag goes on. Returns
// Esc for a click outside the edit area, else 0.
uint8_t MouseKey(int& x, int& y, Drag& drag) {
    int px = 0, py = 0;
    const bool inArea = PointedCell(px, py);
    if (LastMouse.action == MouseAction::Click) {
        if (!inArea) return Key::Esc;
        x = px;
        y = py;
        drag = {true, At(x, y) == Outside, x, y};
        ToggleSquare(x, y);
        Redraw();
    } else if (LastMouse.action == MouseAction::Drag && inArea && drag.active) {
        x = px;
        y = py;
        DragTo(drag, x, y);
    }
    return 0;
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
    Drag drag{};
    for (;;) {
        GotoXY(2 * x + ScreenColBase, y + ScreenRowBase);
        uint8_t k = GetKey();
        if (SpecialKey && k == Key::Mouse) k = MouseKey(x, y, drag);
        if (!SpecialKey) {
            if (k == Key::Space) ToggleSquare(x, y);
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
