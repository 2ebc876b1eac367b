// Long searches, for any engine that splits its search into a fixed ordered list of
// subtrees: the part of the split a run searches (--part), the checkpoints and the
// resume (--checkpoint, --resume), the progress line with the share done and the time
// left (--progress), and the stop signals (Ctrl-C and SIGTERM). An engine plugs in
// through a SplitEngine record; the front end of its problems prints each covering
// through a CoveringPrinter and the closing counts from the LongRunResult.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "solve/checkpoint.h"
#include "solve/options.h"
#include "solve/progress.h"
#include "solve/subtrees.h"

// ---- The engine's side ---------------------------------------------------------------

// A subtree searched to its end, with its counts.
struct SubtreeDone {
    uint64_t index = 0;
    uint64_t coverings = 0;
    uint64_t classes = 0;
    double seconds = -1;  // its search's time on one thread; negative: not measured
};

// What an engine calls while it runs.
struct SubtreeSink {
    void* context = nullptr;
    // A covering of the subtree, the engine's own record of it handed on to the
    // printer, in the order of the search; null in a count (the engine only counts).
    // One call at a time. false stops the search.
    bool (*covering)(void* context, uint64_t subtree, const void* covering) = nullptr;
    // A subtree searched to its end: in a listing in order and before any covering of
    // a later subtree, in a count in any order. One call at a time.
    void (*done)(void* context, const SubtreeDone& done) = nullptr;
    // From the calling thread a few times a second, with what is counted so far in
    // this run (subtrees not yet done too); false stops the search.
    bool (*poll)(void* context, uint64_t coverings, uint64_t classes) = nullptr;
};

enum class EngineStop { Finished, Stopped, Error };

struct EngineRun {
    uint64_t coverings = 0;  // counted in this run, in every subtree it entered
    uint64_t classes = 0;
    EngineStop stop = EngineStop::Finished;
    std::string error;
};

// An engine's split, the same for any thread count: its subtrees, their estimated
// sizes, and its search over a set of them (in order, on the threads it was given).
struct SplitEngine {
    void* context = nullptr;
    uint64_t subtrees = 0;
    const std::vector<double>* weights = nullptr;  // per subtree; null: all alike
    EngineRun (*run)(void* context, const SubtreeSet& set, const SubtreeSink& sink) = nullptr;
};

// How the front end prints a covering (the engine's record) with its number.
struct CoveringPrinter {
    void* context = nullptr;
    void (*print)(void* context, const void* covering, uint64_t number) = nullptr;
};

// ---- The stop signals ----------------------------------------------------------------

// Catches SIGINT and SIGTERM: a search sees either at its next poll; a second of the
// same ends the program at once. Writes go on after it, so that no line is cut.
void CatchStopSignals();
// 0, SIGINT or SIGTERM: the first stop signal that came.
int StopSignal();
// The summary's word for it ("interrupt", "terminate"), null for none.
const char* StopSignalWord();
// The exit status after it: 130, 143, else 0.
int StopSignalStatus();

// ---- The run -------------------------------------------------------------------------

inline constexpr int ExitDataErrorStatus = 65;  // EX_DATAERR

// What the front end tells about its problem.
struct LongRunSetup {
    const SolveOptions* options = nullptr;
    std::string kind;     // "poly" or "record"
    std::string problem;  // the problem itself: the .poly text, the record's hex digits
    std::string name;     // as given on the command line
    bool listing = false; // the coverings go to the printer (and --limit counts them)
    bool classes = false; // the classes are counted
    bool terminal = false;  // stderr is a terminal: the progress line in place
};

struct LongRunResult {
    uint64_t coverings = 0;  // the whole run's, the coverings before a resume too
    uint64_t classes = 0;
    uint64_t listed = 0;     // the coverings numbered, those written before a resume too
    bool limited = false;    // --limit reached
    const char* stopped = nullptr;  // "interrupt", "terminate", "limit" or null
    double seconds = 0;      // the search's time, the time before a resume too
    EngineStop engineStop = EngineStop::Finished;
    std::string error;       // the engine's error, or the checkpoint's that cannot go on
    bool checkpointFailed = false;  // a checkpoint could not be written (told on stderr)
};

struct LongRun {
    LongRunSetup setup;
    std::string fingerprint;
    Checkpoint state;          // what the next checkpoint writes
    bool resumed = false;
    SubtreeRange range;        // the part
    SubtreeSet searched;       // what this run searches
    std::string checkpointPath;
    std::chrono::steady_clock::time_point start, nextCheckpoint;
    double secondsBefore = 0;  // the time before the resume
    const SplitEngine* engine = nullptr;
    CoveringPrinter printer;
    ProgressLine progress;
    double totalWeight = 0, doneWeight = 0;
    ShareModel share;          // the share done, refined as subtrees finish
    std::chrono::steady_clock::time_point lastDone;  // the last subtree done (or the start)
    uint64_t baseCoverings = 0, baseClasses = 0;  // the subtrees done before the resume
    uint64_t current = 0, writtenInCurrent = 0;  // a listing: the subtree being written
    uint64_t skipSubtree = 0, skipCount = 0;     // a resumed listing: its coverings written before
    bool anyCovering = false;
    bool limited = false;
    std::string checkpointError;
    std::mutex lock;           // the sink's calls, the polls' checkpoints
};

// Reads the checkpoint of --resume (none: 0 and nothing read) and takes from it the
// problem and the options that change the result; a problem or such options given as
// well must be the same. 0, else the exit status (64 a command line that does not
// fit, 65, 66) with the message. kind and problem come back for the front end to read.
int LoadResume(SolveOptions& options, Checkpoint& checkpoint, std::string& message);

// Prints "quadr-solve: MESSAGE" on stderr and gives back the status.
int ReportFailure(const std::string& message, int status);

// Whether the options ask for a run through the split: a part, a checkpoint, a
// resume, the progress line (or stderr a terminal in a count).
bool WantsLongRun(const SolveOptions& options, bool stderrTerminal);

// Sets the run up (resumed from the checkpoint when given). 0, else the exit status
// with the message.
int BeginLongRun(LongRun& run, const LongRunSetup& setup, const Checkpoint* resumed, std::string& message);

// Searches the subtrees that the part and the checkpoint leave, printing the coverings
// through the printer, and writes the last checkpoint; the progress line is cleared.
LongRunResult RunLongSearch(LongRun& run, const SplitEngine& engine, const CoveringPrinter& printer);

// The summary's JSON fields of a part run (",\"part\":K,\"parts\":N,\"problem\":\"HEX\""),
// and those of each covering (",\"part\":K"); empty outside part runs.
std::string SummaryPartFields(const LongRun& run);
std::string CoveringPartFields(const LongRun& run);

// The estimate's output: a line of text or one JSON object; the count's likely range
// with it when low is not negative.
std::string EstimateText(bool json, double coverings, bool withClasses, double classes, double seconds, int threads,
                         double sampledSeconds, double low = -1, double high = -1);
