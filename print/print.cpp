// The print command: the print menu, and the driver that paints every stored solution
// onto the board in turn and hands it to the chosen output.
#include "print/print.h"

#include "files/bin.h"
#include "model/params.h"
#include "print/driver.h"
#include "print/pages.h"
#include "print/settings.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "shell/shell.h"
#include "solver/store.h"

uint8_t PrintType = PrintAscii;
const char* const PrintTypeNames[PrintKindCount + 1] = {"",      "ASCII", "BIN  ", "EPSON", "HPLJ2",
                                                        "CONFG", "PDF  ", "SVG  ", "PNG  "};
uint8_t PrintMenuItem = PrintAscii;

namespace {

constexpr int MenuItems = PrintKindCount;
constexpr int MenuItemWidth = 5;
constexpr uint8_t MenuLeft = 27, MenuTop = 3, MenuRows = 4;

// The output kinds 1-4 that draw bands, [0] and BIN unused.
constexpr const BandFormat* BandFormats[5] = {nullptr, &AsciiFormat, nullptr, &EpsonFormat, &LaserFormat};

}  // namespace

// Paints each stored solution onto the board in list order and adds it to the bands.
FileError PrintSolutions(uint8_t kind) {
    PrintJob.solutionNumber = 0;
    if (SolutionList.head == nullptr) return {};
    if (FileName.empty()) FileName = DefaultFileName;
    if (kind == PrintBin) {
        // The BIN file walks the same list; the job counts the solutions it holds.
        return WriteBinFile(PrintJob.solutionNumber);
    }
    if (kind >= PrintPdf) {
        PrintPages(kind, PageFileName(kind, FileName), FileName);
        return {};
    }
    const BandFormat& format = *BandFormats[kind];
    FileError error = BeginBands(format, FileName + "." + format.extension);
    if (Failed(error)) return error;
    BandEverySolution();
    return EndBands();
}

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
