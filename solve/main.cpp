// quadr-solve: the batch companion of the interactive program. It puts one problem on
// the board (a record in hexadecimal, an entry of the example library, a text problem
// file or a binary problem file, from a name or from standard input), runs the
// program's own covering search on it with no screen, prints what was asked for each
// accepted covering and ends with the line "solutions: N". It can also only count the
// coverings, past the store's cap, and count them up to the symmetries of the shape;
// JSON output is for scripts. The command line is read into a SolveOptions record
// (solve/options.h). Standard output holds only data, and a write to it that
// fails ends the program with the write error of its other outputs.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "files/bin.h"
#include "files/fileio.h"
#include "files/pdt.h"
#include "model/board.h"
#include "model/examples.h"
#include "model/params.h"
#include "model/pieces.h"
#include "print/pages.h"
#include "print/print.h"
#include "screen/platform/headless.h"
#include "solver/classes.h"
#include "solver/engine.h"
#include "solver/store.h"
#include "solver/symmetry.h"
#include "solver/working.h"
#include "solve/listing.h"
#include "solve/longrun.h"
#include "solve/merge.h"
#include "solve/options.h"
#include "solve/poly.h"
#include "solve/program.h"
#include "solve/record_long.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ExitSolved = 0;
constexpr int ExitUsage = 64;         // EX_USAGE of sysexits.h, as quadr gives it
constexpr int ExitInterrupted = 130;  // 128 + SIGINT, as a shell reports it
constexpr int SquaresPerPiece = 5;  // a pentomino's
constexpr int ExitNoMemory = 203;

// What the command line asked for.
SolveOptions Opt;

// Ends with a message on stderr and the usage exit code.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "quadr-solve: %s\nTry 'quadr-solve --help' for more information.\n",
                 PrintableText(message).c_str());
    std::exit(ExitUsage);
}

// Ends with a run-time error: the message on stderr, its number the exit code.
[[noreturn]] void FailWith(int number, const std::string& message) {
    std::fprintf(stderr, "quadr-solve: Runtime error %d: %s\n", number, PrintableText(message).c_str());
    std::exit(number);
}

// Ends with a failed file operation's run-time error line on stderr, its number the
// exit code.
[[noreturn]] void EndWithError(const FileError& error) {
    std::fprintf(stderr, "%s\n", RunErrorLine(error).c_str());
    std::exit(error.number);
}

// A page run that cannot go on: the search's workers stopped, then the run-time error.
[[noreturn]] void OnPagesFailed(const FileError& error) {
    StopSearchWorkers();
    EndWithError(error);
}

// The file being read, named in the message when its reader gives up.
std::string LoadingPath;

// A reader that gives up: its exit code and its run-time error line (none for a 24th
// shape line) become quadr-solve's own; also any end through the platform while a
// file is read.
[[noreturn]] void OnReaderExit(int code, const char* line) {
    std::string why = line != nullptr && *line != '\0' ? line : "";
    if (why.empty()) why = code == ExitTooManyShapeLines ? "more than 23 shape lines" : "exit code " + std::to_string(code);
    std::fprintf(stderr, "quadr-solve: %s: cannot be read: %s\n", PrintableText(LoadingPath).c_str(), why.c_str());
    std::exit(code);
}

// The store ran out of memory: the solutions found so far cannot be counted on.
// The search's workers are stopped first: the exit frees what they read.
void OnOutOfMemory() {
    LeaveIfSearchWorker();
    StopSearchWorkers();
    std::fprintf(stderr, "quadr-solve: out of memory\n");
    std::exit(ExitNoMemory);
}

// A write to standard output failed (a full disk, a file-size limit, a closed
// terminal): the output is cut, so the program ends with the write error of its
// other outputs, the search's workers stopped first.
[[noreturn]] void OutputFailed(int err) {
    StopSearchWorkers();
    FailWith(ErrWrite, std::string("cannot write standard output: ") + std::strerror(err));
}

// Writes text to standard output; a failed write ends the program.
void Emit(const std::string& text) {
    if (text.empty()) return;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) OutputFailed(errno != 0 ? errno : EIO);
}

// Everything still buffered for standard output written; a failed write ends the program.
void FlushOutput() {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) OutputFailed(errno != 0 ? errno : EIO);
}

// An entry of the example library or a count, as a number of digits alone.
unsigned long ParseNumber(const char* option, const std::string& text, unsigned long min) {
    unsigned long n = 0;
    if (!ParseDecimal(text.c_str(), min, ULONG_MAX, n))
        Fail(std::string(option) + " needs a number of at least " + std::to_string(min) + ", not \"" + text + "\"");
    return n;
}

// A path as seen from the starting directory, since reading a problem file moves
// into the file's own directory; "-" stays standard output.
std::string FromHere(const std::string& path) {
    if (path.empty() || path[0] == '/' || path == StandardStream) return path;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) FailWith(IoErrorNumber(errno, false), std::string("the current directory: ") + std::strerror(errno));
    return std::string(here) + "/" + path;
}

// The prefix of the SVG or PNG page files: the name given, less the kind's extension
// (".svg", ".png") in any case.
std::string PagePrefix(std::string name, std::string_view extension) {
    if (HasExtension(name, extension.data())) name.resize(name.size() - extension.size());
    return name;
}

// The page options' kinds, for a message: --pdf, --svg, --png.
constexpr const char* PageKindNames[] = {"PDF", "SVG", "PNG"};

// Reads the command line into Opt; --help and --version are answered here.
void ParseArguments(int argc, char** argv) {
    const std::string why = ParseSolveOptions(argc, argv, Opt);
    if (!why.empty()) Fail(why);
    if (Opt.help) {
        Emit(SolveUsageText());
        FlushOutput();
        std::exit(ExitSolved);
    }
    if (Opt.version) {
        Emit(std::string("quadr-solve ") + QUADR_VERSION + "\n");
        FlushOutput();
        std::exit(ExitSolved);
    }
    // A FIFO or a device named for the SVG pages takes them as one document, as
    // standard output does; any other name is the prefix of the page files.
    if (Opt.pages[1] != StandardStream && !IsStreamName(Opt.pages[1])) Opt.pages[1] = PagePrefix(Opt.pages[1], ".svg");
    Opt.pages[2] = PagePrefix(Opt.pages[2], ".png");
    for (std::string& pages : Opt.pages) pages = FromHere(pages);
    PageLetters = Opt.letters;
    IgnoreSymmetric = !Opt.bothImages;
}

// The working record from hexadecimal digits; blanks, line ends and colons between
// them are allowed, so that the lines of a hex dump (xxd -p, od -An -tx1) can be
// given as they stand.
void LoadRecord(const std::string& hex) {
    std::string digits;
    for (char c : hex) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ':') continue;
        if (HexDigitValue(c) < 0) Fail(std::string("--record: \"") + c + "\" is not a hexadecimal digit");
        digits += c;
    }
    if (digits.size() != 2 * ProblemRecordSize)
        Fail("--record needs " + std::to_string(ProblemRecordSize) + " bytes (" + std::to_string(2 * ProblemRecordSize) +
             " hexadecimal digits), got " + std::to_string(digits.size()) + " digits");
    for (int i = 0; i < ProblemRecordSize; ++i)
        WorkingRecord[static_cast<size_t>(i)] = static_cast<uint8_t>(HexDigitValue(digits[2 * static_cast<size_t>(i)]) * 16 +
                                                                     HexDigitValue(digits[2 * static_cast<size_t>(i) + 1]));
    RecordToBoard();
}

// Entry n of the example library.
void LoadExample(const std::string& text) {
    InitExamples();
    const unsigned long n = ParseNumber("--example", text.c_str(), 1);
    if (ExampleCount == 0) Fail("the example library is empty");
    if (n > ExampleCount) Fail("--example: the library has entries 1 to " + std::to_string(ExampleCount));
    CopyExample(static_cast<int>(n));
    RecordToBoard();
}

// The most bytes a problem file can hold, of either kind.
constexpr size_t MaxProblemBytes = MaxPdtFileSize > MaxBinFileSize ? MaxPdtFileSize : MaxBinFileSize;

// Standard input to its end, at most one byte more than any problem file holds.
Bytes ReadStandardInput() {
    Bytes data;
    uint8_t block[65536];
    for (;;) {
        const ssize_t n = read(STDIN_FILENO, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) FailWith(IoErrorNumber(errno, false), std::string("cannot read standard input: ") + std::strerror(errno));
        if (n == 0) return data;
        data.insert(data.end(), block, block + n);
        if (data.size() > MaxProblemBytes) FailWith(ErrRead, "standard input: larger than any problem file");
    }
}

// A problem from standard input: a text or binary problem file, as --pdt or --bin
// says, or else binary when its bytes read as a binary problem file and text otherwise
// (a text file never starts with the width byte of a record and its exact length).
void LoadStandardInput() {
    const Bytes data = ReadStandardInput();
    FileName.clear();
    ClearBoard();
    BinContents contents;
    const bool binary = Opt.kind == SolveOptions::FileKind::Binary ||
                        (Opt.kind == SolveOptions::FileKind::ByName && ParseBin(data.data(), data.size(), contents) == BinFault::None);
    if (binary) {
        const BinFault fault = ParseBin(data.data(), data.size(), contents);
        if (fault != BinFault::None) FailWith(ErrRead, std::string("standard input: ") + BinFaultText(fault));
        StoreBinContents(contents);
        FreeSolutions();
        SolutionCount = 0;
        return;
    }
    PdtProblem problem;
    if (ParsePdt(data.data(), data.size(), problem) == PdtResult::TooManyShapeLines) {
        std::fprintf(stderr, "quadr-solve: standard input: cannot be read: more than 23 shape lines\n");
        std::exit(ExitTooManyShapeLines);
    }
    StorePdtProblem(problem);
}

// A text or binary problem file, read by the program's own readers from the file's
// directory under its base name.
void LoadFile(const std::string& path) {
    if (path == StandardStream) return LoadStandardInput();
    const bool pdt = Opt.kind == SolveOptions::FileKind::Text ||
                     (Opt.kind == SolveOptions::FileKind::ByName && EndsWithNoCase(path, ".pdt"));
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
        if (chdir(dir.c_str()) != 0) {
            const int err = errno;
            FailWith(err == ENOENT ? ErrPathNotFound : IoErrorNumber(err, false), dir + ": " + std::strerror(err));
        }
    }
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const bool named = EndsWithNoCase(name, pdt ? ".pdt" : ".bin");
    FileName = named ? name.substr(0, name.size() - 4) : name;
    ClearBoard();
    LoadingPath = path;
    HeadlessSetExitHandler(OnReaderExit);
    // The name as given comes first; another case of it is read only when it is
    // missing. A kind told by --pdt or --bin reads exactly the name given.
    PickedFileName = name;
    const bool byName = named && Opt.kind == SolveOptions::FileKind::ByName;
    const FileError error = pdt ? (byName ? ReadProblemFile() : ReadProblemFrom(name))
                                : (byName ? ReadBinFile() : ReadBinFrom(name));
    if (Failed(error)) OnReaderExit(error.number, error.text.empty() ? "" : RunErrorLine(error).c_str());
    if (!pdt) {
        FreeSolutions();
        SolutionCount = 0;
    }
    HeadlessSetExitHandler(nullptr);
}

// How the search went, for the progress line and the closing counts.
struct RunRecord {
    uint64_t classes;  // coverings that were the first of their class
    bool limited;      // --limit stopped the search
    uint64_t counted;  // coverings accepted so far in a count
    bool stoppedAtPoll;  // a poll stopped the search for a Ctrl-C
    bool stoppedInHook;  // the covering hook stopped the search for a Ctrl-C
    bool showProgress; // a count with stderr on a terminal
    bool progressShown;
    unsigned polls;
    Clock::time_point start, nextProgress;
};
RunRecord Run;

// Set by SIGINT.
volatile std::sig_atomic_t Interrupted = 0;

// True, and noted, when a Ctrl-C has come: a covering hook stops the search at once.
bool StopForInterrupt() {
    if (Interrupted == 0) return false;
    Run.stoppedInHook = true;
    return true;
}

constexpr unsigned PollsPerClock = 64;  // polls between two looks at the clock
constexpr auto ProgressDelay = std::chrono::seconds(1);
constexpr auto ProgressInterval = std::chrono::milliseconds(250);

// The accepted coverings so far: the store's counter, or the count of a count-only search.
uint64_t Reported() { return Opt.count ? Run.counted : SolutionCount; }

// Prints the covering now on the board, whose placement words are given, as asked:
// all of it in one write, so that a Ctrl-C never cuts it.
void ListCovering(const uint16_t* words, int n) {
    if (Opt.json) return Emit(JsonCovering(words, n, Reported(), Opt.distinct, Run.classes));
    std::string text;
    if (Opt.words) {
        for (int i = 0; i < n; ++i) {
            if (i > 0) text += ' ';
            text += std::to_string(words[i]);
        }
        text += "\n";
    }
    if (Opt.picture) {
        for (const std::string& row : PictureRows()) text += row + "\n";
        text += "\n";
    }
    Emit(text);
}

// Takes each accepted covering: judges its class, lists it as asked; false once the
// limit is reached or a Ctrl-C has come (the covering listed before).
bool OnCovering() {
    const int n = TargetCount;
    uint16_t words[PieceCount];
    if (Opt.distinct || !Opt.count)
        for (int i = 0; i < n; ++i) words[i] = EncodePlacement(i);
    if (Opt.distinct) {
        if (!FirstOfClass(words, n)) return !StopForInterrupt();
        ++Run.classes;
    }
    if (!Opt.count) ListCovering(words, n);
    const uint64_t listed = Opt.distinct ? Run.classes : Reported();
    if (Opt.limit != 0 && listed >= Opt.limit) {
        Run.limited = true;
        return false;
    }
    return !StopForInterrupt();
}

// Marks a Ctrl-C; the search sees it at its next poll. A second one ends the program.
void OnInterrupt(int) { Interrupted = 1; }

// Puts a view's position on the board and into the placement array.
void TakePosition(const SearchView& view) {
    view.paint(view.engine, Board, PlacementArray);
    StackSize = static_cast<uint16_t>(EntryWords * view.placed);
}

// The search's covering: stored when listing (false once the store is full), with
// the board and the placement array holding it, then listed by OnCovering.
bool TakeCovering(void*, const uint16_t* words, int n, const SearchView& view) {
    bool room = true;
    if (Opt.count) {
        ++Run.counted;
    } else {
        ++SolutionCount;
        uint16_t* stored = NewSolutionWords(n);
        std::copy(words, words + n, stored);
        room = SolutionCount < MaxSolutions;
    }
    TakePosition(view);
    return OnCovering() && room;
}

// The search's polls: a Ctrl-C stops it, and the progress line of a long count is
// kept up to date.
SearchPoll OnPoll(void*, const SearchView& view) {
    if (Interrupted != 0) {
        Run.stoppedAtPoll = true;
        return SearchPoll::StopNow;
    }
    if (!Run.showProgress || ++Run.polls % PollsPerClock != 0) return SearchPoll::Continue;
    const Clock::time_point now = Clock::now();
    if (now < Run.nextProgress) return SearchPoll::Continue;
    Run.nextProgress = now + ProgressInterval;
    Run.progressShown = true;
    const double seconds = std::chrono::duration<double>(now - Run.start).count();
    const uint64_t counted = std::max(Reported(), view.accepted);
    if (Opt.distinct)
        std::fprintf(stderr, "\rquadr-solve: %llu coverings, %llu distinct, %.0f s\033[K",
                     static_cast<unsigned long long>(counted), static_cast<unsigned long long>(Run.classes + view.classes), seconds);
    else
        std::fprintf(stderr, "\rquadr-solve: %llu coverings, %.0f s\033[K", static_cast<unsigned long long>(counted), seconds);
    return SearchPoll::Continue;
}

// The end of a search that stopped early: the board holds the placements it stopped
// at, their pieces blocked, as the Make command leaves them.
void OnEnd(void*, const SearchResult& result, const SearchView& view) {
    TakePosition(view);
    if (result.stop == SearchStop::Whole) return;
    for (int i = 0; i < view.placed; ++i) PieceTable[PlacementArray[EntryWords * i + WordPiece]].blocked = 1;
}

// The search as the Make command runs it: the number of pieces worked out, the list
// emptied, the search run, the permissions put back.
void Solve() {
    Uncover();
    RecountAllowed();
    int pieces = ShapeBox.squareCount / 5;
    if (pieces > NumLimit) pieces = NumLimit;
    if (pieces > AllowedCount) pieces = AllowedCount;
    SolutionCount = 0;
    Run.counted = 0;
    if (pieces <= 0) return;
    TargetCount = static_cast<uint8_t>(pieces);
    PiecesPerSolution = static_cast<uint8_t>(pieces);
    FreeSolutions();
    SearchProblem problem = WorkingSearchProblem(pieces);
    if (Opt.distinct) PrepareClasses(problem);
    problem.threads = Opt.threads;
    problem.literal = Opt.literal;
    problem.countOnly = Opt.count;
    // A count with no limit lists nothing and stops nowhere: the search's threads count
    // the coverings, and their classes, themselves.
    const bool searchCounts = Opt.count && Opt.limit == 0;
    problem.classJudge = searchCounts && Opt.distinct ? FirstOfClass : nullptr;
    SearchSink sink;
    sink.covering = searchCounts ? nullptr : TakeCovering;
    sink.poll = OnPoll;
    sink.end = OnEnd;
    const SearchResult result = SolveSearch(problem, sink);
    if (searchCounts) {
        Run.counted = result.count;
        if (Opt.distinct) Run.classes = result.classes;
    }
    RestoreFlags();
    Uncover();
}

// The problem's name on the first line of the pages: the file's base name, the
// example's number, "record" or "standard input".
std::string ProblemName() {
    switch (Opt.source) {
        case SolveOptions::Source::Example: return "example " + Opt.argument;
        case SolveOptions::Source::Record: return "record";
        default: return Opt.argument == StandardStream ? "standard input" : FileName;
    }
}

const char* StopReason();

// The counts in the pages' header: the solutions, or with --distinct the classes of
// the coverings found, and why the list ends early.
std::string PageCounts() {
    std::string text = Opt.distinct ? GroupedNumber(Run.classes) + " distinct of " + GroupedNumber(Reported())
                                    : SolutionsText(Reported());
    const char* stopped = StopReason();
    if (stopped == nullptr) return text;
    if (std::strcmp(stopped, "limit") == 0) return text + " (stopped at --limit " + GroupedNumber(Opt.limit) + ")";
    if (std::strcmp(stopped, "cap") == 0) return text + " (the most a list holds)";
    return text + " (interrupted)";
}

// Why the search stopped before the end: "interrupt", "limit", "cap", or null.
const char* StopReason() {
    // A Ctrl-C that came after the last poll of the search leaves the search whole.
    if (Run.stoppedInHook || Run.stoppedAtPoll) return "interrupt";
    if (Run.limited) return "limit";
    if (!Opt.count && SolutionCount == MaxSolutions) return "cap";
    return nullptr;
}

// True when a page file goes to standard output: the counts then go to stderr.
bool PagesOnStandardOutput() {
    for (const std::string& pages : Opt.pages)
        if (pages == StandardStream) return true;
    return false;
}

// The closing counts: as lines, or as the last JSON object.
std::string CountsText(double seconds) {
    const char* stopped = StopReason();
    const unsigned long long solutions = Reported(), classes = Run.classes;
    char number[64];
    if (Opt.json) {
        std::string line = "{\"type\":\"summary\",\"solutions\":" + std::to_string(solutions);
        if (Opt.distinct) line += ",\"distinct\":" + std::to_string(classes);
        line += stopped != nullptr ? std::string(",\"stopped\":\"") + stopped + "\"" : std::string(",\"stopped\":null");
        std::snprintf(number, sizeof number, "%.3f", seconds);
        return line + ",\"seconds\":" + number + "}\n";
    }
    const char* note = stopped != nullptr && std::strcmp(stopped, "interrupt") == 0 ? " (partial: interrupted)" : "";
    std::string text = "solutions: " + std::to_string(solutions) + note + "\n";
    if (Opt.distinct) text += "distinct: " + std::to_string(classes) + note + "\n";
    return text;
}

// The closing counts, on standard output, or on the error stream when the pages go to
// standard output.
void WriteCounts(double seconds) {
    if (PagesOnStandardOutput()) std::fputs(CountsText(seconds).c_str(), stderr);
    else Emit(CountsText(seconds));
}

// The time the search took, for the counts after the pages.
double SearchSeconds = 0;

// Polled for every board the pages draw: after a Ctrl-C the file being written is
// dropped (an older file of its name stays whole, page files written before it stay),
// the counts are printed, and the program ends as after any Ctrl-C, instead of going
// on with pages that may take long.
void StopPagesForInterrupt() {
    if (Interrupted == 0) return;
    AbandonOpenSave();
    std::fprintf(stderr, "quadr-solve: interrupted while writing the pages; the file being written was dropped\n");
    WriteCounts(SearchSeconds);
    FlushOutput();
    // Ended at once, as a second Ctrl-C ends it: the drawing library's objects of the
    // page cut short are left to the system, not torn down.
    std::fflush(stderr);
    _exit(ExitInterrupted);
}

// Ctrl-C is taken from the start, so that one while the problem loads counts as well:
// it stops the search after the covering being listed, and a second one ends the
// program at once. Writes go on after it (SA_RESTART), so no line is cut.
void CatchInterrupt() {
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int SolveMain(int argc, char** argv) {
    ParseArguments(argc, argv);
    IgnoreFileSizeSignal();
    std::set_new_handler(OnOutOfMemory);
    PageRunFailed = OnPagesFailed;
    if (Opt.merge) return MergeParts(Opt);
    Checkpoint resumed;
    if (const int status = ResumeFrom(Opt, resumed); status != 0) return status;
    const Checkpoint* from = Opt.resumePath.empty() ? nullptr : &resumed;
    if (IsPolyProblem(Opt)) return SolvePoly(Opt, from);
    const bool longRun = WantsRecordLongRun(Opt);
    if (const std::string why = longRun ? RecordLongRefusal(Opt) : ""; !why.empty()) Fail(why);
    IgnoreSymmetric = !Opt.bothImages;  // a checkpoint's, read after the command line
    longRun ? CatchStopSignals() : CatchInterrupt();
    Run.showProgress = Opt.count && isatty(STDERR_FILENO) != 0;
    if (!Opt.dumpPath.empty()) {
        // The block exactly as the program holds it, written under a temporary name first.
        const FileError error =
            SaveWholeFile(FromHere(Opt.dumpPath), Bytes(ExampleLibraryData, ExampleLibraryData + ExampleLibrarySize));
        if (Failed(error)) EndWithError(error);
        return ExitSolved;
    }
    switch (Opt.source) {
        case SolveOptions::Source::Record: LoadRecord(Opt.argument); break;
        case SolveOptions::Source::Example: LoadExample(Opt.argument); break;
        case SolveOptions::Source::File: LoadFile(Opt.argument); break;
        case SolveOptions::Source::None: break;
    }
    // A shape too small for one piece has no covering; that is said, since a text file
    // whose shape lines were all taken for comments comes to this too.
    if (ShapeBox.squareCount < SquaresPerPiece)
        std::fprintf(stderr,
                     "quadr-solve: the shape has %d square%s, too few for a piece (in a .pdt file the shape "
                     "starts at the first line of one repeated character; the lines before it are comments)\n",
                     ShapeBox.squareCount, ShapeBox.squareCount == 1 ? "" : "s");
    if (longRun || (CountsOnTerminalLong(Opt, isatty(STDERR_FILENO) != 0) && ShapeFitsRecord())) return SolveOnBoardLong(Opt, from);
    Run.start = Clock::now();
    Run.nextProgress = Run.start + ProgressDelay;
    Solve();
    const double seconds = std::chrono::duration<double>(Clock::now() - Run.start).count();
    if (Run.progressShown) std::fputs("\r\033[K", stderr);
    if (StopReason() != nullptr && std::strcmp(StopReason(), "cap") == 0)
        std::fprintf(stderr, "quadr-solve: stopped at %u solutions, the most one list holds\n", unsigned{MaxSolutions});
    FlushOutput();
    SearchSeconds = seconds;
    HeadlessSetPollHandler(StopPagesForInterrupt);
    for (int i = 0; i < 3; ++i) {
        if (Opt.pages[i].empty()) continue;
        if (PrintPages(static_cast<uint8_t>(PrintPdf + i), Opt.pages[i], ProblemName(), PageCounts()) == 0)
            std::fprintf(stderr, "quadr-solve: no solutions, so no %s pages were written\n", PageKindNames[i]);
    }
    HeadlessSetPollHandler(nullptr);
    WriteCounts(seconds);
    FreeSolutions();
    FlushOutput();
    return Interrupted != 0 ? ExitInterrupted : ExitSolved;
}
