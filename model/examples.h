// The built-in example library: a 16-bit count followed by that many problem records.
#pragma once

#include <cstddef>
#include <cstdint>

extern const uint8_t ExampleLibraryData[];
extern const size_t ExampleLibrarySize;

// The current example number (0 before the first step) and the number of entries.
extern uint16_t CurrentExample;
extern uint16_t ExampleCount;

// Reads the entry count and sets the current example to 0.
void InitExamples();
// Steps to the next (or previous) entry, with wrap-around, and loads it with
// RecordToBoard.
void StepExample(bool next);
// Copies entry n (1-based) into the working record.
void CopyExample(int n);
