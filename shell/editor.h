// The shape editor: drawing the shape square by square in the working board area.
#pragma once

// Runs the editor loop until Esc (the caller has freed the solutions and uncovered
// the board, and normalises afterwards).
void RunShapeEditor();
