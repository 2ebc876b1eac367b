// Fuzz target for the problem file readers: every input is read both as a text
// problem file and as a binary problem file. What a reader accepts is then put into
// the working problem as the Load and Bin commands do, written out again, and every
// solution of a binary file is decoded and painted onto the board, so that the
// sanitizers see any access outside the program's structures. The readers report
// malformed input by their result; nothing here may end the process.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "files/bin.h"
#include "files/pdt.h"
#include "model/board.h"
#include "model/pieces.h"
#include "screen/platform/headless.h"
#include "screen/toolkit.h"
#include "shell/palette.h"
#include "solver/paint.h"
#include "solver/store.h"

namespace {

// Any end of the program is a finding: the readers must not end it.
void OnExit(int code, const char* line) {
    std::fprintf(stderr, "the program ended with code %d: %s\n", code, line != nullptr ? line : "");
    std::abort();
}

// Reads the input as a text problem file and, when accepted, loads and saves it.
void FuzzText(const uint8_t* data, size_t size) {
    PdtProblem problem;
    if (ParsePdt(data, size, problem) != PdtResult::Ok) return;
    ClearBoard();
    StorePdtProblem(problem);
    const Bytes again = FormatPdt();
    PdtProblem reread;
    ParsePdt(again.data(), again.size(), reread);
    if (ShapeFitsRecord()) BoardToRecord();
}

// Reads the input as a binary problem file and, when accepted, loads it, paints every
// solution and writes it out again.
void FuzzBinary(const uint8_t* data, size_t size) {
    BinContents contents;
    if (ParseBin(data, size, contents) != BinFault::None) return;
    FreeSolutions();
    ClearBoard();
    StoreBinContents(contents);
    for (const SolutionNode* node = SolutionList.head; node != nullptr; node = node->next) {
        DecodeSolution(node->words, PiecesPerSolution);
        PaintSolution();
        Uncover();
    }
    if (SolutionList.head != nullptr && ShapeFitsRecord()) FormatBin();
    FreeSolutions();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    HeadlessSetExitHandler(OnExit);
    InitVideo();
    InitPalette();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzText(data, size);
    FuzzBinary(data, size);
    return 0;
}
