// The shared search of .poly problems in quadr-solve-mpi: rank 0 sends every rank the
// problem (as the poly library holds it) and the search's options; each rank makes
// the split itself (from the problem alone, so the same on every rank; rank 0's
// subtree count and sizes go along, and a rank whose split differs stops the job)
// and searches the parts it is given over its subtrees. A part's result is its counts
// and, in a listing, its coverings in the walk's order; rank 0 hands them to
// quadr-solve's sink one after the other, with its progress calls between them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "poly/search.h"
#include "solve/mpi_jobs.h"
#include "solve/mpi_search.h"
#include "solve/mpi_share.h"
#include "solve/poly_pages.h"
#include "solve/program.h"
#include "solve/subtrees.h"

namespace {

using namespace mpijob;
using Clock = std::chrono::steady_clock;

constexpr int ExitSplitDiffers = 70;  // EX_SOFTWARE: the ranks' splits do not agree

// ---- The problem as bytes ------------------------------------------------------------

void PutShape(std::string& bytes, const poly::Shape& shape) {
    Append(bytes, static_cast<uint32_t>(shape.size()));
    for (const poly::Cell& c : shape) {
        Append(bytes, static_cast<int32_t>(c.row));
        Append(bytes, static_cast<int32_t>(c.col));
    }
}

poly::Shape GetShape(const std::string& bytes, size_t& at) {
    poly::Shape shape(Read<uint32_t>(bytes, at));
    for (poly::Cell& c : shape) {
        c.row = Read<int32_t>(bytes, at);
        c.col = Read<int32_t>(bytes, at);
    }
    return shape;
}

std::string ProblemBytes(const poly::Problem& p) {
    std::string bytes;
    Append(bytes, static_cast<int32_t>(p.rows));
    Append(bytes, static_cast<int32_t>(p.cols));
    Append(bytes, static_cast<uint8_t>(p.oneSided));
    Append(bytes, static_cast<uint32_t>(p.squares.size()));
    for (poly::Square s : p.squares) Append(bytes, static_cast<uint8_t>(s));
    Append(bytes, static_cast<uint32_t>(p.kinds.size()));
    for (const poly::PieceKind& k : p.kinds) {
        Append(bytes, static_cast<uint32_t>(k.name.size()));
        bytes += k.name;
        PutShape(bytes, k.shape);
        Append(bytes, static_cast<uint32_t>(k.orientations.size()));
        for (const poly::Shape& o : k.orientations) PutShape(bytes, o);
        Append(bytes, static_cast<int32_t>(k.minCopies));
        Append(bytes, static_cast<int32_t>(k.maxCopies));
    }
    return bytes;
}

poly::Problem ProblemFrom(const std::string& bytes) {
    size_t at = 0;
    poly::Problem p;
    p.rows = Read<int32_t>(bytes, at);
    p.cols = Read<int32_t>(bytes, at);
    p.oneSided = Read<uint8_t>(bytes, at) != 0;
    p.squares.resize(Read<uint32_t>(bytes, at));
    for (poly::Square& s : p.squares) s = static_cast<poly::Square>(Read<uint8_t>(bytes, at));
    p.kinds.resize(Read<uint32_t>(bytes, at));
    for (poly::PieceKind& k : p.kinds) {
        const uint32_t length = Read<uint32_t>(bytes, at);
        k.name = bytes.substr(at, length);
        at += length;
        k.shape = GetShape(bytes, at);
        k.orientations.resize(Read<uint32_t>(bytes, at));
        for (poly::Shape& o : k.orientations) o = GetShape(bytes, at);
        k.minCopies = Read<int32_t>(bytes, at);
        k.maxCopies = Read<int32_t>(bytes, at);
    }
    return p;
}

// ---- The job -------------------------------------------------------------------------

struct PolyJob {
    Head head;
    poly::SplitSearch split;
    std::vector<double> weights;  // rank 0's, for the parts
    std::vector<SubtreeRange> parts;
    // Rank 0: quadr-solve's sink and what it has been given.
    const poly::Sink* sink = nullptr;
    poly::SearchResult result;
    Clock::time_point start, nextProgress;
    // The part this rank runs now.
    std::string* partBytes = nullptr;
    uint64_t partListed = 0;
    bool stopNow = false;  // rank 0's run asked to stop
};
PolyJob* Job = nullptr;

// A part's counts, ahead of its coverings.
struct PartCounts {
    uint64_t coverings;
    uint64_t classes;
};

// No part lists more than the whole run could: --limit, and the pages' cap.
bool PartFull(const PolyJob& job) {
    const SolveOptions& o = Options();
    bool pages = false;
    for (const std::string& target : o.pages) pages = pages || !target.empty();
    return (o.limit != 0 && job.partListed >= o.limit) || (pages && job.partListed >= MaxPageCoverings);
}

bool KeepCovering(void*, uint64_t, const std::vector<poly::PlacedPiece>& pieces) {
    PolyJob& job = *Job;
    std::string& bytes = *job.partBytes;
    Append(bytes, static_cast<uint32_t>(pieces.size()));
    for (const poly::PlacedPiece& piece : pieces) {
        Append(bytes, static_cast<int32_t>(piece.kind));
        PutShape(bytes, piece.cells);
    }
    ++job.partListed;
    return !PartFull(job);
}

// quadr-solve's progress call with the counts so far; false when it stops the search.
bool TellProgress(PolyJob& job, uint64_t coverings, uint64_t classes) {
    const Clock::time_point now = Clock::now();
    if (job.sink == nullptr || job.sink->progress == nullptr || now < job.nextProgress) return true;
    job.nextProgress = now + std::chrono::duration_cast<Clock::duration>(
                                 std::chrono::duration<double>(job.sink->progressSeconds));
    const double seconds = std::chrono::duration<double>(now - job.start).count();
    return job.sink->progress(job.sink->context, poly::Progress{coverings, classes, seconds});
}

// The progress of the part this rank runs: rank 0 answers the other ranks.
bool PartProgress(void*, const poly::Progress& progress) {
    PolyJob& job = *Job;
    ServeShareRequests();
    if (!TellProgress(job, job.result.coverings + progress.coverings, job.result.classes + progress.classes))
        job.stopNow = true;
    return !job.stopNow;
}

bool RunPolyPart(void*, int part, std::string& result) {
    PolyJob& job = *Job;
    const SubtreeRange range = job.parts[static_cast<size_t>(part - 1)];
    poly::SplitSink sink;
    sink.covering = job.head.listing != 0 ? KeepCovering : nullptr;
    sink.progress = PartProgress;
    // Often enough that the other ranks never wait long for rank 0's answer.
    sink.progressSeconds = 0.01;
    result.assign(sizeof(PartCounts), '\0');
    job.partBytes = &result;
    job.partListed = 0;
    const poly::SearchResult found = job.split.search(job.split, {{range.begin, range.end}}, RankThreads(job.head.threads), sink);
    const PartCounts counts{found.coverings, found.classes};
    std::memcpy(result.data(), &counts, sizeof counts);
    job.partBytes = nullptr;
    return !job.stopNow;
}

bool TakePolyPart(void*, int, const std::string& bytes) {
    PolyJob& job = *Job;
    size_t at = 0;
    const PartCounts counts = Read<PartCounts>(bytes, at);
    job.result.coverings += counts.coverings;
    job.result.classes += counts.classes;
    std::vector<poly::PlacedPiece> pieces;
    while (at < bytes.size()) {
        pieces.resize(Read<uint32_t>(bytes, at));
        for (poly::PlacedPiece& piece : pieces) {
            piece.kind = Read<int32_t>(bytes, at);
            piece.cells = GetShape(bytes, at);
        }
        if (!job.sink->covering(job.sink->context, pieces)) {
            job.result.stop = poly::StopReason::Sink;
            return false;
        }
    }
    if (!TellProgress(job, job.result.coverings, job.result.classes)) {
        job.result.stop = poly::StopReason::Sink;
        return false;
    }
    return true;
}

void SharePolyJob(PolyJob& job) {
    Job = &job;
    SetSharing(true);
    ShareJob share;
    share.chunks = job.head.parts;
    share.run = RunPolyPart;
    share.take = TakePolyPart;
    ShareChunks(share);
    SetSharing(false);
    Job = nullptr;
}

poly::SplitOptions SplitOptionsOf(const Head& head, bool classes) {
    poly::SplitOptions options;
    options.listing = head.listing != 0;
    options.classes = classes;
    options.threads = head.threads;
    return options;
}

// Every rank's split must be rank 0's: the same subtrees with the same sizes. Else
// the job ends (the exit within the shared search aborts every rank), told by rank 0.
void CheckSplit(const PolyJob& job) {
    int same = job.split.error.empty() && job.split.weights == job.weights ? 1 : 0;
    MPI_Allreduce(MPI_IN_PLACE, &same, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
    if (same != 0) return;
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    if (rank == Root) std::fprintf(stderr, "quadr-solve: the ranks' splits of the problem differ\n");
    SetSharing(true);
    std::exit(ExitSplitDiffers);
}

// Rank 0's search of a .poly problem, shared.
poly::SearchResult SharedPolySearch(const poly::Problem& problem, const poly::SearchOptions& options,
                                    const poly::Sink& sink) {
    PolyJob job;
    job.head.kind = Kind::Poly;
    job.head.listing = sink.covering != nullptr ? 1 : 0;
    job.head.threads = options.threads;
    job.split = poly::MakeSplitSearch(problem, SplitOptionsOf(job.head, options.classes));
    // A problem the search cannot take, or one without subtrees: the library's own
    // call says so.
    if (!job.split.error.empty() || job.split.weights.empty()) return poly::Search(problem, options, sink);
    job.weights = job.split.weights;
    job.parts = SharedParts(job.weights, PartsPerRank);
    job.head.parts = static_cast<int32_t>(job.parts.size());
    job.head.judge = options.classes ? 1 : 0;
    SendHead(job.head);
    std::string bytes = ProblemBytes(problem);
    BroadcastText(bytes);
    BroadcastVector(job.weights);
    CheckSplit(job);
    NoteBinding(job.head.threads);
    job.sink = &sink;
    job.start = Clock::now();
    job.nextProgress = job.start;
    job.result.symmetries = job.split.symmetries;
    SharePolyJob(job);
    if (job.stopNow) job.result.stop = poly::StopReason::Sink;
    return job.result;
}

}  // namespace

namespace mpijob {

void UsePolySharing() { SolvePolySearch = SharedPolySearch; }

void ServePolyJob(const Head& head) {
    PolyJob job;
    job.head = head;
    std::string bytes;
    BroadcastText(bytes);
    BroadcastVector(job.weights);
    job.parts = SharedParts(job.weights, PartsPerRank);
    job.split = poly::MakeSplitSearch(ProblemFrom(bytes), SplitOptionsOf(head, head.judge != 0));
    CheckSplit(job);
    NoteBinding(job.head.threads);
    SharePolyJob(job);
}

}  // namespace mpijob
