// Helpers of the in-process tests of the board, the pieces and the solver: problem
// records written as hexadecimal, shapes drawn as text, a search run as the Make
// command runs it, and reading back the screen cells.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/params.h"
#include "model/pieces.h"
#include "screen/platform.h"
#include "screen/platform/headless.h"
#include "screen/toolkit.h"
#include "shell/makesearch.h"
#include "solver/store.h"
#include "solver/symmetry.h"
#include "solver/view.h"

namespace fixture {

// The bytes of a hexadecimal text; spaces are skipped.
inline std::vector<uint8_t> HexBytes(const std::string& hex) {
    std::vector<uint8_t> bytes;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    for (size_t i = 0; i + 1 < digits.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

// A record from its first five bytes, its comment (after the length byte 16, padded
// with spaces to 15 characters) and its bitmap bytes, the rest zero.
inline ProblemRecord Record(const std::string& head, const std::string& comment, const std::string& bitmap) {
    ProblemRecord r{};
    const std::vector<uint8_t> h = HexBytes(head), b = HexBytes(bitmap);
    for (size_t i = 0; i < h.size(); ++i) r[i] = h[i];
    r[RecordCommentOffset] = RecordCommentSize;
    for (int i = 0; i < RecordCommentSize - 1; ++i)
        r[static_cast<size_t>(RecordCommentOffset + 1 + i)] =
            i < static_cast<int>(comment.size()) ? static_cast<uint8_t>(comment[static_cast<size_t>(i)]) : ' ';
    for (size_t i = 0; i < b.size(); ++i) r[RecordBitmapOffset + i] = b[i];
    return r;
}

// The telling entries of the example library.
inline ProblemRecord Entry1() { return Record("05 09 10 00 0C", "6x10/1 389", "FC BC 1C BC FC FC FC FC FC FC"); }
inline ProblemRecord Entry87() { return Record("05 07 00 00 0C", "3255 solutions", "F8 7C BC FC FC FC FC FC"); }
inline ProblemRecord Entry90() { return Record("02 0E 02 09 0C", "9 IFN", "E0E0E0E0E0 E0E0E0E0E0 E0E0E0E0E0"); }
inline ProblemRecord Entry102() { return Record("07 04 00 00 01", "Num=1 !", "1F FE 7C 38 10"); }
inline ProblemRecord Entry109() {
    return Record("08 08 00 00 0C", "*F", "3E 00 3E 00 FF 80 E7 80 F3 80 F7 80 FF 80 3E 00 3E 00");
}
inline ProblemRecord Entry122() { return Record("04 07 C4 17 0C", "TRAVEL OF F", "40 E0 C0 E0 F0 F8 F8 18"); }

// Puts the record on the board as the loaders do.
inline void Load(const ProblemRecord& r) {
    WorkingRecord = r;
    RecordToBoard();
}

// Draws a shape from text rows on a cleared board (row 1, column 1 at the top left):
// "." a free square, anything else outside; then normalises.
inline void Shape(const std::vector<std::string>& rows) {
    ClearBoard();
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            if (c == '.') Board[(y + 1) * BoardCols + x + 1] = Free;
        }
    Normalise();
}

// The board position of cell (r, c) of the shape's box.
inline int BoxPos(int r, int c) { return (ShapeBox.minRow + r) * BoardCols + ShapeBox.minCol + c; }

// The result of the last search Solve ran.
inline SearchResult LastResult;

// Runs a search as the Make command does and returns the solution count; prepare,
// when given, runs once the number of pieces is set, just before the search; the
// request adds a count, a check after each covering or a class judge.
inline int Solve(void (*prepare)() = nullptr, const MakeRequest& request = {}) {
    Uncover();
    RecountAllowed();
    int pieces = ShapeBox.squareCount / 5;
    if (pieces > NumLimit) pieces = NumLimit;
    if (pieces > AllowedCount) pieces = AllowedCount;
    if (pieces == 0) return 0;
    TargetCount = static_cast<uint8_t>(pieces);
    PiecesPerSolution = static_cast<uint8_t>(pieces);
    FreeSolutions();
    if (prepare != nullptr) prepare();
    LastResult = CoverSearch(request);
    RestoreFlags();
    Uncover();
    return SolutionCount;
}

// The stored solutions, each as its placement words.
inline std::vector<std::vector<uint16_t>> StoredWords() {
    std::vector<std::vector<uint16_t>> all;
    for (const SolutionNode* n = SolutionList.head; n != nullptr; n = n->next)
        all.emplace_back(n->words, n->words + n->size);
    return all;
}

// The screen cell at 1-based (col, row).
inline const ScreenCell& Cell(int col, int row) { return ScreenMem[(row - 1) * ScreenCols + col - 1]; }

// Screen characters from (col, row) to the right.
inline std::string Text(int col, int row, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(Cell(col + i, row).ch);
    return s;
}

// Every test starts from the state of a fresh start: colours set, palette built,
// pieces allowed, no solutions, the filter on, no key waiting.
class SolverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitVideo();
        const uint8_t colours[6] = {0, 0x1A, 0x20, 0x6E, 0x71, 0x6F};
        for (int i = 1; i <= 5; ++i) AttrTable[i] = colours[i];
        InitPalette();
        ResetPermissions();
        NumLimit = 12;
        IgnoreSymmetric = true;
        FreeSolutions();
        SolutionCount = 0;
        ScrollOffset = 0;
        CurrentSolutionNumber = 0;
        HeadlessSetPollHandler(nullptr);
        HotKeys.reset();
        while (PlatformKeyWaiting()) PlatformReadKey();
        KeyQueue.readPos = KeyQueue.writePos = 0;
    }
    void TearDown() override {
        HeadlessSetPollHandler(nullptr);
        HotKeys.reset();
        HelpHook = nullptr;
        // The whole-program sessions fork this process: leave the next check due.
        NextCheckTime = 0;
        FreeSolutions();
        SolutionCount = 0;
        ResetPermissions();
        NumLimit = 12;
        IgnoreSymmetric = true;
    }
};

}  // namespace fixture
