// The covering search of any polyomino set: counts and classes against the plain
// search of brute.h on generated boards and sets, published counts, copies and ranges,
// the largest board, and the library's calls (the sink, two searches at once).
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "poly/names.h"
#include "poly/reader.h"
#include "poly/search.h"
#include "tests/poly/brute.h"

namespace {

using namespace poly;

Problem Read(const std::string& text) {
    const ReadResult r = ReadPolyText(text, "test.poly");
    EXPECT_TRUE(r.ok) << r.error;
    return r.problem;
}

// A board of rows x cols required squares.
std::string Rectangle(int rows, int cols) {
    std::string out;
    for (int r = 0; r < rows; ++r) out += std::string(static_cast<size_t>(cols), '#') + "\n";
    return out;
}

// The coverings the sink is handed, as brute.h keeps them.
struct Listed {
    const Problem* problem;
    std::set<brute::Covering> coverings;
    size_t calls = 0;
};

bool Keep(void* context, const std::vector<PlacedPiece>& pieces) {
    Listed& l = *static_cast<Listed*>(context);
    brute::Covering c;
    for (const PlacedPiece& p : pieces) {
        std::vector<brute::Square> sq;
        for (const Cell& cell : p.cells) sq.push_back({cell.row, cell.col});
        std::sort(sq.begin(), sq.end());
        c.push_back({l.problem->kinds[static_cast<size_t>(p.kind)].name, sq});
    }
    std::sort(c.begin(), c.end());
    l.coverings.insert(c);
    ++l.calls;
    return true;
}

SearchResult Count(const Problem& p, bool classes, int threads) {
    SearchOptions o;
    o.classes = classes;
    o.threads = threads;
    return Search(p, o, Sink{});
}

// A random problem: a board of up to 6 x 7 with holes and optional squares, pieces of
// orders 1 to 5 with random copies, free or one-sided.
Problem Generated(std::mt19937& rng) {
    std::uniform_int_distribution<int> side(2, 6), percent(0, 99), orderOf(1, 5);
    Problem p;
    p.oneSided = percent(rng) < 40;
    p.rows = side(rng);
    p.cols = side(rng) + (percent(rng) < 30 ? 1 : 0);
    const bool symmetric = percent(rng) < 50;  // a symmetric board tests the classes harder
    p.squares.assign(static_cast<size_t>(p.rows * p.cols), Square::Required);
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.cols; ++c) {
            const int roll = percent(rng);
            const Square s = roll < 8 ? Square::None : roll < 16 ? Square::Optional : Square::Required;
            p.squares[static_cast<size_t>(r * p.cols + c)] = s;
            if (symmetric) p.squares[static_cast<size_t>((p.rows - 1 - r) * p.cols + (p.cols - 1 - c))] = s;
        }
    if (symmetric)
        for (int r = 0; r < p.rows; ++r)
            for (int c = 0; c < p.cols; ++c)
                p.squares[static_cast<size_t>(r * p.cols + c)] =
                    p.squares[static_cast<size_t>((p.rows - 1 - r) * p.cols + (p.cols - 1 - c))];
    // Make sure the box is the box of the squares: the corners' rows and columns have one.
    p.squares[0] = Square::Required;
    p.squares[p.squares.size() - 1] = Square::Required;
    std::set<std::string> taken;
    const int kinds = 1 + percent(rng) % 4;
    for (int i = 0; i < kinds; ++i) {
        const std::vector<NamedPiece> set = PiecesOfOrder(orderOf(rng), p.oneSided);
        const NamedPiece& piece = set[static_cast<size_t>(percent(rng)) % set.size()];
        if (!taken.insert(piece.name).second) continue;
        const int lo = percent(rng) % 3, hi = lo + percent(rng) % 4;
        p.kinds.push_back(MakeKind(piece.name, piece.shape, p.oneSided, lo, std::max(hi, 1)));
    }
    return p;
}

// Generated problems: fewer under the sanitizers, whose plain search is slow.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int GeneratedRounds = 100;
#else
constexpr int GeneratedRounds = 300;
#endif

TEST(PolySearch, GeneratedProblemsGiveTheCoveringsAndClassesOfThePlainSearch) {
    std::mt19937 rng(35);
    int withCoverings = 0;
    for (int round = 0; round < GeneratedRounds; ++round) {
        const Problem p = Generated(rng);
        const brute::Result expected = brute::Solve(p);
        if (!expected.coverings.empty()) ++withCoverings;
        for (int threads : {1, 3}) {
            const SearchResult all = Count(p, true, threads);
            ASSERT_EQ(all.coverings, expected.coverings.size()) << "round " << round << " threads " << threads;
            ASSERT_EQ(all.classes, expected.classes) << "round " << round << " threads " << threads;
            EXPECT_EQ(Count(p, false, threads).coverings, expected.coverings.size()) << "round " << round;
        }
        // The coverings handed to the sink are those of the plain search, each once.
        Listed listed{&p, {}, 0};
        Sink sink;
        sink.context = &listed;
        sink.covering = Keep;
        SearchOptions o;
        o.threads = 2;
        const SearchResult r = Search(p, o, sink);
        EXPECT_EQ(r.coverings, expected.coverings.size()) << "round " << round;
        EXPECT_EQ(listed.calls, expected.coverings.size()) << "round " << round;
        ASSERT_EQ(listed.coverings, expected.coverings) << "round " << round;
    }
    EXPECT_GT(withCoverings, GeneratedRounds / 6);  // the generator makes problems that have coverings
}

// A random problem on a board with a mirror symmetry (left to right, top to bottom, or
// both; a square board may also keep its diagonals): one copy of a first piece, so that
// the search shares its placements out and walks one of each covering and its mirror
// image where that piece lies on a mirror, and a few other pieces with random copies.
Problem MirrorGenerated(std::mt19937& rng) {
    std::uniform_int_distribution<int> side(2, 5), percent(0, 99), orderOf(1, 5);
    Problem p;
    p.oneSided = percent(rng) < 30;
    p.rows = side(rng);
    p.cols = percent(rng) < 30 ? p.rows : side(rng) + (percent(rng) < 30 ? 1 : 0);
    const int mode = percent(rng) % 4;  // 0 left to right, 1 top to bottom, 2 both, 3 all (square)
    p.squares.assign(static_cast<size_t>(p.rows * p.cols), Square::Required);
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.cols; ++c) {
            const int roll = percent(rng);
            p.squares[static_cast<size_t>(r * p.cols + c)] =
                roll < 6 ? Square::None : roll < 14 ? Square::Optional : Square::Required;
        }
    auto at = [&](int r, int c) -> Square& { return p.squares[static_cast<size_t>(r * p.cols + c)]; };
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.cols; ++c) {
            if (mode != 1) at(r, p.cols - 1 - c) = at(r, c);
            if (mode != 0) at(p.rows - 1 - r, c) = at(r, c);
            if (mode == 3 && p.rows == p.cols && r < c) at(c, r) = at(r, c);
        }
    at(0, 0) = at(0, p.cols - 1) = at(p.rows - 1, 0) = at(p.rows - 1, p.cols - 1) = Square::Required;
    std::set<std::string> taken;
    const int kinds = 2 + percent(rng) % 3;
    for (int i = 0; i < kinds; ++i) {
        // The others small and with many copies, so that most boards can be covered.
        const std::vector<NamedPiece> set = PiecesOfOrder(i == 0 ? orderOf(rng) : 1 + orderOf(rng) % 3, p.oneSided);
        const NamedPiece& piece = set[static_cast<size_t>(percent(rng)) % set.size()];
        if (!taken.insert(piece.name).second) continue;
        const int lo = i == 0 ? 1 : percent(rng) % 2, hi = i == 0 ? 1 : lo + 1 + percent(rng) % 5;
        p.kinds.push_back(MakeKind(piece.name, piece.shape, p.oneSided, lo, std::max(hi, 1)));
    }
    return p;
}

TEST(PolySearch, MirrorBoardsGiveTheCoveringsAndClassesOfThePlainSearch) {
    std::mt19937 rng(3535);
    int withCoverings = 0;
    for (int round = 0; round < GeneratedRounds; ++round) {
        const Problem p = MirrorGenerated(rng);
        const brute::Result expected = brute::Solve(p);
        if (expected.classes > 1) ++withCoverings;
        for (int threads : {1, 3}) {
            const SearchResult all = Count(p, true, threads);
            ASSERT_EQ(all.coverings, expected.coverings.size()) << "round " << round << " threads " << threads;
            ASSERT_EQ(all.classes, expected.classes) << "round " << round << " threads " << threads;
            ASSERT_EQ(Count(p, false, threads).coverings, expected.coverings.size()) << "round " << round;
        }
    }
    EXPECT_GT(withCoverings, GeneratedRounds / 8);  // the generator makes problems with several classes
}

TEST(PolySearch, PublishedCountsOfPentominoAndOneSidedProblems) {
    const struct {
        const char* name;
        std::string text;
        uint64_t coverings, classes;
    } cases[] = {
        {"6 x 10", "pieces: 5\nboard:\n" + Rectangle(6, 10), 9356, 2339},
        {"5 x 12", "pieces: 5\nboard:\n" + Rectangle(5, 12), 4040, 1010},
        {"4 x 15", "pieces: 5\nboard:\n" + Rectangle(4, 15), 1472, 368},
        {"3 x 20", "pieces: 5\nboard:\n" + Rectangle(3, 20), 8, 2},
        {"8 x 8 with the square tetromino", "pieces: 5, O4\nboard:\n" + Rectangle(8, 8), 129168, 16146},
        {"8 x 8 without its corners", "pieces: 5\nboard:\n.######.\n" + Rectangle(6, 8) + ".######.\n", 17360, 2170},
        {"18 one-sided pentominoes, 3 x 30", "one-sided\npieces: 5\nboard:\n" + Rectangle(3, 30), 184, 46},
    };
    for (const auto& c : cases) {
        const SearchResult r = Count(Read(c.text), true, static_cast<int>(std::thread::hardware_concurrency()));
        EXPECT_EQ(r.coverings, c.coverings) << c.name;
        EXPECT_EQ(r.classes, c.classes) << c.name;
        EXPECT_EQ(r.stop, StopReason::Finished) << c.name;
    }
}

// A long count (about 50 core-seconds): only in an optimised build without sanitizers.
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Polyform Puzzler's Cornucopia17x6 (Stewart Coffin's 17 hexominoes): 162,086
// solutions, counted with one piece held to a quarter of its orientations, so classes.
TEST(PolySearch, PublishedCountOfTheHexominoCornucopia) {
    const Problem p = Read(
        "pieces: G06, H06, L06, N16, T16, U06, V06, W06, W26, Y06, Z16, F06, F16, F26, F36, J06, M06\nboard:\n" +
        Rectangle(6, 17));
    const SearchResult r = Count(p, true, static_cast<int>(std::thread::hardware_concurrency()));
    EXPECT_EQ(r.classes, 162086u);
    EXPECT_EQ(r.coverings, 4 * 162086u);
}
#endif

TEST(PolySearch, CopiesAreAlikeAndRangesAllowFewerPieces) {
    const struct {
        const char* name;
        std::string text;
        uint64_t coverings, classes;
    } cases[] = {
        {"four monominoes in a square: one covering", "pieces: O1*4\nboard:\n##\n##\n", 1, 1},
        {"two dominoes in a square", "pieces: I2*2\nboard:\n##\n##\n", 2, 1},
        {"dominoes in 4 x 5: its 95 tilings", "pieces: I2*10\nboard:\n" + Rectangle(4, 5), 95, 0},
        {"too few copies", "pieces: I2*9\nboard:\n" + Rectangle(4, 5), 0, 0},
        {"a range of copies", "pieces: I2*0-10, O1*0-20\nboard:\n##\n", 2, 0},
        {"the fewest copies must be used", "pieces: I2*1-10, O1*0-20\nboard:\n##\n", 1, 0},
        {"optional squares", "pieces: I2\nboard:\n#++\n", 1, 0},
        {"optional squares may all stay empty", "pieces: O1*0-3\nboard:\n+++\n", 8, 0},
        {"orders 1 to 3, at most one each, in 2 x 3: a tromino stays out", "pieces: 1-3*0-1\nboard:\n" + Rectangle(2, 3),
         16, 0},
    };
    for (const auto& c : cases) {
        const Problem p = Read(c.text);
        const SearchResult r = Count(p, c.classes != 0, 2);
        EXPECT_EQ(r.coverings, c.coverings) << c.name;
        if (c.classes != 0) {
            EXPECT_EQ(r.classes, c.classes) << c.name;
        }
        EXPECT_EQ(r.coverings, brute::Solve(p).coverings.size()) << c.name;
    }
}

TEST(PolySearch, TheLargestBoardIsCoveredInItsOneWay) {
    const Problem p = Read("pieces: O4*4096\nboard:\n" + Rectangle(MaxBoardSide, MaxBoardSide));
    ASSERT_EQ(p.rows, MaxBoardSide);
    const SearchResult r = Count(p, true, 2);
    EXPECT_EQ(r.coverings, 1u);
    EXPECT_EQ(r.classes, 1u);
    EXPECT_EQ(r.symmetries, 8);
}

// Stops after the second covering.
bool StopAtTwo(void* context, const std::vector<PlacedPiece>&) { return ++*static_cast<int*>(context) < 2; }
bool StopNow(void*, const Progress&) { return false; }

TEST(PolySearch, TheSinkStopsTheSearch) {
    const Problem p = Read("pieces: 5\nboard:\n" + Rectangle(6, 10));
    int seen = 0;
    Sink sink;
    sink.context = &seen;
    sink.covering = StopAtTwo;
    SearchOptions o;
    o.threads = 4;
    const SearchResult r = Search(p, o, sink);
    EXPECT_EQ(r.stop, StopReason::Sink);
    EXPECT_EQ(seen, 2);
    EXPECT_LT(r.coverings, 9356u);

    Sink progress;
    progress.progress = StopNow;
    progress.progressSeconds = 0.001;
    const SearchResult p2 = Search(Read("pieces: 5, O4\nboard:\n" + Rectangle(8, 8)), o, progress);
    EXPECT_EQ(p2.stop, StopReason::Sink);
    EXPECT_LT(p2.coverings, 129168u);
}

TEST(PolySearch, TwoSearchesAtOnceGiveWhatEachGivesAlone) {
    const Problem a = Read("pieces: 5\nboard:\n" + Rectangle(5, 12));
    const Problem b = Read("one-sided\npieces: 5\nboard:\n" + Rectangle(3, 30));
    SearchResult ra, rb;
    std::thread first([&] { ra = Count(a, true, 3); });
    std::thread second([&] { rb = Count(b, true, 3); });
    first.join();
    second.join();
    EXPECT_EQ(ra.coverings, 4040u);
    EXPECT_EQ(ra.classes, 1010u);
    EXPECT_EQ(rb.coverings, 184u);
    EXPECT_EQ(rb.classes, 46u);
}

TEST(PolySearch, MirrorsCountInAOneSidedSetOnlyWhenItIsClosedUnderMirroring) {
    // L4 alone, one-sided: its mirror image l4 is not in the set, so only turns count.
    const Problem open = Read("one-sided\npieces: L4*2\nboard:\n" + Rectangle(2, 4));
    EXPECT_EQ(Count(open, true, 1).symmetries, 2);
    const Problem closed = Read("one-sided\npieces: L4, l4\nboard:\n" + Rectangle(2, 4));
    EXPECT_EQ(Count(closed, true, 1).symmetries, 4);
    const Problem free = Read("pieces: L4*2\nboard:\n" + Rectangle(2, 4));
    EXPECT_EQ(Count(free, true, 1).symmetries, 4);
    for (const Problem* p : {&open, &closed, &free}) {
        const brute::Result expected = brute::Solve(*p);
        const SearchResult r = Count(*p, true, 1);
        EXPECT_EQ(r.coverings, expected.coverings.size());
        EXPECT_EQ(r.classes, expected.classes);
    }
}

}  // namespace
