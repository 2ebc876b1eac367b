// The built-in example library: stepping forward and back through its entries.
#include "model/examples.h"

#include <algorithm>

#include "model/board.h"

uint16_t CurrentExample;
uint16_t ExampleCount;

namespace {

constexpr size_t CountBytes = 2;

}  // namespace

// Takes the entry count from the library block; no entry has been shown yet.
void InitExamples() {
    ExampleCount = static_cast<uint16_t>(ExampleLibraryData[0] | (ExampleLibraryData[1] << 8));
    CurrentExample = 0;
}

// Copies the 67 bytes of entry n, found by its position alone, into the working record.
void CopyExample(int n) {
    const uint8_t* entry = ExampleLibraryData + CountBytes + static_cast<size_t>(n - 1) * ProblemRecordSize;
    std::copy(entry, entry + ProblemRecordSize, WorkingRecord.begin());
}

// Moves the example number one entry on or back, wrapping at both ends, and unpacks
// that entry onto the board.
void StepExample(bool next) {
    const uint16_t m = CurrentExample;
    if (next) CurrentExample = m < ExampleCount ? static_cast<uint16_t>(m + 1) : 1;
    else CurrentExample = m > 1 ? static_cast<uint16_t>(m - 1) : ExampleCount;
    CopyExample(CurrentExample);
    RecordToBoard();
}
