// The long-search layer: plans the subtrees a run searches, numbers and prints the
// coverings of a listing (those written before a resume are passed over), keeps the
// state of the subtrees done, writes the checkpoints, shows the progress line, and
// catches the stop signals.
#include "solve/longrun.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "files/fileio.h"
#include "solve/fingerprint.h"

#ifndef QUADR_VERSION
// This text is stored in each checkpoint, and a resume compares it with the running program's own.
#define QUADR_VERSION "unknown"
#endif

namespace {

constexpr int ExitUsage = 64;
constexpr int ExitInterrupted = 130;   // 128 + SIGINT
constexpr int ExitTerminated = 143;    // 128 + SIGTERM
// Marks run.current and run.skipSubtree as unset, so that the first covering to arrive opens a new
// subtree and a fresh run passes over nothing.
constexpr uint64_t NoSubtree = UINT64_MAX;

// The one thing the signal handler touches. Locks and output are not permitted in a handler, so it
// leaves a number here and OnPoll acts on it later.
volatile std::sig_atomic_t FirstStop = 0;

// The first signal decides the word and the exit status: SIGINT followed by SIGTERM still ends
// with 130.
void OnStopSignal(int signal) {
    if (FirstStop == 0) FirstStop = signal;
}

using Clock = std::chrono::steady_clock;

// A sum with a duration in double does not convert back to the clock's time point by itself, hence
// the cast to its own ticks.
Clock::duration Seconds(double s) {
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

// Without weights, or past their end, a subtree weighs 1, which turns shares of weight into shares
// of the number of subtrees. It reads run.engine, so RunLongSearch must have set that first.
double WeightOf(const LongRun& run, uint64_t subtree) {
    const std::vector<double>* w = run.engine->weights;
    return w != nullptr && subtree < w->size() ? (*w)[subtree] : 1.0;
}


// The first subtree of the part not done yet.
uint64_t NextSubtree(const LongRun& run) {
    // When nothing is left the end of the range is returned, one past its last subtree.
    const SubtreeSet left = RangeWithout(run.range, run.state.done);
    return left.empty() ? run.range.end : left.front().begin;
}

// Notes standard output as it stands, everything written out first.
void NoteOutput(Checkpoint& state) {
    // The flush must precede fstat: bytes still in the stdio buffer are missing from st_size, and
    // a resume would then cut off output that the checkpoint counts as written.
    std::fflush(stdout);
    struct stat s;
    // A pipe or a terminal has no length to return to, so it is stored as "none".
    state.outputFile = fstat(STDOUT_FILENO, &s) == 0 && S_ISREG(s.st_mode);
    if (!state.outputFile) return;
    state.outputDevice = static_cast<uint64_t>(s.st_dev);
    state.outputInode = static_cast<uint64_t>(s.st_ino);
    state.outputLength = static_cast<uint64_t>(s.st_size);
}

// Writes the checkpoint of the state now (the lock held); a failure is told once on
// stderr and kept for the end.
void WriteState(LongRun& run) {
    if (run.checkpointPath.empty()) return;
    Checkpoint& s = run.state;
    // The time of earlier runs is added, so the stored seconds cover the whole search through any
    // number of resumes.
    s.seconds = run.secondsBefore + std::chrono::duration<double>(Clock::now() - run.start).count();
    if (s.listing) {
        s.next = NextSubtree(run);
        s.nextWritten = run.current == s.next ? run.writtenInCurrent : 0;
    }
    NoteOutput(s);
    const std::string error = WriteCheckpoint(run.checkpointPath, s);
    // The message appears for the first failure alone, while the latest error is kept for
    // RunLongSearch to report as checkpointFailed.
    if (!error.empty() && run.checkpointError.empty()) {
        std::fprintf(stderr, "quadr-solve: the checkpoint cannot be written: %s\n", error.c_str());
    }
    if (!error.empty()) run.checkpointError = error;
    // Set after a failure as well, so a disk that refuses the file is tried again after the usual
    // interval and not at each poll.
    run.nextCheckpoint = Clock::now() + Seconds(run.setup.options->checkpointEvery);
}

// Called by the engine for each covering of a listing; false asks it to stop. The coverings of one
// subtree must arrive together and in the same order in each run, since a resume recognises those
// already printed by their count within the subtree.
bool OnCovering(void* context, uint64_t subtree, const void* covering) {
    LongRun& run = *static_cast<LongRun*>(context);
    std::lock_guard<std::mutex> hold(run.lock);
    if (subtree != run.current) {
        run.current = subtree;
        run.writtenInCurrent = 0;
    }
    ++run.writtenInCurrent;
    ++run.state.listed;
    // The coverings of the subtree a resume goes on from that were written before it.
    const bool written = subtree == run.skipSubtree && run.writtenInCurrent <= run.skipCount;
    // Passed-over coverings still take their numbers. If the checkpoint says 20 listed with 3 of
    // them in subtree 7, counting restarts at 17, the first three of subtree 7 become 18 to 20
    // unprinted, and the fourth is printed as 21.
    if (!written && run.printer.print != nullptr) run.printer.print(run.printer.context, covering, run.state.listed);
    const unsigned long limit = run.setup.options->limit;
    // The test follows the printing, so with a limit of 20 the twentieth covering is still shown.
    // A limit of 0 means none.
    if (limit != 0 && run.state.listed >= limit) {
        run.limited = true;
        return false;
    }
    return true;
}

void OnDone(void* context, const SubtreeDone& done) {
    LongRun& run = *static_cast<LongRun*>(context);
    std::lock_guard<std::mutex> hold(run.lock);
    // A subtree reported twice would otherwise add its coverings, classes and weight twice.
    if (InSet(run.state.done, done.index)) return;
    AddToSet(run.state.done, done.index);
    run.state.coverings += done.coverings;
    run.state.classes += done.classes;
    run.doneWeight += WeightOf(run, done.index);
    // The work of the subtree: its time as the engine measured it, else the time since
    // the subtree done before it (on several threads a fraction of its time, the same
    // fraction for all, which is all the share's ratios need).
    const Clock::time_point now = Clock::now();
    const double work = done.seconds >= 0 ? done.seconds : std::chrono::duration<double>(now - run.lastDone).count();
    run.lastDone = now;
    ShareDone(run.share, done.index, WeightOf(run, done.index), work);
}

bool OnPoll(void* context, uint64_t coverings, uint64_t classes) {
    LongRun& run = *static_cast<LongRun*>(context);
    // A stop only ends the search here. The last checkpoint is written by RunLongSearch once the
    // engine has returned.
    if (FirstStop != 0) return false;
    std::lock_guard<std::mutex> hold(run.lock);
    // The counts from the engine begin at zero in each run, so those of the checkpoint are added
    // for display.
    ShowProgress(run.progress, ShareNow(run.share), run.baseCoverings + coverings, run.setup.classes, run.baseClasses + classes,
                 run.secondsBefore);
    if (!run.checkpointPath.empty() && Clock::now() >= run.nextCheckpoint) WriteState(run);
    return true;
}

// A problem given with --resume: it must be the checkpoint's.
std::string SameProblem(const SolveOptions& options, const Checkpoint& c) {
    if (options.source == SolveOptions::Source::None) return {};
    // A pentomino problem given is compared once it is on the board (SolveLong).
    if (c.kind == "record" && options.source != SolveOptions::Source::None) return {};
    if (c.kind != "poly" || options.source != SolveOptions::Source::File)
        return "--resume takes the problem from the checkpoint: give none, or the same";
    Bytes data;
    const FileError error = ReadFileBytes(options.argument, size_t{64} << 20, data);
    // The comparison is byte by byte: a file describing the same shape with other spacing or line
    // ends is refused.
    if (Failed(error) || std::string(data.begin(), data.end()) != c.problem)
        return "--resume: " + options.argument + " is not the problem of the checkpoint " + options.resumePath;
    return {};
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action = {};
    action.sa_handler = OnStopSignal;
    // SA_RESETHAND restores the default action once a signal has been caught, so a second Ctrl-C
    // ends the process at once, without a final checkpoint. SA_RESTART lets interrupted system
    // calls that support it continue instead of failing with EINTR.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int StopSignal() { return FirstStop; }

// Null means that no signal came; callers must test for it before making a string of the result.
const char* StopSignalWord() {
    if (FirstStop == SIGINT) return "interrupt";
    if (FirstStop == SIGTERM) return "terminate";
    return nullptr;
}

int StopSignalStatus() {
    if (FirstStop == SIGINT) return ExitInterrupted;
    if (FirstStop == SIGTERM) return ExitTerminated;
    return 0;
}

// Hands the status back so that a caller can report and return in one statement.
int ReportFailure(const std::string& message, int status) {
    std::fprintf(stderr, "quadr-solve: %s\n", message.c_str());
    return status;
}

// Reads the checkpoint, compares it with whatever the command line gave as well, and only then
// overwrites options. The first disagreement found is the one reported. Without a resume path it
// returns 0 and changes nothing.
int LoadResume(SolveOptions& options, Checkpoint& checkpoint, std::string& message) {
    if (options.resumePath.empty()) return 0;
    const int status = ReadCheckpoint(options.resumePath, QUADR_VERSION, checkpoint, message);
    if (status != 0) return status;
    std::string why = SameProblem(options, checkpoint);
    const std::string given = ResultOptionsText(options);
    // Result options may be left out on a resume, but if given they must match the stored text
    // exactly, because they are part of the fingerprint.
    if (why.empty() && !given.empty() && given != checkpoint.options)
        why = "--resume takes the options that change the result from the checkpoint (" +
              (checkpoint.options.empty() ? std::string("none") : checkpoint.options) + "), not " + given;
    if (why.empty() && options.part != 0 && (options.part != checkpoint.part || options.parts != checkpoint.parts))
        why = "--resume: the checkpoint is of " +
              (checkpoint.parts == 0 ? std::string("the whole search")
                                     : "part " + std::to_string(checkpoint.part) + "/" + std::to_string(checkpoint.parts));
    if (!why.empty()) {
        message = why;
        return ExitUsage;
    }
    // Parsed into a separate object, so that unknown options leave the caller's untouched. The
    // fields are then copied singly, which keeps command-line settings such as the checkpoint path
    // and the progress interval.
    SolveOptions fromFile;
    if (!TakeResultOptions(checkpoint.options, fromFile)) {
        message = PrintableText(options.resumePath) + ": not a checkpoint this program can resume: unknown options \"" +
                  PrintableText(checkpoint.options) + "\"";
        return ExitDataErrorStatus;
    }
    options.count = fromFile.count;
    options.distinct = fromFile.distinct;
    options.bothImages = fromFile.bothImages;
    options.literal = fromFile.literal;
    options.words = fromFile.words;
    options.picture = fromFile.picture;
    options.json = fromFile.json;
    options.limit = fromFile.limit;
    options.part = checkpoint.part;
    options.parts = checkpoint.parts;
    // Unless another path is given, the run goes on writing to the checkpoint it was resumed from.
    if (options.checkpointPath.empty()) options.checkpointPath = options.resumePath;
    if (options.source == SolveOptions::Source::None) {
        options.source = checkpoint.kind == "poly" ? SolveOptions::Source::File : SolveOptions::Source::Record;
        options.argument = checkpoint.kind == "poly" ? checkpoint.name : checkpoint.problem;
    }
    return 0;
}

bool WantsLongRun(const SolveOptions& o, bool stderrTerminal) {
    return o.part != 0 || !o.checkpointPath.empty() || !o.resumePath.empty() || o.progressSeconds != 0 || stderrTerminal;
}

// Must come before RunLongSearch, and with a resume after LoadResume, whose options it hashes. The
// setup keeps a pointer to the options, so these must outlive the run.
int BeginLongRun(LongRun& run, const LongRunSetup& setup, const Checkpoint* resumed, std::string& message) {
    run.setup = setup;
    const SolveOptions& o = *setup.options;
    const std::string options = ResultOptionsText(o);
    run.fingerprint = ProblemFingerprint(setup.kind, setup.problem, options);
    Checkpoint& s = run.state;
    s.version = QUADR_VERSION;
    s.fingerprint = run.fingerprint;
    s.kind = setup.kind;
    s.problem = setup.problem;
    s.name = setup.name;
    s.options = options;
    s.part = o.part;
    s.parts = o.parts;
    s.listing = setup.listing;
    run.checkpointPath = o.checkpointPath;
    run.current = NoSubtree;
    run.skipSubtree = NoSubtree;
    run.progress = MakeProgressLine(setup.terminal, o.progressSeconds);
    if (resumed == nullptr) return 0;
    // For a pentomino record this is the comparison that SameProblem left open: a different
    // problem on the board gives a different fingerprint.
    if (resumed->fingerprint != run.fingerprint || resumed->listing != setup.listing) {
        message = PrintableText(o.resumePath) + ": the checkpoint is of another problem";
        return ExitDataErrorStatus;
    }
    run.resumed = true;
    s.subtrees = resumed->subtrees;
    s.done = resumed->done;
    s.coverings = resumed->coverings;
    s.classes = resumed->classes;
    // Kept apart from the state's counts, which grow with each finished subtree; the base stays
    // fixed for the whole run.
    run.baseCoverings = resumed->coverings;
    run.baseClasses = resumed->classes;
    s.next = resumed->next;
    s.nextWritten = resumed->nextWritten;
    if (resumed->listing) {
        run.skipSubtree = resumed->next;
        run.skipCount = resumed->nextWritten;
    }
    // The numbers go on from the first covering of the subtree it goes on from.
    s.listed = resumed->listed - resumed->nextWritten;
    run.secondsBefore = resumed->seconds;
    // Standard output still the file it was: cut back to its length at the checkpoint,
    // so that what a killed run wrote after it is written once more, once.
    if (resumed->outputFile) {
        // Anything still buffered has to go out before the cut, or it would land after it.
        std::fflush(stdout);
        struct stat st;
        // Device and inode together identify the file, so output sent to another file is never
        // shortened.
        if (fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_dev) == resumed->outputDevice &&
            static_cast<uint64_t>(st.st_ino) == resumed->outputInode) {
            if (static_cast<uint64_t>(st.st_size) >= resumed->outputLength) {
                // Truncating does not move the write position. Without the seek, a file cut from
                // 5000 to 4200 bytes could be continued at 5000, with zero bytes filling the gap.
                if (ftruncate(STDOUT_FILENO, static_cast<off_t>(resumed->outputLength)) != 0 ||
                    lseek(STDOUT_FILENO, static_cast<off_t>(resumed->outputLength), SEEK_SET) < 0) {
                    message = std::string("cannot cut standard output back to the checkpoint: ") + std::strerror(errno);
                    return ExitDataErrorStatus;
                }
            } else {
                std::fprintf(stderr, "quadr-solve: standard output is shorter than at the checkpoint; going on at its end\n");
            }
        }
    }
    return 0;
}

LongRunResult RunLongSearch(LongRun& run, const SplitEngine& engine, const CoveringPrinter& printer) {
    LongRunResult result;
    run.engine = &engine;
    run.printer = printer;
    const SolveOptions& o = *run.setup.options;
    // Subtrees are known by index alone, and an index names the same work only in a split of the
    // same size.
    if (run.resumed && run.state.subtrees != engine.subtrees) {
        result.engineStop = EngineStop::Error;
        result.error = PrintableText(o.resumePath) + ": the checkpoint's split has " + std::to_string(run.state.subtrees) +
                       " subtrees, the search " + std::to_string(engine.subtrees);
        return result;
    }
    run.state.subtrees = engine.subtrees;
    const std::vector<double> none;
    run.range = PartOfSplit(engine.subtrees, engine.weights != nullptr ? *engine.weights : none, o.part, o.parts);
    // The done subtrees are taken out here, so the engine is handed only what remains of this
    // part.
    run.searched = RangeWithout(run.range, run.state.done);
    run.totalWeight = 0;
    run.doneWeight = 0;
    run.share = MakeShareModel(run.range.begin, run.range.end, engine.weights);
    for (uint64_t i = run.range.begin; i < run.range.end; ++i) {
        const double w = WeightOf(run, i);
        run.totalWeight += w;
        if (InSet(run.state.done, i)) {
            run.doneWeight += w;
            // The checkpoint holds one total time and none for single subtrees, so -1 is passed as
            // the work of those finished earlier.
            ShareDone(run.share, i, w, -1);
        }
    }
    // Taken after the loop has entered the earlier subtrees, so the progress line starts from the
    // share already reached.
    run.progress.baseShare = ShareNow(run.share);
    run.progress.lastShare = run.progress.baseShare;
    run.start = Clock::now();
    run.lastDone = run.start;
    run.nextCheckpoint = run.start + Seconds(o.checkpointEvery);
    SubtreeSink sink;
    sink.context = &run;
    // A count hands the engine no covering procedure: its coverings are only counted.
    sink.covering = run.setup.listing ? OnCovering : nullptr;
    sink.done = OnDone;
    sink.poll = OnPoll;
    EngineRun ran;
    // A listing that reached its limit before the resume lists no more.
    const bool limitReached = run.setup.listing && o.limit != 0 && run.state.listed + run.state.nextWritten >= o.limit;
    if (limitReached) {
        run.limited = true;
        // BeginLongRun had taken these coverings off to count them again, which will not happen
        // now. With a limit of 20 and 3 written in the next subtree, 17 becomes 20 again.
        run.state.listed += run.state.nextWritten;
        run.skipSubtree = NoSubtree;
    }
    if (!run.searched.empty() && !limitReached) ran = engine.run(engine.context, run.searched, sink);
    if (limitReached) ran.stop = EngineStop::Stopped;
    {
        std::lock_guard<std::mutex> hold(run.lock);
        ClearProgress(run.progress);
        // After an engine error the previous checkpoint stays as it is. A finish, a limit or a
        // signal writes a last one, whatever the interval.
        if (ran.stop != EngineStop::Error) WriteState(run);
    }
    result.engineStop = ran.stop;
    result.error = ran.error;
    result.limited = run.limited;
    result.listed = run.state.listed;
    result.seconds = run.secondsBefore + std::chrono::duration<double>(Clock::now() - run.start).count();
    const bool whole = ran.stop == EngineStop::Finished;
    // A finished search takes the sums over its done subtrees. A stopped one takes the engine's
    // own counts on top of the base, for example 100 from the checkpoint and 40 from this run to
    // make 140.
    result.coverings = whole ? run.state.coverings : run.baseCoverings + ran.coverings;
    result.classes = whole ? run.state.classes : run.baseClasses + ran.classes;
    // The limit comes first, so a signal arriving as the limit is reached does not change the
    // reason given.
    if (run.limited) result.stopped = "limit";
    else if (ran.stop == EngineStop::Stopped) result.stopped = StopSignalWord() != nullptr ? StopSignalWord() : "interrupt";
    result.checkpointFailed = !run.checkpointError.empty();
    return result;
}

// The text starts with a comma and has no braces, as it is meant to go inside a JSON object after
// another field. A search that is not split adds nothing.
std::string SummaryPartFields(const LongRun& run) {
    if (run.state.parts == 0) return {};
    return ",\"part\":" + std::to_string(run.state.part) + ",\"parts\":" + std::to_string(run.state.parts) +
           ",\"problem\":\"" + run.fingerprint + "\"";
}

std::string CoveringPartFields(const LongRun& run) {
    if (run.state.parts == 0) return {};
    return ",\"part\":" + std::to_string(run.state.part);
}

std::string EstimateText(bool json, double coverings, bool withClasses, double classes, double seconds, int threads,
                         double sampledSeconds, double low, double high) {
    char text[512];
    // A negative low means that no range is known, and a high below low drops the range too. In
    // the same way, negative seconds stand for a time not measured.
    const bool range = low >= 0 && high >= low;
    if (json) {
        // The buffer is reused for each piece, so each must be appended to line before the next is
        // formatted. Format %.0f writes whole numbers without an exponent, however large.
        std::snprintf(text, sizeof text, "{\"type\":\"estimate\",\"solutions\":%.0f", coverings);
        std::string line = text;
        if (range) {
            std::snprintf(text, sizeof text, ",\"low\":%.0f,\"high\":%.0f", low, high);
            line += text;
        }
        if (withClasses) {
            std::snprintf(text, sizeof text, ",\"distinct\":%.0f", classes);
            line += text;
        }
        if (seconds >= 0) std::snprintf(text, sizeof text, ",\"seconds\":%.1f", seconds);
        else std::snprintf(text, sizeof text, ",\"seconds\":null");
        line += text;
        std::snprintf(text, sizeof text, ",\"threads\":%d,\"sampled\":%.3f}\n", threads, sampledSeconds);
        return line + text;
    }
    // Three significant digits suit an estimate: 432.1 is shown as 432, and 1234567 as 1.23e+06.
    auto about = [](double v) {
        char n[64];
        std::snprintf(n, sizeof n, "%.3g", v);
        return std::string(n);
    };
    std::string line = "estimate: about " + about(coverings) + " coverings";
    if (range) line += " (likely " + about(low) + " to " + about(high) + ")";
    if (withClasses) line += ", about " + about(classes) + " distinct";
    const std::string on = " on " + std::to_string(threads) + (threads == 1 ? " thread" : " threads");
    // The thread count belongs to the time, so it is left out of the sentence when no time was
    // measured.
    line += seconds >= 0 ? ", about " + DurationText(seconds) + on : ", the time not measured (no sampled subtree ended)";
    char tail[64];
    std::snprintf(tail, sizeof tail, " (sampled for %.1f s)\n", sampledSeconds);
    return line + tail;
}
