// The print menu of Alt-P: the output kinds in a pick list below "Print", the chosen
// one written at once, CONFG opening the settings dialog.
#include "shell/printmenu.h"

#include "print/print.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "shell/settings.h"
#include "shell/shell.h"

uint8_t PrintMenuItem = PrintAscii;

namespace {

constexpr int MenuItems = PrintKindCount;
constexpr int MenuItemWidth = 5;
constexpr uint8_t MenuLeft = 27, MenuTop = 3, MenuRows = 4;

}  // namespace

// The pick list of the output kinds below "Print", four rows high; Esc leaves the kind
// as it was.
void PrintCommand() {
    const uint8_t before = PrintMenuItem;
    uint8_t items[MenuItems * MenuItemWidth];
    for (int i = 0; i < MenuItems; ++i)
        for (int c = 0; c < MenuItemWidth; ++c)
            items[i * MenuItemWidth + c] = static_cast<uint8_t>(PrintTypeNames[i + 1][c]);
    const PickListSpec spec = {PickSaveScreen,
                               before,
                               MenuItems,
                               FrameSpec{1, MenuLeft, MenuTop, MenuItemWidth, MenuRows, AttrBox, ""},
                               AttrEdit,
                               AttrEdit,
                               items};
    const int picked = PickList(spec);
    if (picked >= 1 && picked <= MenuItems) {
        PrintMenuItem = static_cast<uint8_t>(picked);
        if (LastKey != Key::Esc) {
            PrintType = PrintMenuItem;
            if (PrintType == PrintConfig) {
                PrintType = before;
                PrintMenuItem = before;
                RunSettingsDialog();
            } else {
                EndIfFailed(PrintSolutions(PrintType));
            }
        }
    }
    ShowPrintType();
}
