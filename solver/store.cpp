// The solution store: the placement array (the search stack and the decoded form of
// one solution), the 16-bit placement words, and the doubly linked list that holds
// every stored solution in the order found.
#include "solver/store.h"

#include <cstddef>
#include <memory>
#include <new>
#include <vector>

#include "model/pieces.h"

uint16_t PlacementArray[PlacementWords];
uint16_t StackSize;
SolutionListRecord SolutionList;
uint8_t PiecesPerSolution;

namespace {

// The fields of one placement word: anchor in bits 0-8, piece in 9-12, orientation
// in 13-15.
constexpr int PieceShift = 9;
constexpr int OrientationShift = 13;
constexpr uint16_t AnchorBits = 511;
constexpr uint16_t PieceBits = 15;

// The blocks that hold the nodes and words of stored solutions, and the bytes used
// of the last one.
constexpr size_t BlockBytes = size_t{1} << 16;
std::vector<std::unique_ptr<std::byte[]>> Blocks;
size_t BlockUsed;

// Hangs a node behind the tail as the new tail and current node.
void Link(SolutionNode* node) {
    if (SolutionList.head == nullptr) SolutionList.head = node;
    else SolutionList.tail->next = node;
    SolutionList.tail = node;
    SolutionList.current = node;
    ++SolutionList.nodeCount;
}

}  // namespace

// The placement word of one entry of the placement array.
uint16_t EncodePlacement(int entry) {
    const uint16_t* e = PlacementArray + EntryWords * entry;
    return PlacementWord(e[WordPiece], e[WordRunStart], e[WordAnchor]);
}

uint16_t PlacementWord(int piece, int run, int anchor) {
    const int orientation = (run - PieceTable[piece].orientationStart) / RunLength;
    return static_cast<uint16_t>(anchor + (piece << PieceShift) + (orientation << OrientationShift));
}

// Encodes the first n entries of the placement array into a new tail node.
void StoreSolution(int n) {
    uint16_t* words = NewSolutionWords(n);
    for (int i = 0; i < n; ++i) words[i] = EncodePlacement(i);
}

// A new tail node with room for n words, both in the current block.
uint16_t* NewSolutionWords(int n) {
    const size_t wordBytes = sizeof(uint16_t) * static_cast<size_t>(n);
    constexpr size_t Align = alignof(SolutionNode);
    const size_t bytes = sizeof(SolutionNode) + (wordBytes + Align - 1) / Align * Align;
    if (Blocks.empty() || BlockUsed + bytes > BlockBytes) {
        Blocks.emplace_back(new std::byte[BlockBytes]);
        BlockUsed = 0;
    }
    std::byte* at = Blocks.back().get() + BlockUsed;
    BlockUsed += bytes;
    uint16_t* words = reinterpret_cast<uint16_t*>(at + sizeof(SolutionNode));
    Link(new (at) SolutionNode{SolutionList.tail, nullptr, words, static_cast<uint8_t>(n), true});
    return words;
}

// Hangs an array of words behind the tail as the new tail and current node.
void AppendSolution(uint16_t* words, uint8_t size) { Link(new SolutionNode{SolutionList.tail, nullptr, words, size}); }

// Releases every node with its array.
void FreeSolutions() {
    SolutionNode* node = SolutionList.head;
    while (node != nullptr) {
        SolutionNode* next = node->next;
        if (!node->pooled) {
            delete[] node->words;
            delete node;
        }
        node = next;
    }
    Blocks.clear();
    BlockUsed = 0;
    SolutionList = {nullptr, nullptr, nullptr, 0};
}

// Writes the entries of one solution into the placement array.
void DecodeSolution(const uint16_t* words, int n) {
    StackSize = 0;
    for (int i = 0; i < n; ++i) {
        const uint16_t w = words[i];
        uint16_t* e = PlacementArray + EntryWords * i;
        const int piece = (w >> PieceShift) & PieceBits;
        e[WordPiece] = static_cast<uint16_t>(piece);
        // A word from a damaged file may name no piece; it decodes to an entry
        // without a letter, which painting skips.
        if (piece >= PieceCount) {
            e[WordLetter] = 0;
            e[WordRunStart] = 0;
        } else {
            e[WordLetter] = static_cast<uint8_t>(PieceTable[piece].letter);
            e[WordRunStart] =
                static_cast<uint16_t>(PieceTable[piece].orientationStart + RunLength * (w >> OrientationShift));
        }
        e[WordAnchor] = w & AnchorBits;
    }
}

// The letters, in table order, of the pieces absent from the decoded solution.
std::string MissingPieces() {
    bool used[PieceCount] = {};
    for (int i = 0; i < PiecesPerSolution; ++i) {
        const int piece = PlacementArray[EntryWords * i + WordPiece];
        if (piece < PieceCount) used[piece] = true;
    }
    std::string text;
    for (int i = 0; i < PieceCount; ++i)
        if (!used[i]) text += PieceTable[i].letter;
    return text;
}
