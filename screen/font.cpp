// Loading and selecting the program's font.
#include "screen/font.h"

#include "screen/platform.h"

void LoadCellFont() {
    PlatformLoadFont(CellFont);
    SelectFontBlock(FontBlockProgram);
}

void SelectFontBlock(uint8_t spec) { PlatformSelectFontBlock(spec); }
