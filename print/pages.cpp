// The pages of the stored solutions, laid out as a puzzle book's: the layout of the
// problem's boards, and the run that draws every stored solution onto them. The
// pages' parts are the files pages_*.cpp beside this one.
#include "print/pages.h"

#include <algorithm>
#include <functional>

#include "model/params.h"
#include "print/driver.h"
#include "print/pages_content.h"
#include "print/pages_document.h"
#include "print/pages_layout.h"
#include "print/pages_style.h"
#include "print/pages_text.h"
#include "print/print.h"
#include "screen/cp437.h"
#include "screen/platform.h"
#include "solver/paint.h"
#include "solver/store.h"

int PngPixelsPerPoint = 2;
void (*PageRunFailed)(const FileError& error) = nullptr;
bool PageLetters = false;

using namespace pages;

PageLayoutRecord PageLayout(const PrintSettingsRecord& settings, uint32_t solutions) {
    // The note is as wide as the widest allowed names that it can list.
    const int leftOut = LeftOutCount();
    std::vector<double> names;
    for (const PagePiece& p : AllowedPieces()) names.push_back(NameEm(p.name));
    std::sort(names.begin(), names.end(), std::greater<>());
    double note = leftOut > 0 ? WithoutEm : 0;
    for (int i = 0; i < leftOut && i < static_cast<int>(names.size()); ++i) note += names[i] + SpaceEm;
    return SlotLayout(settings, solutions, BoxCols() * PointsPerCell, BoxRows() * PointsPerCell, NoteSize * note,
                      leftOut > 0, ProblemHeight(AllowedPieces()));
}

uint32_t PrintPages(uint8_t kind, const std::string& target, const std::string& problemName,
                    const std::string& counts) {
    PrintJob.solutionNumber = 0;
    uint32_t solutions = 0;
    for (const SolutionNode* node = SolutionList.head; node != nullptr; node = node->next) ++solutions;
    if (solutions == 0) return 0;
    const bool streamed = kind == PrintSvg && (target == PagesToStandardOutput || IsStreamName(target));
    Run = PageRunRecord{kind, target, streamed, PageLayout(PrintSettings, solutions), nullptr, nullptr, 0, {}, {}, {},
                        DrawProblem};
    // A problem without a file name of its own goes by its comment alone. The name is
    // the file's (UTF-8, as the file system has it), the comment screen text.
    Run.name = problemName == DefaultFileName ? "" : PrintableUtf8(problemName);
    Run.comment = TextUtf8(Comment);
    if (Run.name.empty() && Run.comment.empty()) Run.name = "Untitled problem";
    Run.counts = counts.empty() ? SolutionsText(solutions) : counts;
    BeginDocument();
    const SolutionNode* node = SolutionList.head;
    for (uint32_t page = 0; page < Run.layout.pages; ++page) {
        BeginPage();
        for (; node != nullptr; node = node->next) {
            const BoardPlaceRecord place = BoardPlace(Run.layout, PrintJob.solutionNumber);
            if (place.page != page) break;
            // Reading the tick keeps the clocks running and lets a break end the program
            // at once (the unfinished file is dropped), however long the print.
            PlatformTickCount();
            ++PrintJob.solutionNumber;
            DecodeSolution(node->words, PiecesPerSolution);
            PaintSolution();
            DrawSolution(place);
        }
        EndPage();
    }
    EndDocument();
    return Run.page;
}
