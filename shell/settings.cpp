// The settings dialog of the print menu's CONFG entry: the page sizes and the two
// densities of the printer settings record (print/settings.h).
#include "shell/settings.h"

#include <bitset>
#include <string>
#include <string_view>

#include "print/settings.h"
#include "screen/toolkit.h"
#include "shell/shell.h"

namespace {

constexpr uint16_t HelpSettings = 11;

// The dialog's window: frame corner, interior size, the item rows and columns.
constexpr uint8_t DialogLeft = 28, DialogTop = 5, DialogWidth = 10, DialogHeight = 14;
constexpr int ItemCount = 10;
constexpr int ValueCol = 4, ValueWidth = 4;
constexpr int CheckCol = 2;
constexpr int EpsonCheckBase = 5;   // the check mark of choice m stands on row 5 + m
constexpr int LaserCheckBase = 10;  // and of choice r on row 10 + r
constexpr uint8_t CheckMark = 0xFB;
constexpr int FirstEpsonItem = 3, FirstLaserItem = 7;

// The interior row of each item, [0] unused.
constexpr int ItemRows[ItemCount + 1] = {0, 2, 4, 6, 7, 8, 9, 11, 12, 13, 14};

// The labels of the 14 interior rows.
constexpr const char* DialogLabels[DialogHeight] = {
    "PAGELENGTH", "        \" ", "PAGE WIDTH", "        \" ", "---EPSON--", EpsonChoices[1].label,
    EpsonChoices[2].label, EpsonChoices[3].label, EpsonChoices[4].label, "-LASERJET-",
    LaserChoices[1].label, LaserChoices[2].label, LaserChoices[3].label, LaserChoices[4].label,
};

// A value in tenths of an inch as the dialog shows it: one decimal in 4 characters.
std::string TenthsText(uint8_t tenths) {
    const std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
    return std::string(static_cast<size_t>(ValueWidth) - text.size(), ' ') + text;
}

// Puts the dialog's interior row text (characters only) at interior column col.
void PutInterior(int col, int row, std::string_view text) {
    WriteAt(DialogLeft + col, DialogTop + row, text);
}

// The two check marks, or spaces in their place.
void PutCheckMarks(uint8_t c) {
    WriteAt(DialogLeft + CheckCol, DialogTop + EpsonCheckBase + PrintSettings.epsonMode, 1, &c);
    WriteAt(DialogLeft + CheckCol, DialogTop + LaserCheckBase + PrintSettings.laserResolution, 1, &c);
}

// Runs the line editor over item 1's or item 2's value field and stores an accepted value.
void EditValue(uint8_t& field, int row) {
    std::bitset<256> enterOnly;
    enterOnly.set(Key::Enter);
    EditLine(ValueCol, row, ValueWidth, enterOnly, false, AttrBright);
    if (LastKey == Key::Esc) return;
    const int tenths = ParseTenths(EditResult);
    if (tenths >= 0) field = static_cast<uint8_t>(tenths);
}

// The key a mouse event stands for in the dialog: the wheel is Up or Down, a click
// outside the window Esc, a second click on the highlighted item Enter; any other
// click on an item highlights it.
uint8_t DialogMouseKey(int& item, int& clicked) {
    const int right = DialogLeft + DialogWidth + 1;
    const uint8_t k = MouseBoxKey(DialogLeft, DialogTop, right, DialogTop + DialogHeight + 1);
    if (k != 0 || LastMouse.action != MouseAction::Click) return k;
    if (LastMouse.col == DialogLeft || LastMouse.col == right) return 0;
    for (int i = 1; i <= ItemCount; ++i) {
        if (LastMouse.row != DialogTop + ItemRows[i]) continue;
        const uint8_t enter = MouseItemKey(i, item, clicked);
        item = i;
        return enter;
    }
    return 0;
}

}  // namespace

// The window of page sizes and densities: Up and Down move, Enter changes, Esc
// leaves and writes the record back.
void RunSettingsDialog() {
    if (!PushWindow()) return;
    HelpContext = HelpSettings;
    DrawFrame(FrameSpec{1, DialogLeft, DialogTop, DialogWidth, DialogHeight, AttrBox, " Setting "});
    for (int row = 1; row <= DialogHeight; ++row) PutInterior(1, row, DialogLabels[row - 1]);
    int item = 1;
    int clicked = 0;  // the item the last click fell on
    uint8_t key = 0;
    do {
        PutInterior(ValueCol, ItemRows[1], TenthsText(PrintSettings.pageLength));
        PutInterior(ValueCol, ItemRows[2], TenthsText(PrintSettings.pageWidth));
        PutCheckMarks(CheckMark);
        XorAttrAt(DialogLeft + 1, DialogTop + ItemRows[item], DialogWidth, AttrBright);
        key = GetKey();
        if (item >= FirstEpsonItem) PutCheckMarks(' ');
        XorAttrAt(DialogLeft + 1, DialogTop + ItemRows[item], DialogWidth, AttrBright);
        if (SpecialKey && key == Key::Mouse) key = DialogMouseKey(item, clicked);
        if (!SpecialKey) continue;
        switch (key) {
            case Key::Up: item = item == 1 ? ItemCount : item - 1; break;
            case Key::Down: item = item == ItemCount ? 1 : item + 1; break;
            case Key::Enter:
                if (item == 1) EditValue(PrintSettings.pageLength, ItemRows[1]);
                else if (item == 2) EditValue(PrintSettings.pageWidth, ItemRows[2]);
                else if (item < FirstLaserItem)
                    PrintSettings.epsonMode = static_cast<uint8_t>(item - FirstEpsonItem + 1);
                else PrintSettings.laserResolution = static_cast<uint8_t>(item - FirstLaserItem + 1);
                break;
            default: break;
        }
    } while (!(SpecialKey && key == Key::Esc));
    EndIfFailed(WriteSettings());
    PopWindow();
}
