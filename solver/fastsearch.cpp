// The fast covering search. It reports the coverings of the literal search in the
// literal order and skips only work that reports nothing:
// - every placement that fits the bare shape is precomputed as a bit mask over the
//   shape's squares, and the next free square is found by counting trailing zeros;
//   the placements at a square are listed once, by piece, and every pattern of the
//   squares after it is a set of them, so that a used piece's are passed over at once;
// - with the duplicate filter on, a branch whose reference squares are both covered
//   and which the filter will reject ends at once;
// - on a complete cover, a placement that shuts free squares in is not tried: no
//   piece could cover them any more; on a shape of up to 64 squares the whole mask
//   is tested at once with a few shifts (one, two or three squares shut in), on a
//   larger one the squares next to the new piece one by one (one square);
// - a position (squares covered, pieces used) whose walk found no covering is kept
//   in a table (a small one for a search on one thread, one shared by the threads of
//   a search on several); when the same pieces cover the same squares again in
//   another arrangement, the branch ends at once;
// - the literal order is cut into subtrees (the first placements in scan order).
//   A subtree may be searched column by column, which makes a wide shape as fast as
//   a tall one, its coverings sorted back into the literal order before they are
//   reported: complete covers go by columns when a timed sample of subtrees says so,
//   and wide partial covers when only a few squares are left free;
// - when every covering uses all allowed pieces and the shape has symmetries, only the
//   coverings whose X (or first allowed piece) lies in the first of its placements'
//   images are searched, and below a placement that a mirror of the walk's first lines
//   leaves where it is, only the first of each covering and its mirror image; the
//   thread that searched a subtree makes the others as their images and sorts them
//   into the literal order, the main thread merges the sorted subtrees while it
//   waits for the rest and reports once all are searched;
// - subtrees are searched on several threads, which apply the duplicate filter and
//   buffer the coverings it lists, a subtree ahead of the one being reported whole;
//   the main thread reports them to the sink in subtree order, by their placement
//   words, and alone talks to the sink;
//   the main thread walks alone for the hand-over time, so that a small search
//   wakes no thread, then walks on in its subtree (over images it gives it up,
//   and the subtrees are cut deeper only then) and takes those no worker has taken
//   yet; the threads a memory limit refuses are done without;
//   the threads are kept, parked, from one search to the next, and a search of
//   PrimeFrom pieces or more wakes them while it builds its tables, to hand over
//   sooner.
// Its parts are in solver/fast/, one concern each; docs/search.md has the design and
// the measurements behind it.
#include "solver/fastsearch.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "solver/fast/directions.h"
#include "solver/fast/schedule.h"
#include "solver/fast/split.h"
#include "solver/run.h"

namespace fast {
namespace {

// SortedRuns the search with masks of K words; false when it was stopped.
template <int K>
bool RunSearch(int threads) {
    static Order<K> rows;
    static Order<1> cols;
    if constexpr (K == 1) {
        // A complete cover without images goes by rows or by columns, whichever
        // searches a sample of its subtrees with fewer placements.
        if (Prepared.complete && !Prepared.images && Prepared.n > SampleDepth) {
            BuildOrder(rows, Prepared.rowIndex, Prepared.boxWidth);
            BuildOrder(cols, Prepared.colIndex, Prepared.boxHeight);
            bool byColumns = Prepared.sorted;
            WalkStarted = Clock::now();
            if (!ChooseDirection(rows, cols, threads, byColumns)) return false;
            Prepared.sorted = byColumns;
        }
    }
    // A search over images by columns needs only the column order.
    const bool columnsOnly = Prepared.images && Prepared.sorted;
    const bool built = Prepared.complete && !Prepared.images && Prepared.n > SampleDepth;
    if (!columnsOnly && !built) BuildOrder(rows, Prepared.rowIndex, Prepared.boxWidth);
    if (Prepared.sorted && !built) BuildOrder(cols, Prepared.colIndex, Prepared.boxHeight);
    if (!built) WalkStarted = Clock::now();
    if (Running.problem->subset != nullptr && !Prepared.images) return SearchSubsetWith(rows, cols, threads);

    if (Prepared.images) {
        MakeImageTasks();
        Running.result.fast.tasks = static_cast<int>(Subtrees.size());
        const bool whole = threads == 1 ? CollectHere(rows, cols, +[](Subtree& t) {
            MakeImages(t.found);
            AddRun(t.found);
            return true;
        })
                                        : RunWorkers(rows, cols, threads, false);
        if (Running.problem->subset != nullptr) return whole && ReportSubsetRuns();
        return whole && ReportRuns();
    }

    if (threads == 1 && !Prepared.sorted) {
        Walker w{};
        GiveDeadEnds(w, rows, cols);
        w.target = Prepared.n;
        w.nextPoll = 0;
        w.emit = MainEmit;
        w.poll = MainPoll;
        Mask<K> covered;
        uint32_t used;
        Seed(rows, w, nullptr, 0, covered, used);
        const bool whole = Walk(rows, w, covered, used, 0);
        Running.result.fast.nodes += w.nodes;
        return whole;
    }

    if (!MakeTasks(rows, threads)) return false;
    Running.result.fast.tasks = static_cast<int>(Subtrees.size());


    if (threads == 1) {
        // Each subtree, sorted back, is reported before the next is searched.
        return CollectHere(rows, cols, +[](Subtree& t) {
            SortCoverings(t.found);
            const bool going = ReportAll(t.found);
            std::vector<uint16_t>().swap(t.found);
            return going;
        });
    }
    return RunWorkers(rows, cols, threads, true);
}

}  // namespace
}  // namespace fast

using namespace fast;


void StopSearchWorkers() { ClosePool(); }

uint64_t SearchWorkerNodes() { return WorkerNodes.load(); }

void PauseSearchWorkers(bool pause) {
    {
        std::unique_lock<std::mutex> hold(WorkLock);
        WorkersPaused = pause;
        if (pause) WorkerParked.wait(hold, [] { return WorkersWalking.load() == 0; });
    }
    if (!pause) WorkersResumed.notify_all();
}

void LeaveIfSearchWorker() {
    if (OnWorker) throw std::bad_alloc();
}

bool FastSearch(SearchView& end) {
    if (++SearchNumber == 0) ++SearchNumber;  // 0 marks an empty entry
    SetJobCanceller(CancelWork);
    static Position endAt;
    endAt = Position{ShownPlacements, 0};
    ShownCount = 0;
    end = SearchView{&endAt, 0, PaintPosition};
    // The first progress poll comes before anything else, as in the literal search,
    // so that a key waiting at the start is read before the first covering.
    std::memcpy(Prepared.bare, Running.problem->board, sizeof Prepared.bare);
    if (!PollWith(ShownPlacements, 0)) return false;
    const int wanted = Running.problem->threads;
    const int threads = wanted > 0 ? wanted : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    // A search of this many pieces may well outlast the hand-over: the threads kept
    // from an earlier search wake while the tables are built.
    PoolPrimed = threads > 1 && Running.problem->pieces >= PrimeFrom && PrimePool(threads - 1);
    CountByWorkers = Running.problem->countOnly && Running.sink->covering == nullptr;
    BuildProblem();
    if (Running.problem->subset != nullptr && Prepared.images) {
        // A subset is searched over images only where that costs less than without.
        if (SubsetOverImages()) {
            CountByWorkers = false;
        } else {
            ImagesBarred = true;
            BuildProblem();
            ImagesBarred = false;
        }
    }
    Running.result.fast.sorted = Prepared.sorted;
    Running.result.fast.images = Prepared.images;
    Running.result.fast.words = Prepared.words;
    Running.result.fast.threads = threads;
    ShownCount = 0;
    bool whole = false;
    switch (Prepared.words) {
    case 1:
        whole = RunSearch<1>(threads);
        break;
    case 2:
        whole = RunSearch<2>(threads);
        break;
    default:
        whole = RunSearch<MaxWords>(threads);
        break;
    }
    Subtrees.clear();
    SubsetTrees.clear();
    std::vector<std::vector<uint16_t>>().swap(SortedRuns);
    // Stopped: the view shows the placements last shown, whose pieces stay on the board.
    endAt.count = whole ? 0 : ShownCount;
    end.placed = endAt.count;
    return whole;
}
