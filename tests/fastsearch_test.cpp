// The fast search against the literal one: the same placement words in the same
// order on many generated problems, and the same prefixes when Ctrl-C or Esc stop it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "model/board.h"
#include "model/pieces.h"
#include "screen/platform/headless.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "solver/classes.h"
#include "shell/makesearch.h"
#include "solver/engine.h"
#include "solver/store.h"
#include "solver/symmetry.h"
#include "solver/working.h"

namespace {

using Words = std::vector<std::vector<uint16_t>>;

// How the last fast search went.
FastSearchStats LastFastSearch;

// Runs the Make command's search with the given engine, threads and hand-over, and
// keeps its statistics when it is the fast one.
SearchResult MakeSearchWith(bool literal, int threads, std::chrono::microseconds alone, const MakeRequest& request = {}) {
    const MakeSearchSettings settings = MakeSearch;
    MakeSearch.literal = literal;
    MakeSearch.threads = threads;
    MakeSearch.handOver = alone;
    const SearchResult result = CoverSearch(request);
    MakeSearch = settings;
    if (!literal) LastFastSearch = result.fast;
    return result;
}

// One generated problem: the bare board, the prohibited pieces, the target count and
// the filter.
struct Problem {
    uint8_t board[BoardCells + 2];
    uint16_t prohibited;  // bit i: piece i
    int n;
    bool filter;
    bool ownPair;  // the pair below instead of the one the symmetry analysis finds
    uint16_t pairA, pairB;
};

// Puts a problem on the board, normalised, and into the search's settings.
void Load(const Problem& p) {
    std::memcpy(Board, p.board, sizeof Board);
    int first = 0;
    while (first < BoardCells && Board[first] != Free) ++first;
    Normalise();
    const int shift = ShapeBox.firstFree - first;
    for (int i = 0; i < PieceCount; ++i) PieceTable[i].blocked = (p.prohibited >> i) & 1;
    TargetCount = static_cast<uint8_t>(p.n);
    PiecesPerSolution = static_cast<uint8_t>(p.n);
    IgnoreSymmetric = p.filter;
    if (p.ownPair) {
        SymmetryCount = 2;
        SymmetryPair[0] = static_cast<uint16_t>(p.pairA + shift);
        SymmetryPair[1] = static_cast<uint16_t>(p.pairB + shift);
    }
}

// The stored solutions' words, in list order.
Words Stored() {
    Words out;
    for (SolutionNode* node = SolutionList.head; node != nullptr; node = node->next)
        out.emplace_back(node->words, node->words + PiecesPerSolution);
    return out;
}

// Runs one search on the problem and returns what it stored. On several threads the
// workers take over at once unless told otherwise: the problems here are too small
// to outlast the time the search runs alone.
Words RunSearch(const Problem& p, bool literal, int threads, std::chrono::microseconds alone = {}) {
    Load(p);
    FreeSolutions();
    MakeSearchWith(literal, threads, alone);
    Words out = Stored();
    FreeSolutions();
    return out;
}

// A problem whose shape is the given picture ('#' a square), placed at row 1,
// column 1.
Problem FromPicture(const std::vector<std::string>& rows, int n, uint16_t prohibited, bool filter) {
    Problem p{};
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == '#') p.board[(r + 1) * BoardCols + c + 1] = Free;
    p.n = n;
    p.prohibited = prohibited;
    p.filter = filter;
    return p;
}

// A rectangle of the given width and height.
std::vector<std::string> Rectangle(int width, int height) {
    return std::vector<std::string>(height, std::string(width, '#'));
}

// A random shape grown from random pieces laid next to one another, so that it has
// at least one covering, with a few squares added or cut out for partial problems.
Problem Grown(std::mt19937& rng, int width, int height, int pieces, int extra, int holes) {
    Problem p{};
    const int top = 1 + static_cast<int>(rng() % 3), left = 1 + static_cast<int>(rng() % 3);
    auto inside = [&](int pos) {
        const int r = pos / BoardCols, c = pos % BoardCols;
        return r >= top && r < top + height && c >= left && c < left + width;
    };
    std::vector<int> order(PieceCount);
    for (int i = 0; i < PieceCount; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    int placed = 0;
    for (int attempt = 0; attempt < 4000 && placed < pieces; ++attempt) {
        const int piece = order[placed];
        const int count = PieceOrientationCount[piece];
        const int run = PieceOrientationStart[piece] + 5 * static_cast<int>(rng() % count);
        int pos = (top + static_cast<int>(rng() % height)) * BoardCols + left + static_cast<int>(rng() % width);
        int cells[5] = {pos};
        bool ok = inside(pos) && p.board[pos] == 0;
        for (int k = 1; k < 5 && ok; ++k) {
            pos += OrientationTable[run + k - 1];
            cells[k] = pos;
            ok = inside(pos) && p.board[pos] == 0;
        }
        if (!ok) continue;
        bool touches = placed == 0;
        for (int k = 0; k < 5 && !touches; ++k)
            for (int step : {1, -1, BoardCols, -BoardCols})
                if (p.board[cells[k] + step] == Free) touches = true;
        if (!touches) continue;
        for (int cell : cells) p.board[cell] = Free;
        ++placed;
    }
    for (int i = 0; i < extra; ++i) {
        const int pos = (top + static_cast<int>(rng() % height)) * BoardCols + left + static_cast<int>(rng() % width);
        p.board[pos] = Free;
    }
    for (int i = 0; i < holes; ++i) {
        const int pos = (top + static_cast<int>(rng() % height)) * BoardCols + left + static_cast<int>(rng() % width);
        p.board[pos] = 0;
    }
    int squares = 0;
    std::vector<int> all;
    for (int pos = 0; pos < BoardCells; ++pos)
        if (p.board[pos] == Free) {
            ++squares;
            all.push_back(pos);
        }
    p.n = std::min(squares / 5, placed);
    p.filter = rng() % 2 == 0;
    p.ownPair = true;
    p.pairA = static_cast<uint16_t>(all.empty() ? 0 : all[rng() % all.size()]);
    p.pairB = static_cast<uint16_t>(all.empty() ? 0 : all[rng() % all.size()]);
    return p;
}

// Lowers the target count to the number of allowed pieces.
void LimitToAllowed(Problem& p) {
    int allowed = 0;
    for (int k = 0; k < PieceCount; ++k) allowed += ((p.prohibited >> k) & 1) == 0;
    p.n = std::min(p.n, allowed);
}

// Compares the fast search on one, two and many threads with the literal one, and on
// four threads taking over from the main thread after a while.
void ExpectSameAsLiteral(const Problem& p, const std::string& what) {
    const Words literal = RunSearch(p, true, 1);
    for (int threads : {1, 2, 8}) EXPECT_EQ(RunSearch(p, false, threads), literal) << what << ", threads: " << threads;
    EXPECT_EQ(RunSearch(p, false, 4, std::chrono::microseconds(300)), literal) << what << ", handed over";
}

TEST(FastSearch, RectanglesTallAndWideMatchTheLiteralOrder) {
    struct Case {
        int width, height, n;
        uint16_t prohibited;
    };
    // Small rectangles that a subset of the pieces covers; the wide ones are searched
    // column by column and sorted back.
    const Case cases[] = {
        {5, 3, 3, 0}, {3, 5, 3, 0}, {5, 4, 4, 0},      {4, 5, 4, 0},       {5, 5, 5, 0},
        {6, 5, 6, 0}, {5, 6, 6, 0}, {8, 3, 5, 0x0100}, {5, 8, 8, 0x0811},
    };
    for (const Case& c : cases)
        for (bool filter : {false, true}) {
            const Problem p = FromPicture(Rectangle(c.width, c.height), c.n, c.prohibited, filter);
            ExpectSameAsLiteral(p, std::to_string(c.width) + "x" + std::to_string(c.height) +
                                       (filter ? " filter on" : " filter off"));
        }
}

// The pieces of a stored solution as a prohibition mask of all the others.
uint16_t OthersProhibited(const std::vector<uint16_t>& words) {
    uint16_t used = 0;
    for (uint16_t w : words) used = static_cast<uint16_t>(used | (1u << ((w >> 9) & 15)));
    return static_cast<uint16_t>(~used & 0x0fff);
}

TEST(FastSearch, SymmetricShapesThatUseEveryAllowedPieceMatch) {
    // Only one of each set of images is searched when every allowed piece is in every
    // covering; the piece sets are taken from coverings that the literal search finds
    // with all pieces allowed, and used on the shape and on its transpose.
    struct Case {
        std::vector<std::string> shape, transposed;
    };
    const Case cases[] = {
        {Rectangle(3, 5), Rectangle(5, 3)},
        {Rectangle(4, 5), Rectangle(5, 4)},
        {Rectangle(5, 5), Rectangle(5, 5)},
        {Rectangle(3, 10), Rectangle(10, 3)},
        {Rectangle(5, 6), Rectangle(6, 5)},
        // X with I below it, and X with V in the corner of its square: each has a
        // covering that is its own mirror image (left to right, over the diagonal).
        {{".#.", "###", ".#.", ".#.", ".#.", ".#.", ".#.", ".#."}, {".#......", "########", ".#......"}},
        {{"###.", "#.#.", "####", "..#."}, {"###.", "#.#.", "####", "..#."}},
    };
    int searchedImages = 0;
    for (const Case& c : cases) {
        int squares = 0;
        for (const std::string& row : c.shape) squares += static_cast<int>(std::count(row.begin(), row.end(), '#'));
        const Words all = RunSearch(FromPicture(c.shape, squares / 5, 0, false), true, 1);
        ASSERT_FALSE(all.empty()) << c.shape.size() << " rows, " << c.shape[0];
        for (size_t pick : {size_t{0}, all.size() / 2, all.size() - 1}) {
            const uint16_t prohibited = OthersProhibited(all[pick]);
            const int n = static_cast<int>(all[pick].size());
            for (bool filter : {false, true})
                for (const auto* shape : {&c.shape, &c.transposed}) {
                    const Problem p = FromPicture(*shape, n, prohibited, filter);
                    ExpectSameAsLiteral(p, "symmetric shape, piece set " + std::to_string(pick));
                    searchedImages += LastFastSearch.images ? 1 : 0;
                }
        }
    }
    EXPECT_GT(searchedImages, 0);
    // A symmetric shape that its one allowed piece (I) does not fit: no placement at all.
    ExpectSameAsLiteral(FromPicture({".#.", "###", ".#."}, 1, static_cast<uint16_t>(0x0fff & ~(1u << PieceIndexOf('I'))), false),
                        "no placement fits");
}

TEST(FastSearch, PartialCoversAndNumLimitsMatch) {
    // A row of 10: with two pieces nothing (one I only), with one the I at the left end.
    const Problem row2 = FromPicture({"##########"}, 2, 0, false);
    EXPECT_TRUE(RunSearch(row2, false, 1).empty());
    const Problem row1 = FromPicture({"##########"}, 1, 0, false);
    const Words one = RunSearch(row1, false, 1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], RunSearch(row1, true, 1)[0]);
    // Wide and tall rectangles with fewer pieces than they hold, and a square count
    // that is not a multiple of 5.
    const Problem cases[] = {
        FromPicture(Rectangle(8, 4), 3, 0, false),     FromPicture(Rectangle(8, 4), 3, 0, true),
        FromPicture(Rectangle(4, 8), 4, 0x0021, true), FromPicture(Rectangle(16, 6), 2, 0, false),
        FromPicture(Rectangle(16, 6), 3, 0x0f0f, true), FromPicture(Rectangle(7, 3), 4, 0, false),
        FromPicture(Rectangle(17, 9), 2, 0x0fff & ~0x0110, false), FromPicture(Rectangle(16, 23), 1, 0, false),
        FromPicture(Rectangle(16, 23), 2, 0, true),    FromPicture(Rectangle(13, 13), 3, 0x0555, false),
        FromPicture({"###########", "#.#########", "###.####.##", "######", "#########"}, 3, 0, false),
    };
    for (size_t i = 0; i < std::size(cases); ++i) ExpectSameAsLiteral(cases[i], "partial case " + std::to_string(i));

    // Wide shapes with a few squares left over are searched column by column too.
    const Problem fewLeft[] = {
        FromPicture({"##########", "##########", "##########", ".........#"}, 6, 0, true),
        FromPicture(Rectangle(11, 3), 6, 0x0108, false),
        FromPicture({"########", "###.####", "########", "########"}, 6, 0x0011, true),
        FromPicture({"########", "########", "########", "....##.."}, 6, 0, false),
    };
    int columnByColumn = 0;
    for (size_t i = 0; i < std::size(fewLeft); ++i) {
        ExpectSameAsLiteral(fewLeft[i], "few left case " + std::to_string(i));
        columnByColumn += LastFastSearch.sorted ? 1 : 0;
    }
    EXPECT_EQ(columnByColumn, static_cast<int>(std::size(fewLeft)));
}

// The counts of a count-only search of the problem: its coverings and, with classes,
// those FirstOfClass takes as the first of their class.
struct Counts {
    uint64_t coverings, classes;
    bool operator==(const Counts&) const = default;
};
Counts CountSearch(const Problem& p, bool literal, int threads, bool classes) {
    Load(p);
    FreeSolutions();
    if (classes) PrepareClasses(WorkingSearchProblem(TargetCount));
    MakeRequest request;
    request.countOnly = true;
    request.classJudge = classes ? FirstOfClass : nullptr;
    const SearchResult result = MakeSearchWith(literal, threads, {}, request);
    return {result.count, result.classes};
}

TEST(FastSearch, ACountIsCountedByTheWorkersAndMatchesTheLiteralCount) {
    // Streamed in scan order (a partial cover), sorted back (wide, few left), over
    // images, and a complete cover without symmetries; the filter on and off.
    const Problem cases[] = {
        FromPicture(Rectangle(8, 5), 5, 0, false),
        FromPicture(Rectangle(8, 5), 5, 0, true),
        FromPicture({"##########", "##########", "##########", ".........#"}, 6, 0, true),
        FromPicture(Rectangle(5, 6), 6, 0, false),
        FromPicture(Rectangle(6, 5), 6, 0, true),
        FromPicture({"######", "######", "######", "#####.", "######.", "####"}, 6, 0, false),
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        for (bool classes : {false, true}) {
            const std::string what = "case " + std::to_string(i) + (classes ? ", classes" : "");
            const Counts literal = CountSearch(cases[i], true, 1, classes);
            ASSERT_GT(literal.coverings, 0u) << what;
            EXPECT_EQ(literal.classes > 0, classes) << what;
            for (int threads : {1, 2, 8}) {
                EXPECT_EQ(CountSearch(cases[i], false, threads, classes), literal) << what << ", threads: " << threads;
                // No covering goes to the main thread: only the subtrees' numbers.
                EXPECT_EQ(LastFastSearch.handed, 0u) << what << ", threads: " << threads;
            }
        }
    // The same problem listed on the threads hands its coverings over (unless the main
    // thread took every subtree before a worker woke: a few tries).
    uint64_t handed = 0;
    for (int round = 0; round < 50 && handed == 0; ++round) {
        RunSearch(cases[0], false, 8);
        handed = LastFastSearch.handed;
    }
    EXPECT_GT(handed, 0u);
}

TEST(FastSearch, SearchesBackToBackOnFewerThreadsMatch) {
    // The threads are kept between searches, and one that a search woke may still be
    // asleep when it ends; a search on fewer threads right after counts only on the
    // threads it woke itself (one that joined uninvited once made a subtree look
    // abandoned while it was being filled). A search of eight pieces or more wakes the
    // kept threads ahead of its hand-over and they wait for it awake, on into the next
    // search, which may want fewer. Short searches, on many threads and two.
    const Problem cases[] = {
        FromPicture(Rectangle(4, 3), 2, 0, false),   // streamed in scan order
        FromPicture(Rectangle(6, 3), 2, 0, true),    // wide: sorted back
        FromPicture(Rectangle(5, 4), 4, 0, false),   // complete: over images
        FromPicture(Rectangle(10, 4), 8, 0, false),  // eight pieces: threads woken ahead
        FromPicture(Rectangle(5, 8), 8, 0, false),
    };
    for (const Problem& p : cases) {
        const Words once = RunSearch(p, false, 1);
        for (int round = 0; round < 50; ++round)
            for (int threads : {15, 2}) ASSERT_EQ(RunSearch(p, false, threads), once) << "round " << round << ", threads " << threads;
    }
}

TEST(FastSearch, HandOversInsideASubtreeAndInANewProcessMatch) {
    // Over images the main thread stops its walk of an X placement at the hand-over and
    // keeps the parts it walked to the end; with no threads kept (a new process) a search
    // is cut into few subtrees at first and the rest finer at the hand-over, which may
    // come inside a subtree. Tall and wide over images, the holed square; streamed,
    // sorted back and a complete cover without symmetries in a new process.
    const struct {
        Problem p;
        bool cold;  // the threads are ended before each search
    } cases[] = {
        {FromPicture(Rectangle(5, 12), 12, 0, false), false},
        {FromPicture(Rectangle(12, 5), 12, 0, true), false},
        {FromPicture({"########", "########", "########", "###..###", "###..###", "########", "########", "########"}, 12, 0, false), false},
        {FromPicture(Rectangle(8, 5), 5, 0, false), true},
        {FromPicture(Rectangle(5, 8), 6, 0, true), true},
        {FromPicture(Rectangle(10, 4), 6, 0, false), true},
        {FromPicture({"######", "######", "######", "#####.", "######.", "####"}, 6, 0, false), true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Words once = RunSearch(cases[i].p, false, 1);
        ASSERT_FALSE(once.empty()) << "case " << i;
        for (int alone : {0, 20, 100, 400, 1000, 2500}) {
            if (cases[i].cold) StopSearchWorkers();
            EXPECT_EQ(RunSearch(cases[i].p, false, 4, std::chrono::microseconds(alone)), once)
                << "case " << i << ", handed over after " << alone << " us";
        }
    }
}

TEST(FastSearch, GeneratedShapesWithHolesProhibitionsAndLimitsMatch) {
    std::mt19937 rng(20261223);
    for (int i = 0; i < 180; ++i) {
        const int width = 3 + static_cast<int>(rng() % 10), height = 3 + static_cast<int>(rng() % 8);
        const int pieces = 2 + static_cast<int>(rng() % 7);
        const bool partial = rng() % 3 == 0;
        Problem p = Grown(rng, width, height, pieces, partial ? static_cast<int>(rng() % 6) : 0,
                          partial ? static_cast<int>(rng() % 3) : 0);
        // Some pieces prohibited, some Num limits below what the shape holds.
        if (rng() % 3 == 0) p.prohibited = static_cast<uint16_t>(1u << (rng() % PieceCount));
        if (partial && p.n > 1 && rng() % 2 == 0) p.n = 1 + static_cast<int>(rng() % p.n);
        LimitToAllowed(p);
        if (p.n == 0) continue;
        ExpectSameAsLiteral(p, "generated shape " + std::to_string(i));
    }
}

TEST(FastSearch, LargerGeneratedShapesWithTheFilterOnMatch) {
    // Five to eight pieces with the filter on and its squares anywhere: deep enough for
    // the same pieces to cover the same squares in different arrangements, with
    // different pieces on the filter's squares.
    std::mt19937 rng(7);
    for (int i = 0; i < 910; ++i) {
        const int width = 4 + static_cast<int>(rng() % 6), height = 4 + static_cast<int>(rng() % 5);
        const int pieces = 5 + static_cast<int>(rng() % 4);
        Problem p = Grown(rng, width, height, pieces, static_cast<int>(rng() % 3), 0);
        p.filter = true;
        if (rng() % 2 == 0) p.prohibited = static_cast<uint16_t>(1u << (rng() % PieceCount));
        LimitToAllowed(p);
        if (p.n < 5) continue;
        EXPECT_EQ(RunSearch(p, false, 1), RunSearch(p, true, 1)) << "generated shape " << i;
    }
}

// What the poll handler does: after a number of stored solutions it queues ticks and
// a key, and remembers the solution count at that moment.
struct StopScript {
    uint16_t after;
    BiosKey key;
    bool sent;
    int countWhenSent;
};
StopScript Script;

// Queues the stop key once enough solutions are stored.
void PushStopKey() {
    if (Script.sent || SolutionCount < Script.after) return;
    Script.sent = true;
    Script.countWhenSent = SolutionCount;
    HeadlessPushTicks(10);
    HeadlessPushKey(Script.key);
}

// Runs a search with a key that arrives after the given number of solutions.
Words RunWithKey(const Problem& p, bool literal, int threads, uint16_t after, BiosKey key) {
    Script = {after, key, false, 0};
    HeadlessSetPollHandler(PushStopKey);
    Words out = RunSearch(p, literal, threads);
    HeadlessSetPollHandler(nullptr);
    RestoreFlags();
    PlatformKeyWaiting();
    while (!HeadlessQueueEmpty()) {
        PlatformReadKey();
        PlatformKeyWaiting();
    }
    return out;
}

TEST(FastSearch, CtrlCKeepsAPrefixAndEscStopsAfterTheNextCovering) {
    constexpr BiosKey CtrlC = {3, 46};
    constexpr BiosKey Esc = {27, 1};
    const Problem tall = FromPicture(Rectangle(5, 6), 6, 0, false);
    const Problem wide = FromPicture(Rectangle(6, 5), 6, 0, true);
    // Every allowed piece in every covering: only images are searched, all coverings
    // are sorted before the first is reported.
    const Words pieceSets = RunSearch(FromPicture(Rectangle(5, 6), 6, 0, false), true, 1);
    const Problem images = FromPicture(Rectangle(6, 5), 6, OthersProhibited(pieceSets[pieceSets.size() / 2]), false);
    // A wide partial cover with one square left over, searched column by column.
    const Problem fewLeft = FromPicture({"##########", "##########", "##########", ".........#"}, 6, 0, false);
    for (const Problem* p : {&tall, &wide, &images, &fewLeft}) {
        const Words literal = RunSearch(*p, true, 1);
        ASSERT_GT(literal.size(), 3u);
        for (int threads : {1, 4})
            for (uint16_t after : {0, 1, 2, 19}) {
                if (after >= literal.size()) continue;
                const Words stopped = RunWithKey(*p, false, threads, after, CtrlC);
                ASSERT_LE(stopped.size(), literal.size());
                EXPECT_GE(stopped.size(), after);
                EXPECT_TRUE(std::equal(stopped.begin(), stopped.end(), literal.begin()))
                    << "Ctrl-C after " << after << " on " << threads << " threads";

                const Words escaped = RunWithKey(*p, false, threads, after, Esc);
                ASSERT_TRUE(Script.sent);
                ASSERT_EQ(escaped.size(), static_cast<size_t>(Script.countWhenSent) + 1)
                    << "Esc after " << after << " on " << threads << " threads";
                EXPECT_TRUE(std::equal(escaped.begin(), escaped.end(), literal.begin()));
            }
    }
}

// What the help hook saw: the count field, the solution line and the solution view
// (the working view shows wherever each engine's walk is), the count, and the workers'
// placements at two moments while the page was open.
struct HelpSeen {
    bool shown;
    std::string screen;
    int count, countLater;
    uint64_t nodes, nodesLater;
};
HelpSeen Seen;

// The characters and attributes of a run of screen cells.
std::string Cells(int col, int row, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) {
        const ScreenCell& c = ScreenMem[(row - 1) * ScreenCols + col - 1 + i];
        out += static_cast<char>(c.ch);
        out += static_cast<char>(c.attr);
    }
    return out;
}

// The screen above the status line (where loading a problem draws its symmetry
// from what the one before left), characters and attributes.
std::string WholeScreen() {
    std::string out;
    for (int row = 1; row < SymmetryRow; ++row) out += Cells(1, row, ScreenCols);
    return out;
}

// The help hook: notes what the screen shows, then holds the page open a while; with
// afterHelp, the key that follows the page.
BiosKey AfterHelp;
void NoteHelp() {
    Seen.shown = true;
    Seen.screen = Cells(CountCol, CountRow, CountWidth) + Cells(SolutionLineCol, SolutionLineRow, SolutionLineWidth);
    for (int row = 6; row <= 22; ++row) Seen.screen += Cells(1, row, 34);
    Seen.count = SolutionCount;
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Seen.nodes = SearchWorkerNodes();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Seen.nodesLater = SearchWorkerNodes();
    Seen.countLater = SolutionCount;
    if (AfterHelp.ch != 0) {
        HeadlessPushTicks(10);
        HeadlessPushKey(AfterHelp);
    }
}

// A search with F1 after the given number of solutions; the help hook notes the screen.
Words RunWithHelp(const Problem& p, bool literal, int threads, uint16_t after, BiosKey then = {0, 0}) {
    std::fill(std::begin(ScreenMem), std::end(ScreenMem), ScreenCell{0, 0});
    Seen = {};
    AfterHelp = then;
    HotKeys.reset();
    HotKeys.set(Key::F1);
    HelpHook = NoteHelp;
    const Words out = RunWithKey(p, literal, threads, after, {0, 59});
    HotKeys.reset();
    HelpHook = nullptr;
    return out;
}

TEST(FastSearch, TheScreenAtAKeyAndAfterTheSearchIsTheLiteralOne) {
    // A key is read at each engine's next progress check: the fast search reads it
    // at the count where its check came, and the literal search, given the key at that
    // count, mostly reads it there too. At the same count both show the same count
    // field, solution line and solution view; at the end, the same screen.
    const Words pieceSets = RunSearch(FromPicture(Rectangle(5, 6), 6, 0, false), true, 1);
    const Problem cases[] = {
        FromPicture(Rectangle(5, 6), 6, 0, false),
        FromPicture(Rectangle(6, 5), 6, 0, true),
        FromPicture(Rectangle(6, 5), 6, OthersProhibited(pieceSets[pieceSets.size() / 2]), false),
        FromPicture({"##########", "##########", "##########", ".........#"}, 6, 0, false),
        FromPicture(Rectangle(7, 9), 8, 0, false),
    };
    int compared = 0;
    for (const Problem& p : cases)
        for (int threads : {1, 2, 8})
            for (uint16_t after : {0, 3, 19}) {
                const std::string what = std::to_string(threads) + " threads, F1 after " + std::to_string(after);
                const Words fast = RunWithHelp(p, false, threads, after);
                ShowNewestCovering();
                ASSERT_TRUE(Seen.shown) << what;
                const HelpSeen atKey = Seen;
                const std::string end = WholeScreen();
                EXPECT_EQ(RunWithHelp(p, true, 1, static_cast<uint16_t>(atKey.count)), fast) << what;
                ShowNewestCovering();
                ASSERT_TRUE(Seen.shown) << what;
                EXPECT_TRUE(WholeScreen() == end) << what;
                if (Seen.count != atKey.count) continue;
                ++compared;
                EXPECT_TRUE(Seen.screen == atKey.screen) << what;
            }
    EXPECT_GT(compared, 0);
}

TEST(FastSearch, TheSearchWaitsWhileTheHelpPageIsOpen) {
    // A wide shape with one square more than twelve pieces cover: a long search, all
    // threads busy when F1 comes; Ctrl-C after the page ends it.
    std::vector<std::string> shape = Rectangle(10, 6);
    shape.push_back(".........#");
    const Problem p = FromPicture(shape, 12, 0, false);
    for (int threads : {1, 8}) {
        RunWithHelp(p, false, threads, 2, {3, 46});
        ASSERT_TRUE(Seen.shown);
        EXPECT_EQ(Seen.count, Seen.countLater);
        EXPECT_EQ(Seen.nodes, Seen.nodesLater) << threads << " threads";
    }
}

}  // namespace
