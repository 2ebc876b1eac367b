// The covering search: its counts, its order, the coverings it reports, and how it
// answers Ctrl-C, Esc and F1.
#include <gtest/gtest.h>

#include <set>

#include "tests/solver_fixture.h"

namespace {

// Each test starts from a fresh start's state.
class SearchTest : public fixture::SolverTest {};

constexpr BiosKey CtrlCKey = {3, 46}, EscKey = {27, 1}, F1Key = {0, 59};

// Queues a key behind the four ticks that make the next progress check due.
void PushKeyAfterTicks(BiosKey key) {
    HeadlessPushTicks(4);
    HeadlessPushKey(key);
}

// The key of a placement word in the search order: piece, then orientation.
int OrderKey(uint16_t word) { return ((word >> 9) & 15) * 8 + (word >> 13); }

// Checks that a stored solution, painted, covers 5 x N squares with N distinct
// allowed pieces, each anchored at the first square left free by those before it.
void ExpectValidCovering(const std::vector<uint16_t>& words) {
    DecodeSolution(words.data(), static_cast<int>(words.size()));
    Uncover();
    std::set<int> pieces;
    for (size_t i = 0; i < words.size(); ++i) {
        const uint16_t* e = PlacementArray + 4 * i;
        EXPECT_TRUE(pieces.insert(e[0]).second) << "piece used twice";
        EXPECT_EQ(ProhibitedLetters.find(static_cast<char>(e[1])), std::string::npos);
        int first = ShapeBox.firstFree;
        while (Board[first] != Free) ++first;
        EXPECT_EQ(e[3], first) << "level " << i;
        int pos = e[3];
        for (int k = 0; k < 5; ++k) {
            ASSERT_EQ(Board[pos], Free) << "level " << i << " cell " << k;
            Board[pos] = static_cast<uint8_t>(e[1]);
            if (k < 4) pos += OrientationTable[static_cast<size_t>(e[2] + k)];
        }
    }
    Uncover();
}

TEST_F(SearchTest, TellingEntriesGiveTheirCountsWithTheFilterOn) {
    const struct {
        ProblemRecord record;
        int count;
    } cases[] = {
        {fixture::Entry1(), 389},   {fixture::Entry87(), 3255}, {fixture::Entry102(), 63},
        {fixture::Entry109(), 168}, {fixture::Entry122(), 5},
    };
    for (const auto& c : cases) {
        fixture::Load(c.record);
        EXPECT_EQ(fixture::Solve(), c.count) << Comment;
        EXPECT_EQ(SolutionList.nodeCount, c.count);
        // A complete search leaves the bare shape and the permissions as they were.
        for (int p = 0; p < BoardCells; ++p) ASSERT_FALSE(IsCovered(Board[p]));
        const unsigned mask = c.record[2] | (c.record[3] << 8);
        for (int i = 0; i < PieceCount; ++i) EXPECT_EQ(PieceTable[i].blocked, (mask >> (12 - i)) & 1) << i;
    }
}

TEST_F(SearchTest, CoveringsComeInSearchOrderAndAreValid) {
    const ProblemRecord records[] = {fixture::Entry87(), fixture::Entry122(), fixture::Entry1()};
    for (const ProblemRecord& r : records) {
        fixture::Load(r);
        fixture::Solve();
        const auto all = fixture::StoredWords();
        ASSERT_FALSE(all.empty());
        std::vector<int> previous;
        for (const auto& words : all) {
            ExpectValidCovering(words);
            std::vector<int> keys;
            for (uint16_t w : words) keys.push_back(OrderKey(w));
            EXPECT_LT(previous, keys) << "out of order";
            previous = keys;
        }
    }
}

TEST_F(SearchTest, OnePieceOnEntry102TriesEveryOrientationOfEveryAllowedPiece) {
    // Allowed pieces, the words expected: each orientation at the first square, 188.
    const struct {
        const char* prohibited;
        std::vector<int> pieces;
    } cases[] = {
        {"", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"PFUYILZWXVN", {9}},
        {"PFUYILZWTVN", {8}},
    };
    for (const auto& c : cases) {
        fixture::Load(fixture::Entry102());
        for (const char* l = c.prohibited; *l != '\0'; ++l) PieceTable[PieceIndexOf(*l)].blocked = 1;
        std::vector<std::vector<uint16_t>> expected;
        for (int piece : c.pieces)
            for (int o = 0; o < PieceOrientationCount[piece]; ++o)
                expected.push_back({static_cast<uint16_t>(188 + 512 * piece + 8192 * o)});
        EXPECT_EQ(fixture::Solve(), static_cast<int>(expected.size()));
        EXPECT_EQ(fixture::StoredWords(), expected) << c.prohibited;
        ResetPermissions();
    }
}

TEST_F(SearchTest, ARowOfTenSquares) {
    // Num limit, coverings: with two pieces only I fits and there is one I; with one
    // piece, I at the left end leaves the five right-hand squares free.
    const struct {
        uint8_t num;
        std::vector<std::vector<uint16_t>> words;
    } cases[] = {{12, {}}, {2, {}}, {1, {{220 + 4 * 512 + 8192}}}};
    for (const auto& c : cases) {
        fixture::Shape({".........."});
        ASSERT_EQ(ShapeBox.firstFree, 220);
        NumLimit = c.num;
        EXPECT_EQ(fixture::Solve(), static_cast<int>(c.words.size()));
        EXPECT_EQ(fixture::StoredWords(), c.words);
    }
}

TEST_F(SearchTest, FewerThanFiveSquaresRunNoSearch) {
    fixture::Shape({"....", "    "});
    SolutionCount = 3;
    TargetCount = 0;
    CoverSearch();
    EXPECT_EQ(SolutionCount, 0);
    EXPECT_EQ(SolutionList.nodeCount, 0);
}

// The poll handler's script: once this many solutions are stored, four ticks pass and
// the key arrives.
uint16_t KeyAfter;
BiosKey KeyToSend;
bool KeySent;
// Queues the key once enough solutions are stored.
void SendKeyAfterSolutions() {
    if (KeySent || SolutionCount < KeyAfter) return;
    KeySent = true;
    PushKeyAfterTicks(KeyToSend);
}

TEST_F(SearchTest, CtrlCStopsAtOnceLeavingThePartialCoveringOnTheBoard) {
    fixture::Load(fixture::Entry1());
    KeyAfter = 10;
    KeyToSend = CtrlCKey;
    KeySent = false;
    HeadlessSetPollHandler(SendKeyAfterSolutions);
    Uncover();
    TargetCount = PiecesPerSolution = 11;
    CoverSearch();
    HeadlessSetPollHandler(nullptr);
    ASSERT_TRUE(KeySent);
    EXPECT_GE(SolutionCount, 10);
    EXPECT_LT(SolutionCount, 389);
    EXPECT_EQ(SolutionList.nodeCount, SolutionCount);
    // The pieces of the search's present level are on the board and still blocked.
    std::set<char> onBoard;
    for (int p = 0; p < BoardCells; ++p)
        if (IsCovered(Board[p])) onBoard.insert(static_cast<char>(Board[p]));
    EXPECT_FALSE(onBoard.empty());
    for (char letter : onBoard) EXPECT_EQ(PieceTable[PieceIndexOf(letter)].blocked, 1) << letter;
    // The solutions kept are the first ones of a full search.
    const auto kept = fixture::StoredWords();
    RestoreFlags();
    fixture::Solve();
    auto all = fixture::StoredWords();
    all.resize(kept.size());
    EXPECT_EQ(kept, all);
}

TEST_F(SearchTest, KeysWaitingAtTheStartAreReadAtTheFirstCheck) {
    // Key, solutions stored. Esc stops right after the next covering; a covering
    // the filter rejects does not count.
    const struct {
        BiosKey key;
        ProblemRecord record;
        int count;
    } cases[] = {
        {CtrlCKey, fixture::Entry1(), 0},
        {EscKey, fixture::Entry1(), 1},
        {EscKey, fixture::Entry87(), 1},
        {{'a', 30}, fixture::Entry122(), 5},
    };
    for (const auto& c : cases) {
        fixture::Load(c.record);
        PushKeyAfterTicks(c.key);
        EXPECT_EQ(fixture::Solve(), c.count) << Comment;
        EXPECT_FALSE(PlatformKeyWaiting());
    }
}

TEST_F(SearchTest, EscStopsAfterTheNextStoredCovering) {
    fixture::Load(fixture::Entry1());
    KeyAfter = 3;
    KeyToSend = EscKey;
    KeySent = false;
    HeadlessSetPollHandler(SendKeyAfterSolutions);
    const uint16_t before = static_cast<uint16_t>(fixture::Solve());
    HeadlessSetPollHandler(nullptr);
    ASSERT_TRUE(KeySent);
    EXPECT_GE(before, 4);
    EXPECT_LT(before, 389);
}

int HelpShown;
// The help hook of the test: counts the help screens asked for.
void CountHelp() { ++HelpShown; }

TEST_F(SearchTest, HelpDuringTheSearchIsServedAndTheSearchGoesOn) {
    HotKeys.set(Key::F1);
    HelpHook = CountHelp;
    HelpShown = 0;
    fixture::Load(fixture::Entry122());
    PushKeyAfterTicks(F1Key);
    EXPECT_EQ(fixture::Solve(), 5);
    EXPECT_EQ(HelpShown, 1);
}

TEST_F(SearchTest, TheStoreStopsTheSearchWhenItIsFull) {
    // A covering on the board: entry 102 with one piece, the first P.
    fixture::Load(fixture::Entry102());
    IgnoreSymmetric = false;
    TargetCount = PiecesPerSolution = 1;
    const uint16_t first[] = {188};
    DecodeSolution(first, 1);
    PaintSolution();
    const struct {
        uint16_t before;
        bool goOn;
    } cases[] = {{0, true}, {MaxSolutions - 2, true}, {MaxSolutions - 1, false}};
    for (const auto& c : cases) {
        SolutionCount = c.before;
        EXPECT_EQ(StoreCovering(first, 1), c.goOn) << c.before;
        EXPECT_EQ(SolutionCount, c.before + 1);
    }
    // Esc pressed before: the next stored covering stops the search.
    FreeSolutions();
    SolutionCount = 0;
    Uncover();
    KeyAfter = 0;
    KeyToSend = EscKey;
    KeySent = false;
    HeadlessSetPollHandler(SendKeyAfterSolutions);
    const SearchResult result = CoverSearch();
    HeadlessSetPollHandler(nullptr);
    EXPECT_EQ(result.stop, SearchStop::AfterNext);
    EXPECT_EQ(SolutionCount, 1);
    EXPECT_EQ(SolutionList.tail->words[0], 188);
}

}  // namespace
