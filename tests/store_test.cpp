// Placement words, decoding, the missing pieces and the solution list.
#include <gtest/gtest.h>

#include "tests/solver_fixture.h"

namespace {

// Each test starts from a fresh start's state.
class StoreTest : public fixture::SolverTest {};


// Puts one entry into the placement array.
void SetEntry(int k, int piece, int orientation, int anchor) {
    // An entry takes four consecutive words: piece index, letter, orientation index and anchor.
    // Entry k therefore starts at word 4 * k.
    uint16_t* e = PlacementArray + 4 * k;
    e[0] = static_cast<uint16_t>(piece);
    e[1] = static_cast<uint16_t>(PieceLetters[piece]);
    // Orientations of a piece lie five elements apart, so orientation 2 starts 10 after the
    // piece's first.
    e[2] = static_cast<uint16_t>(PieceOrientationStart[piece] + 5 * orientation);
    e[3] = static_cast<uint16_t>(anchor);
}

// A word is anchor + 512 * piece + 8192 * orientation, which leaves nine bits for the anchor, four
// for the piece and three for the orientation. The first case gives 150 + 2560 + 16384 = 19094.
TEST_F(StoreTest, PlacementWordsEncodeAndDecode) {
    // Piece, orientation, anchor, word.
    const struct {
        int piece, orientation, anchor;
        uint16_t word;
    } cases[] = {
        {5, 2, 150, 19094},   // L in orientation 2 at 150: 0x4A96
        {11, 7, 449, 63425},  // the largest word
        {0, 0, 0, 0},
        {8, 0, 225, 225 + 8 * 512},
        {4, 1, 220, 220 + 4 * 512 + 8192},
    };
    for (const auto& c : cases) {
        SetEntry(0, c.piece, c.orientation, c.anchor);
        EXPECT_EQ(EncodePlacement(0), c.word);
        // Overwriting the array and setting StackSize to 12 make sure that the values checked
        // below come from DecodeSolution and are not left over from SetEntry.
        for (uint16_t& w : PlacementArray) w = 0xFFFF;
        StackSize = 12;
        DecodeSolution(&c.word, 1);
        EXPECT_EQ(StackSize, 0);
        EXPECT_EQ(PlacementArray[0], c.piece);
        EXPECT_EQ(PlacementArray[1], static_cast<uint16_t>(PieceLetters[c.piece]));
        EXPECT_EQ(PlacementArray[2], PieceOrientationStart[c.piece] + 5 * c.orientation);
        EXPECT_EQ(PlacementArray[3], c.anchor);
    }
}

TEST_F(StoreTest, MissingPiecesListsTheAbsentLettersInTableOrder) {
    const struct {
        std::string used;
        const char* missing;
    } cases[] = {
        {"PFUYILZ", "WXTVN"},
        {"NVTXWZLIYUFP", ""},
        {"X", "PFUYILZWTVN"},
        {"ZNP", "FUYILWXTV"},
    };
    for (const auto& c : cases) {
        for (size_t k = 0; k < c.used.size(); ++k) SetEntry(static_cast<int>(k), PieceIndexOf(c.used[k]), 0, 100);
        // This count limits how many entries are in use. The case with all twelve letters leaves
        // its entries behind, so the following "X" case passes only if entries 1 to 11 are
        // ignored.
        PiecesPerSolution = static_cast<uint8_t>(c.used.size());
        EXPECT_EQ(MissingPieces(), c.missing) << c.used;
    }
}

TEST_F(StoreTest, TheListKeepsTheOrderFoundAndStartsAfreshAfterFreeing) {
    // The second round repeats the same checks on a list that has been filled and freed once.
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 3; ++i) {
            // Using i in both piece and anchor makes each solution distinct, so the walk below can
            // detect a wrong order. For i = 1 the words are 613 and 14025.
            SetEntry(0, i, 0, 100 + i);
            SetEntry(1, 11, 1, 200 + i);
            StoreSolution(2);
            EXPECT_EQ(SolutionList.current, SolutionList.tail);
        }
        // This must stop the test on failure, because the next lines dereference head and tail.
        ASSERT_EQ(SolutionList.nodeCount, 3);
        EXPECT_EQ(SolutionList.head->prev, nullptr);
        EXPECT_EQ(SolutionList.tail->next, nullptr);
        int i = 0;
        for (const SolutionNode* n = SolutionList.head; n != nullptr; n = n->next, ++i) {
            ASSERT_EQ(n->size, 2);
            EXPECT_EQ(n->words[0], 100 + i + 512 * i);
            EXPECT_EQ(n->words[1], 200 + i + 512 * 11 + 8192);
            if (n->next != nullptr) {
                EXPECT_EQ(n->next->prev, n);
            }
        }
        EXPECT_EQ(i, 3);
        FreeSolutions();
        EXPECT_EQ(SolutionList.head, nullptr);
        EXPECT_EQ(SolutionList.tail, nullptr);
        EXPECT_EQ(SolutionList.current, nullptr);
        EXPECT_EQ(SolutionList.nodeCount, 0);
    }
    // A fresh list: its first node is head, tail and current.
    uint16_t* words = new uint16_t[1]{7};
    // The array is handed to the list and not deleted here; the fixture's TearDown calls
    // FreeSolutions afterwards.
    AppendSolution(words, 1);
    EXPECT_EQ(SolutionList.head, SolutionList.tail);
    EXPECT_EQ(SolutionList.current, SolutionList.head);
}

}  // namespace
