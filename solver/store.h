// The store of solutions: placement words, the placement array, the doubly linked
// list of solutions in the order found.
#pragma once

#include <cstdint>
#include <string>

#include "model/board.h"

// Four words per placed piece: piece index, letter, run start, anchor.
constexpr int PlacementWords = 1024;
constexpr int EntryWords = 4;
constexpr int WordPiece = 0, WordLetter = 1, WordRunStart = 2, WordAnchor = 3;
extern uint16_t PlacementArray[PlacementWords];
extern uint16_t StackSize;  // words in use

struct SolutionNode {
    SolutionNode* prev;
    SolutionNode* next;
    uint16_t* words;   // the placement words of one solution
    uint8_t size;      // the number of words allocated
    bool pooled = false;  // node and words live in the store's blocks (StoreSolution)
};

struct SolutionListRecord {
    SolutionNode* head;
    SolutionNode* tail;
    SolutionNode* current;
    uint16_t nodeCount;
};
extern SolutionListRecord SolutionList;

// The number of placement words in every solution of the list.
extern uint8_t PiecesPerSolution;
// The solution counter shown in the count field is the model's (SolutionCount,
// model/board.h).

// The most solutions one list holds: the counter and the file format are 16-bit.
constexpr uint16_t MaxSolutions = 65535;

// anchor + 512 * piece index + 8192 * orientation number of entry k.
uint16_t EncodePlacement(int entry);
// The same word for a piece placed with the orientation run starting at run.
uint16_t PlacementWord(int piece, int run, int anchor);
// Stores entries 0 to n-1 of the placement array as a new solution. The node and its
// words are taken from large blocks that FreeSolutions releases whole: a search
// stores tens of thousands of solutions, and two allocations each cost more than
// encoding them.
void StoreSolution(int n);
// Hangs a new solution of n words behind the tail, taken from the same blocks, and
// returns its words for the caller to fill at once.
uint16_t* NewSolutionWords(int n);
// Appends an array of words (allocated by the caller with new[]) as the new tail.
void AppendSolution(uint16_t* words, uint8_t size);
// Releases every node; the list is empty afterwards.
void FreeSolutions();
// Entries 0 to n-1 of the placement array from a solution's words.
void DecodeSolution(const uint16_t* words, int n);
// The letters of the pieces missing from entries 0 to PiecesPerSolution-1.
std::string MissingPieces();
