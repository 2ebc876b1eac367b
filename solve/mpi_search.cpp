// The shared searches of quadr-solve-mpi (solve/mpi_search.h). Rank 0 starts each
// search by sending every rank a job: its kind, the problem as the engine takes it,
// the split and the number of parts. Then all ranks share the parts
// (ShareChunks); a part's result is its counts and, in a listing, its coverings in
// order, as bytes. Rank 0 hands each part's coverings to quadr-solve's sink as the
// engine would have, with the polls between them, and ends with the sink's end.
#include "solve/mpi_search.h"

#include <mpi.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "model/board.h"
#include "solve/mpi_jobs.h"
#include "solve/mpi_share.h"
#include "solve/program.h"
#include "solver/classes.h"
#include "solver/engine.h"
#include "solver/paint.h"
#include "solver/store.h"

namespace {

using namespace mpijob;

constexpr int ExitNoMemory = 203;
constexpr auto IdleSleep = std::chrono::milliseconds(1);

bool Ended = false;
bool Sharing = false;
int RanksHere = 1;
bool BindingNoted = false;

// The cores this process may run on, as the launcher bound it.
int CoresGiven() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, CPU_COUNT(&set));
}
const SolveOptions* RankOptions = nullptr;  // this rank's reading of the command line

// The head of the next job, from rank 0. Another rank waits for it sleeping between
// looks, leaving its core to the ranks that still search or print.
Head AwaitHead() {
    Head head;
    MPI_Request request;
    MPI_Ibcast(&head, sizeof head, MPI_BYTE, Root, MPI_COMM_WORLD, &request);
    for (;;) {
        int done = 0;
        MPI_Test(&request, &done, MPI_STATUS_IGNORE);
        if (done != 0) return head;
        std::this_thread::sleep_for(IdleSleep);
    }
}

// ---- The pentomino search ----------------------------------------------------------

// A part's result: its counts, then in a listing its coverings' words.
struct PartCounts {
    uint64_t count;
    uint64_t classes;
};

// One search of the covering engine as every rank holds it.
struct CoveringJob {
    Head head;
    SearchProblem problem;  // without the class judge and the subset
    SearchSplit split;
    std::vector<SubtreeRange> parts;  // of the split, shared
    // Rank 0: the sink of quadr-solve's run and what it has been given so far.
    const SearchSink* sink = nullptr;
    SearchResult result;
    bool afterNext = false;      // a poll asked for a stop after the next covering
    std::vector<uint16_t> last;  // the covering last handed to the sink
    // The part this rank runs now, and what it has kept of it.
    std::string* partBytes = nullptr;
    uint64_t partListed = 0;     // coverings (classes with --distinct) it lists
    uint64_t partCoverings = 0;
    bool stopNow = false;        // rank 0's run asked to stop
};
CoveringJob* Covering = nullptr;

// The view of the covering given by its words: painted by decoding them onto the
// shape, as the store's solutions are shown.
struct WordsView {
    const uint16_t* words;
    int n;
};
void PaintWords(void* engine, uint8_t* board, uint16_t* entries) {
    const WordsView& at = *static_cast<const WordsView*>(engine);
    if (at.n == 0) {
        Uncover();
    } else {
        DecodeSolution(at.words, at.n);
        PaintSolution();
    }
    if (board != Board) std::memcpy(board, Board, sizeof Board);
    if (entries != nullptr && entries != PlacementArray)
        std::copy(PlacementArray, PlacementArray + SearchEntryWords * at.n, entries);
}

// The limits a part's listing stops at: no part lists more than the whole run could,
// the limit of --limit and, when the coverings are stored, the store's cap.
bool PartFull(const CoveringJob& job) {
    const SolveOptions& o = *RankOptions;
    if (o.limit != 0 && job.partListed >= o.limit) return true;
    return !o.count && job.partCoverings >= MaxSolutions;
}

// A covering of the part this rank runs: its words kept for rank 0.
bool KeepCovering(void*, const uint16_t* words, int n, const SearchView&) {
    CoveringJob& job = *Covering;
    job.partBytes->append(reinterpret_cast<const char*>(words), sizeof(uint16_t) * static_cast<size_t>(n));
    ++job.partCoverings;
    if (!RankOptions->distinct || FirstOfClass(words, n)) ++job.partListed;
    return !PartFull(job);
}

// The poll of the part this rank runs: on rank 0 the other ranks are answered, and
// quadr-solve's poll sees the counts of the whole search.
SearchPoll PartPoll(void*, const SearchView& view) {
    CoveringJob& job = *Covering;
    ServeShareRequests();
    if (job.sink == nullptr || job.sink->poll == nullptr) return SearchPoll::Continue;
    SearchView whole = view;
    whole.accepted += job.result.count;
    whole.classes += job.result.classes;
    const SearchPoll answer = job.sink->poll(job.sink->context, whole);
    if (answer == SearchPoll::StopNow) job.stopNow = true;
    return answer == SearchPoll::StopNow ? SearchPoll::StopNow : SearchPoll::Continue;
}

bool RunCoveringPart(void*, int part, std::string& result) {
    CoveringJob& job = *Covering;
    SearchSubset subset;
    subset.split = &job.split;
    const SubtreeRange range = job.parts[static_cast<size_t>(part - 1)];
    subset.range = SearchRange{range.begin, range.end};
    SearchProblem problem = job.problem;
    problem.subset = &subset;
    problem.threads = RankThreads(problem.threads);
    problem.classJudge = job.head.judge != 0 ? FirstOfClass : nullptr;
    SearchSink sink;
    sink.covering = job.head.listing != 0 ? KeepCovering : nullptr;
    sink.poll = PartPoll;
    result.assign(sizeof(PartCounts), '\0');
    job.partBytes = &result;
    job.partListed = job.partCoverings = 0;
    const SearchResult found = SearchCoverings(problem, sink);
    const PartCounts head{found.count, found.classes};
    std::memcpy(result.data(), &head, sizeof head);
    job.partBytes = nullptr;
    return !job.stopNow;
}

// Rank 0: one covering of a part to quadr-solve's sink, as the engine reports it;
// false when the search stops.
bool HandOn(CoveringJob& job, const uint16_t* words) {
    SearchResult& result = job.result;
    const int n = job.problem.pieces;
    job.last.assign(words, words + n);
    WordsView at{job.last.data(), n};
    SearchView view{&at, n, PaintWords, ++result.count, result.classes};
    const SearchSink& sink = *job.sink;
    if (sink.covering != nullptr && !sink.covering(sink.context, words, n, view)) {
        result.stop = SearchStop::Asked;
        return false;
    }
    if (job.problem.limit != 0 && result.count >= job.problem.limit) {
        result.stop = SearchStop::Limit;
        return false;
    }
    if (job.afterNext) {
        result.stop = SearchStop::AfterNext;
        return false;
    }
    if (sink.poll == nullptr) return true;
    switch (sink.poll(sink.context, view)) {
        case SearchPoll::StopNow: result.stop = SearchStop::Asked; return false;
        case SearchPoll::StopAfterNext: job.afterNext = true; break;
        case SearchPoll::Continue: break;
    }
    return true;
}

// Rank 0: a part's result, in the order of the parts.
bool TakeCoveringPart(void*, int, const std::string& bytes) {
    CoveringJob& job = *Covering;
    size_t at = 0;
    const PartCounts head = Read<PartCounts>(bytes, at);
    if (job.head.listing == 0) {
        job.result.count += head.count;
        job.result.classes += head.classes;
        return true;
    }
    const size_t n = static_cast<size_t>(job.problem.pieces);
    std::vector<uint16_t> words(n);
    for (; at + n * sizeof(uint16_t) <= bytes.size(); at += n * sizeof(uint16_t)) {
        std::memcpy(words.data(), bytes.data() + at, n * sizeof(uint16_t));
        if (!HandOn(job, words.data())) return false;
    }
    return true;
}

ShareOutcome ShareCoveringJob(CoveringJob& job) {
    Covering = &job;
    SetSharing(true);
    ShareJob share;
    share.chunks = job.head.parts;
    share.run = RunCoveringPart;
    share.take = TakeCoveringPart;
    const ShareOutcome outcome = ShareChunks(share);
    SetSharing(false);
    Covering = nullptr;
    return outcome;
}

// The subtrees' estimated sizes.
std::vector<double> Weights(const SearchSplit& split) {
    std::vector<double> weights;
    for (const SearchSubtree& t : split.subtrees) weights.push_back(t.weight);
    return weights;
}

// The problem and the split, from rank 0 to every rank.
void BroadcastCoveringJob(CoveringJob& job) {
    static_assert(std::is_trivially_copyable_v<SearchProblem>);
    Broadcast(&job.problem, sizeof job.problem);
    BroadcastVector(job.split.subtrees);
    Broadcast(&job.split.weight, sizeof job.split.weight);
    Broadcast(&job.split.coverings, sizeof job.split.coverings);
}

// Rank 0's search of the covering engine, shared.
SearchResult SharedSearch(const SearchProblem& problem, const SearchSink& sink) {
    CoveringJob job;
    job.problem = problem;
    job.problem.classJudge = nullptr;
    job.problem.subset = nullptr;
    job.split = SplitSearch(job.problem);
    // Nothing to share (a problem without pieces or without a first placement): the
    // engine's own call says so.
    if (job.split.subtrees.empty()) return SearchCoverings(problem, sink);
    job.sink = &sink;
    job.head.kind = Kind::Covering;
    job.parts = SharedParts(Weights(job.split), PartsPerRank);
    job.head.parts = static_cast<int32_t>(job.parts.size());
    job.head.listing = sink.covering != nullptr ? 1 : 0;
    job.head.judge = problem.classJudge != nullptr ? 1 : 0;
    SendHead(job.head);
    BroadcastCoveringJob(job);
    NoteBinding(job.problem.threads);
    const ShareOutcome outcome = ShareCoveringJob(job);
    SearchResult& result = job.result;
    if (job.stopNow || (outcome.stopped && result.stop == SearchStop::Whole)) result.stop = SearchStop::Asked;
    WordsView at{job.last.data(), static_cast<int>(job.last.size())};
    const bool whole = result.stop == SearchStop::Whole;
    SearchView end{&at, whole ? 0 : at.n, PaintWords, result.count, result.classes};
    if (sink.end != nullptr) sink.end(sink.context, result, end);
    return result;
}

void ServeCoveringJob(const Head& head) {
    CoveringJob job;
    job.head = head;
    BroadcastCoveringJob(job);
    job.parts = SharedParts(Weights(job.split), PartsPerRank);
    NoteBinding(job.problem.threads);
    job.problem.classJudge = nullptr;
    job.problem.subset = nullptr;
    // The class judge's tables, as rank 0 made them for its run.
    if (RankOptions->distinct || head.judge != 0) PrepareClasses(job.problem);
    ShareCoveringJob(job);
}

// Memory that runs out on another rank: the search's workers stopped, the message,
// and the whole job ends (the exit aborts it).
void OnOutOfMemoryHere() {
    LeaveIfSearchWorker();
    StopSearchWorkers();
    std::fprintf(stderr, "quadr-solve: out of memory\n");
    std::exit(ExitNoMemory);
}

}  // namespace

namespace mpijob {

void SendHead(Head& head) {
    MPI_Request request;
    MPI_Ibcast(&head, sizeof head, MPI_BYTE, Root, MPI_COMM_WORLD, &request);
    MPI_Wait(&request, MPI_STATUS_IGNORE);
}

const SolveOptions& Options() { return *RankOptions; }

// The threads wanted from what the run asked, before the launcher's binding is seen.
int WantedThreads(int asked) {
    if (RankOptions->threads != 0) return asked;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, (asked == 0 ? cores : asked) / RanksHere);
}

std::vector<SubtreeRange> SharedParts(const std::vector<double>& weights, int partsPerRank) {
    const uint64_t subtrees = weights.size();
    const unsigned long half = std::max(1ul, static_cast<unsigned long>(RankCount()) * partsPerRank / 2);
    std::vector<uint64_t> cuts{subtrees};
    for (unsigned long k = 1; k <= half; ++k) {
        cuts.push_back(PartOfSplit(subtrees, weights, k, half).begin);
        cuts.push_back(PartOfSplit(subtrees, {}, k, half).begin);
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
    std::vector<SubtreeRange> parts;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) parts.push_back({cuts[i], cuts[i + 1]});
    return parts;
}

int RankThreads(int asked) {
    return RankOptions->threads != 0 ? asked : std::min(WantedThreads(asked), CoresGiven());
}

void NoteBinding(int asked) {
    const int threads = WantedThreads(asked);
    int bound = CoresGiven() < threads ? 1 : 0;
    MPI_Allreduce(MPI_IN_PLACE, &bound, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    if (bound == 0 || rank != Root || BindingNoted) return;
    BindingNoted = true;
    std::fprintf(stderr, "quadr-solve-mpi: a rank may run on fewer cores than its %d threads: mpirun binds it to "
                         "them (give mpirun --bind-to none, or --map-by with PE=N)\n", threads);
}

void SetSharing(bool sharing) { Sharing = sharing; }

}  // namespace mpijob

void CountRanksHere() {
    MPI_Comm here;
    MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &here);
    MPI_Comm_size(here, &RanksHere);
    MPI_Comm_free(&here);
}

void UseSharedSearches(const SolveOptions& options) {
    RankOptions = &options;
    SolveSearch = SharedSearch;
    UsePolySharing();
}

void ServeSharedSearches(const SolveOptions& options) {
    RankOptions = &options;
    std::set_new_handler(OnOutOfMemoryHere);
    for (;;) {
        const Head head = AwaitHead();
        switch (head.kind) {
            case Kind::Covering: ServeCoveringJob(head); break;
            case Kind::Poly: ServePolyJob(head); break;
            default: Ended = true; return;
        }
    }
}

void EndSharedSearches() {
    if (Ended) return;
    Ended = true;
    Head head;
    SendHead(head);
}

bool InSharedSearch() { return Sharing; }
