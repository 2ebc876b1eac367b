// The print command's driver: it paints every stored solution onto the board in turn
// and hands it to the chosen output (the print menu is in shell/printmenu.cpp).
#include "print/print.h"

#include "files/bin.h"
#include "model/params.h"
#include "print/driver.h"
#include "print/pages.h"
#include "print/settings.h"
#include "solver/store.h"

uint8_t PrintType = PrintAscii;
const char* const PrintTypeNames[PrintKindCount + 1] = {"",      "ASCII", "BIN  ", "EPSON", "HPLJ2",
                                                        "CONFG", "PDF  ", "SVG  ", "PNG  "};

namespace {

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
