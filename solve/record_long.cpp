// The search library's split search as a SplitEngine of the long-search layer: the
// split of the problem on the board, its search over a set of subtrees with the
// layer's sink, the coverings listed as words, pictures or JSON with the layer's
// numbers; and the estimate.
#include "solve/record_long.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "files/fileio.h"
#include "model/board.h"
#include "model/params.h"
#include "model/pieces.h"
#include "solve/listing.h"
#include "solve/longrun.h"
#include "solve/poly_listing.h"
#include "solve/subtrees.h"
#include "solver/classes.h"
#include "solver/store.h"
#include "solver/working.h"

namespace {

// ResumeFrom compares LoadResume's status with this value to decide whether the hint at --help is
// printed, so the two must agree.
constexpr int ExitUsage = 64;
constexpr int ExitDataError = 65;
constexpr int ExitWriteFailed = 101;
// The estimate's timed walks: at most this long (the split's probes come first).
constexpr std::chrono::milliseconds EstimateBudget{1500};

// A command line that cannot be used: the message and the hint, as quadr-solve's other
// usage errors; the usage exit status.
int UsageError(const std::string& message) {
    std::fprintf(stderr, "quadr-solve: %s\nTry 'quadr-solve --help' for more information.\n", PrintableText(message).c_str());
    return ExitUsage;
}

// A covering handed to the layer: its placement words (the board holds it).
struct Covering {
    // Borrowed from the search's callback. The Covering itself is a local of OnCovering, so a sink
    // must finish with it before it returns.
    const uint16_t* words;
    int n;
};

// The context pointer of both sides: the layer passes it to RunRecord, and the search passes it to
// the On... callbacks below. A listing keeps its own tallies here; a count leaves them at 0 and
// takes its numbers from the search.
struct RecordEngine {
    SearchProblem problem;
    SearchSplit split;
    bool listing = false, distinct = false;
    // Borrowed for the length of one RunRecord call, which sets it before the search starts.
    const SubtreeSink* sink = nullptr;
    // A listing: the subtrees searched in order, and the one whose coverings come now.
    std::vector<uint64_t> order;
    // An index into order, moved on by OnSubtreeDone. It names the right subtree because a
    // listing's subtrees finish in that order.
    size_t at = 0;
    uint64_t coverings = 0, classes = 0;              // this run's, as listed
    uint64_t coveringsAtDone = 0, classesAtDone = 0;  // at the last subtree done
    uint64_t polled = 0;                               // a count's accepted so far, at the last poll
};

// Set as the search's callback for a listing. Coverings are counted before the class test and
// classes after it, so with distinct a covering that is not the first of its class still adds to
// coverings but is neither painted nor handed on.
bool OnCovering(void* context, const uint16_t* words, int n, const SearchView& view) {
    RecordEngine& e = *static_cast<RecordEngine*>(context);
    ++e.coverings;
    if (e.distinct) {
        if (!FirstOfClass(words, n)) return true;
        ++e.classes;
    }
    // Painted before the sink is called, because PrintCovering draws its picture with PictureRows,
    // which is given no covering and relies on the board.
    view.paint(view.engine, Board, PlacementArray);
    StackSize = static_cast<uint16_t>(EntryWords * view.placed);
    const Covering covering{words, n};
    // The bound check keeps the read inside order when at has passed its end; the subtree is then
    // given as 0.
    const uint64_t subtree = e.at < e.order.size() ? e.order[e.at] : 0;
    return e.sink->covering(e.sink->context, subtree, &covering);
}

// A count has no covering callback, so the engine's own tallies would stay at 0; its figures come
// from the search's view instead.
SearchPoll OnPoll(void* context, const SearchView& view) {
    RecordEngine& e = *static_cast<RecordEngine*>(context);
    const uint64_t coverings = e.listing ? e.coverings : view.accepted;
    const uint64_t classes = e.listing ? e.classes : view.classes;
    return e.sink->poll(e.sink->context, coverings, classes) ? SearchPoll::Continue : SearchPoll::StopNow;
}

// Tells the layer what one subtree gave. A listing replaces the search's figures with the growth
// of its own tallies since the last subtree done: with 10 coverings then and 14 now, this subtree
// gave 4. The marks are moved up afterwards, ready for the next one.
void OnSubtreeDone(void* context, const SearchSubtreeDone& done) {
    RecordEngine& e = *static_cast<RecordEngine*>(context);
    SubtreeDone d{done.index, done.coverings, done.classes};
    if (e.listing) {
        d.coverings = e.coverings - e.coveringsAtDone;
        d.classes = e.classes - e.classesAtDone;
        e.coveringsAtDone = e.coverings;
        e.classesAtDone = e.classes;
        ++e.at;
    }
    e.sink->done(e.sink->context, d);
}

// Turns the layer's set of subtrees into one call of the library's search. With the ranges 0-3 and
// 5-6 (ends excluded), order becomes 0, 1, 2, 5.
EngineRun RunRecord(void* context, const SubtreeSet& set, const SubtreeSink& sink) {
    RecordEngine& e = *static_cast<RecordEngine*>(context);
    e.sink = &sink;
    e.order.clear();
    for (const SubtreeRange& r : set)
        for (uint64_t i = r.begin; i < r.end; ++i) e.order.push_back(i);
    e.at = 0;
    // The subtrees not in the set count as done.
    std::vector<bool> done(e.split.subtrees.size(), true);
    // The indices are used unchecked, so the set must lie within the split.
    for (const uint64_t i : e.order) done[i] = false;
    SearchSubset subset;
    subset.split = &e.split;
    // One range spans the whole set, gaps included; done keeps the gaps out. For the ranges 0-3
    // and 5-6 it is 0 to 6, with 3 and 4 marked done. An empty set gives 0 to 0.
    subset.range = {set.empty() ? 0 : set.front().begin, set.empty() ? 0 : set.back().end};
    subset.done = &done;
    // A copy, so that the engine's problem never keeps a pointer to subset, which is gone when
    // this call returns.
    SearchProblem problem = e.problem;
    problem.subset = &subset;
    problem.countOnly = !e.listing;
    // Classes are judged in one place: by the search itself for a count, in OnCovering for a
    // listing. Both use FirstOfClass, whose tables PrepareClasses must have filled before.
    problem.classJudge = !e.listing && e.distinct ? FirstOfClass : nullptr;
    SearchSink searchSink;
    searchSink.context = &e;
    searchSink.covering = e.listing ? OnCovering : nullptr;
    searchSink.poll = OnPoll;
    searchSink.subtreeDone = OnSubtreeDone;
    const SearchResult result = SearchCoverings(problem, searchSink);
    EngineRun run;
    run.coverings = e.listing ? e.coverings : result.count;
    run.classes = e.listing ? e.classes : result.classes;
    // Whatever ended the search short of the whole is reported as Stopped.
    run.stop = result.stop == SearchStop::Whole ? EngineStop::Finished : EngineStop::Stopped;
    return run;
}

struct Printer {
    const SolveOptions* options;
    std::string fields;  // a part's JSON fields of each covering
};

// The layer hands back the pointer that OnCovering gave its sink, so the cast must name the same
// type. Words and picture can both be asked for; JSON takes the place of both.
void PrintCovering(void* context, const void* covering, uint64_t number) {
    const Printer& p = *static_cast<Printer*>(context);
    const Covering& c = *static_cast<const Covering*>(covering);
    std::string text;
    if (p.options->json) {
        text = JsonCovering(c.words, c.n, number, p.options->distinct, number);
        // The part's fields go in just before the comma of the number field, so they have to bring
        // their own leading comma. Without that field in the text they are left out.
        const size_t at = text.find(",\"number\":");
        if (at != std::string::npos) text.insert(at, p.fields);
    } else {
        if (p.options->words) {
            for (int i = 0; i < c.n; ++i) {
                if (i > 0) text += ' ';
                text += std::to_string(c.words[i]);
            }
            text += "\n";
        }
        if (p.options->picture) {
            for (const std::string& row : PictureRows()) text += row + "\n";
            text += "\n";
        }
    }
    std::fputs(text.c_str(), stdout);
}

}  // namespace

// The high half of a byte comes first: 0x2f gives "2f", from Digits[2] and Digits[15].
std::string WorkingRecordHex() {
    constexpr const char* Digits = "0123456789abcdef";
    std::string hex;
    for (const uint8_t byte : WorkingRecord) {
        hex += Digits[byte >> 4];
        hex += Digits[byte & 15];
    }
    return hex;
}

bool WantsRecordLongRun(const SolveOptions& o) {
    return o.part != 0 || !o.checkpointPath.empty() || !o.resumePath.empty() || o.estimate || o.progressSeconds != 0;
}

bool CountsOnTerminalLong(const SolveOptions& o, bool stderrTerminal) {
    return stderrTerminal && o.count && o.dumpPath.empty() && RecordLongRefusal(o).empty();
}

// Returns 0 both when nothing is to be resumed and when the checkpoint was read; resumePath tells
// the two apart.
int ResumeFrom(SolveOptions& options, Checkpoint& resumed) {
    if (options.resumePath.empty()) return 0;
    std::string message;
    const int status = LoadResume(options, resumed, message);
    if (status == ExitUsage) return UsageError(message);
    if (status != 0) std::fprintf(stderr, "quadr-solve: %s\n", PrintableText(message).c_str());
    return status;
}

int SolveOnBoardLong(const SolveOptions& options, const Checkpoint* resumed) {
    CatchStopSignals();  // a count on a terminal comes here with Ctrl-C caught as a whole search's
    // Taken before the board goes through the record and back, to be compared with the count
    // afterwards.
    const int squares = ShapeBox.squareCount;
    BoardToRecord();
    // Read between the two conversions, while the working record holds this board. The text is
    // what a checkpoint's problem is compared with.
    const std::string record = WorkingRecordHex();
    RecordToBoard();
    // A shape wider than the record's bitmap holds for its height loses rows in it.
    if (ShapeBox.squareCount != squares) {
        std::fprintf(stderr, "quadr-solve: the shape does not fit a problem record, which a long search keeps: "
                             "--part, --checkpoint, --resume, --progress and --estimate cannot be used\n");
        return ExitDataError;
    }
    Uncover();
    RecountAllowed();
    // The least of three bounds, and not below 0. The division rounds down: 64 squares give at
    // most 12 pieces, which leaves 4 squares free.
    const int pieces = std::max(0, std::min<int>({ShapeBox.squareCount / 5, NumLimit, AllowedCount}));
    TargetCount = static_cast<uint8_t>(pieces);
    PiecesPerSolution = TargetCount;
    FreeSolutions();
    // Compared as text, digit for digit, so any difference in the record refuses the resume before
    // a search starts.
    if (resumed != nullptr && record != resumed->problem)
        return UsageError("--resume: the problem given is not the problem of the checkpoint " + options.resumePath);
    SearchProblem problem = WorkingSearchProblem(pieces);
    if (options.distinct) PrepareClasses(problem);
    problem.threads = options.threads;
    if (options.distinct) PrepareClasses(problem);
    if (options.estimate) return EstimateRecord(options, problem);
    const int status = SolveRecordLong(options, problem, record, resumed, isatty(STDERR_FILENO) != 0);
    RestoreFlags();
    Uncover();
    return status;
}

// The text doubles as a yes or no: CountsOnTerminalLong takes an empty one to mean that the split
// can be used.
std::string RecordLongRefusal(const SolveOptions& o) {
    for (const std::string& pages : o.pages)
        if (!pages.empty()) return "the pages are of a whole search: leave out --pdf, --svg and --png with --part, --checkpoint, --resume, --progress and --estimate";
    if (o.literal) return "--literal searches in one piece: not with --part, --checkpoint, --resume, --progress or --estimate";
    return {};
}

int SolveRecordLong(const SolveOptions& options, const SearchProblem& problem, const std::string& record,
                    const Checkpoint* resumed, bool stderrTerminal) {
    LongRunSetup setup;
    setup.options = &options;
    setup.kind = "record";
    setup.problem = record;
    setup.name = options.argument;
    // A count with a limit runs as a listing too, so its coverings pass through OnCovering one at
    // a time and the sink answers for each.
    setup.listing = !options.count || options.limit != 0;
    setup.classes = options.distinct;
    setup.terminal = stderrTerminal;
    LongRun run;
    std::string message;
    // Begun before the split is made, so a run that is refused returns without that work.
    const int status = BeginLongRun(run, setup, resumed, message);
    if (status != 0) {
        std::fprintf(stderr, "quadr-solve: %s\n", message.c_str());
        return status;
    }
    RecordEngine engine;
    engine.problem = problem;
    engine.listing = setup.listing;
    engine.distinct = options.distinct;
    engine.split = SplitSearch(problem);
    std::vector<double> weights;
    // In the order of the split, since the layer looks a weight up by its subtree's index.
    for (const SearchSubtree& t : engine.split.subtrees) weights.push_back(t.weight);
    SplitEngine plug;
    // The plug holds bare pointers to engine and weights, which must outlive RunLongSearch.
    plug.context = &engine;
    plug.subtrees = engine.split.subtrees.size();
    plug.weights = &weights;
    plug.run = RunRecord;
    Printer printer{&options, CoveringPartFields(run)};
    // RunLongSearch is an argument here, so the search has ended before FinishLongRun is entered.
    return FinishLongRun(run, options, RunLongSearch(run, plug, CoveringPrinter{&printer, PrintCovering}));
}

int EstimateRecord(const SolveOptions& options, const SearchProblem& problem) {
    const SearchSplit split = SplitSearch(problem);
    // Starts as the whole split and is cut down when a part is asked for.
    SearchSplit part = split;
    if (options.parts != 0) {
        const SearchRange r = PartOfSplit(split, static_cast<int>(options.part), static_cast<int>(options.parts));
        part.subtrees.assign(split.subtrees.begin() + static_cast<ptrdiff_t>(r.first), split.subtrees.begin() + static_cast<ptrdiff_t>(r.last));
        // The copied sums are those of the whole split, so they are added up again over the part's
        // subtrees.
        part.weight = part.coverings = 0;
        for (const SearchSubtree& t : part.subtrees) {
            part.weight += t.weight;
            part.coverings += t.coverings;
        }
    }
    const SearchEstimate e = EstimateSearch(problem, part, EstimateBudget);
    // hardware_concurrency may return 0 when the number is not known; one thread is then assumed.
    const int threads = problem.threads > 0 ? problem.threads : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // With nothing timed and no time for one thread, -1 goes on in place of a time.
    const double seconds = e.timed > 0 || e.secondsOneThread > 0 ? e.seconds : -1;
    const std::string text = EstimateText(options.json, e.coverings, false, 0, seconds, threads, e.sampled);
    std::fputs(text.c_str(), stdout);
    // Output to stdout may be buffered, so a failed write can first show at the flush; its result
    // decides the exit status.
    return std::fflush(stdout) == 0 ? 0 : ExitWriteFailed;
}
