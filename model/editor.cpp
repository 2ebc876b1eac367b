// The shape editor (not yet built).
#include "model/editor.h"

void RunShapeEditor() {}
