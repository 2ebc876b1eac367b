// The poly library's split search as a SplitEngine: its subtrees and their sizes, its
// search over a set of them with the layer's sink; the coverings printed as JSON or
// pictures with their numbers from the layer.
#include "solve/poly_long.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

#include "poly/search.h"
#include "solve/longrun.h"
#include "solve/poly_listing.h"
#include "solve/subtrees.h"

namespace {

// Returned when the split cannot be made, both for a search and for an estimate.
constexpr int ExitDataError = 65;
// The polls of the search, when the checkpoints come no more often.
constexpr double PollSeconds = 0.25;
// The estimate's sampling: at most about this long.
constexpr double EstimateSeconds = 1.0;

// An explicit thread count wins, and a listing otherwise runs on one thread. hardware_concurrency
// may return 0 when the number is unknown, hence the floor of 1.
int DefaultThreads(const SolveOptions& options, bool listing) {
    if (options.threads != 0) return options.threads;
    if (listing) return 1;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The context shared by RunPoly and the three callbacks below it. It only borrows the split and
// the sink, so both must outlive the search that uses them.
struct PolyEngine {
    const poly::SplitSearch* split;
    int threads;
    double pollSeconds;  // the polls come at least twice in a checkpoint interval
    // Set at the start of RunPoly. The callbacks follow it without a null test, so they may run
    // only from a search started there.
    const SubtreeSink* sink = nullptr;
};

// Hands the pieces on as an untyped pointer, which PrintCovering casts back to the same vector
// type; the two must change together. The sink's answer goes back to the search unchanged.
bool PolyCovering(void* context, uint64_t subtree, const std::vector<poly::PlacedPiece>& pieces) {
    const PolyEngine& e = *static_cast<PolyEngine*>(context);
    return e.sink->covering(e.sink->context, subtree, &pieces);
}

void PolyDone(void* context, const poly::SubtreeCounts& done) {
    const PolyEngine& e = *static_cast<PolyEngine*>(context);
    e.sink->done(e.sink->context, SubtreeDone{done.index, done.coverings, done.classes, done.seconds});
}

// The sink's answer is returned to the library, which is how the long-search layer can end a
// search between coverings.
bool PolyPoll(void* context, const poly::Progress& progress) {
    const PolyEngine& e = *static_cast<PolyEngine*>(context);
    return e.sink->poll(e.sink->context, progress.coverings, progress.classes);
}

// Translates in both directions: the layer's ranges and sink into the library's, then the
// library's result into an EngineRun. Since e.sink is overwritten by each call, one engine may run
// several sets in turn but not two at once.
EngineRun RunPoly(void* context, const SubtreeSet& set, const SubtreeSink& sink) {
    PolyEngine& e = *static_cast<PolyEngine*>(context);
    e.sink = &sink;
    std::vector<poly::SubtreeRange> ranges;
    for (const SubtreeRange& r : set) ranges.push_back({r.begin, r.end});
    poly::SplitSink polySink;
    polySink.context = &e;
    // A null covering callback is passed on as null. Installing PolyCovering regardless would make
    // it call through a null pointer.
    polySink.covering = sink.covering != nullptr ? PolyCovering : nullptr;
    polySink.done = PolyDone;
    polySink.progress = PolyPoll;
    polySink.progressSeconds = e.pollSeconds;
    const poly::SearchResult result = poly::SearchSubtrees(*e.split, ranges, e.threads, polySink);
    EngineRun run;
    run.coverings = result.coverings;
    run.classes = result.classes;
    // Anything other than an error or a stop by the sink counts as finished.
    run.stop = result.stop == poly::StopReason::Error ? EngineStop::Error
               : result.stop == poly::StopReason::Sink ? EngineStop::Stopped
                                                        : EngineStop::Finished;
    run.error = result.error;
    return run;
}

// Borrows the options and the problem but owns the text of the extra JSON fields.
struct Printer {
    const SolveOptions* options;
    const poly::Problem* problem;
    std::string fields;
};

// JSON goes before pictures, and --count turns the JSON off. When a limit alone caused the
// listing, neither branch applies and nothing is written for the covering.
void PrintCovering(void* context, const void* covering, uint64_t number) {
    const Printer& p = *static_cast<Printer*>(context);
    const auto& pieces = *static_cast<const std::vector<poly::PlacedPiece>*>(covering);
    if (p.options->json && !p.options->count) std::fputs(PolyCoveringJson(*p.problem, pieces, number, p.fields).c_str(), stdout);
    else if (p.options->picture) std::fputs(PolyPicture(*p.problem, pieces).c_str(), stdout);
}

}  // namespace

// Opens in binary mode so the bytes arrive unchanged. When the file cannot be opened text keeps
// its old content; after a failed read it holds what was read so far.
bool ReadWholeText(const std::string& path, std::string& text) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    text.clear();
    char block[65536];
    for (size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) text.append(block, n);
    // fread returns 0 both at the end and on an error, so the stream has to be asked, and before
    // fclose ends its life.
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    // Set after fclose, which may itself change errno.
    if (!ok) errno = EIO;
    return ok;
}

// The setup, split, engine and printer are locals joined by pointers, so all of them must stay in
// scope until RunLongSearch returns.
int SolvePolyLong(const SolveOptions& options, const poly::Problem& problem, const std::string& text,
                  const Checkpoint* resumed, bool stderrTerminal) {
    LongRunSetup setup;
    setup.options = &options;
    setup.kind = "poly";
    setup.problem = text;
    setup.name = options.argument;
    // --count lists nothing: with --json only the summary.
    setup.listing = (options.json && !options.count) || options.picture || options.limit != 0;
    setup.classes = options.distinct;
    setup.terminal = stderrTerminal;
    LongRun run;
    std::string message;
    // Comes before the split is made, so a refused start ends without that work. The part fields
    // for the printer are also taken from run only after this call.
    const int status = BeginLongRun(run, setup, resumed, message);
    if (status != 0) {
        std::fprintf(stderr, "quadr-solve: %s\n", message.c_str());
        return status;
    }
    // With checkpoints every 0.2 s the search polls every 0.1 s; with 60 s between them it stays
    // at 0.25 s. The split is filled in once it exists.
    PolyEngine engine{nullptr, DefaultThreads(options, setup.listing), std::min(PollSeconds, options.checkpointEvery / 2)};
    poly::SplitOptions splitOptions;
    splitOptions.listing = setup.listing;
    splitOptions.classes = options.distinct;
    splitOptions.threads = engine.threads;
    const poly::SplitSearch split = poly::MakeSplitSearch(problem, splitOptions);
    if (!split.error.empty()) {
        std::fprintf(stderr, "quadr-solve: %s: %s\n", options.argument.c_str(), split.error.c_str());
        return ExitDataError;
    }
    engine.split = &split;
    SplitEngine plug;
    plug.context = &engine;
    // There is one weight for each subtree, so the length of the list is also their number.
    plug.subtrees = split.weights.size();
    plug.weights = &split.weights;
    plug.run = RunPoly;
    Printer printer{&options, &problem, CoveringPartFields(run)};
    // FinishLongRun takes run by reference and starts after the search has returned, so its
    // summary sees run as the search left it.
    return FinishLongRun(run, options, RunLongSearch(run, plug, CoveringPrinter{&printer, PrintCovering}));
}

// Makes the split as a counting run would, with no listing, so the default thread count is the
// machine's and not one.
int EstimatePoly(const SolveOptions& options, const poly::Problem& problem) {
    const int threads = DefaultThreads(options, false);
    poly::SplitOptions splitOptions;
    splitOptions.classes = options.distinct;
    splitOptions.threads = threads;
    const poly::SplitSearch split = poly::MakeSplitSearch(problem, splitOptions);
    if (!split.error.empty()) {
        std::fprintf(stderr, "quadr-solve: %s: %s\n", options.argument.c_str(), split.error.c_str());
        return ExitDataError;
    }
    // The estimate covers only the chosen part's range of subtrees, not the whole problem.
    const SubtreeRange part = PartOfSplit(split.weights.size(), split.weights, options.part, options.parts);
    const poly::SearchEstimate e = poly::EstimateSubtrees(split, {part.begin, part.end}, threads, EstimateSeconds);
    const std::string text = EstimateText(options.json, e.coverings, options.distinct, e.classes, e.seconds, threads,
                                          e.sampledSeconds, e.coveringsLow, e.coveringsHigh);
    std::fputs(text.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 101;
}
