// quadr-solve: the batch companion of the interactive program. It puts one problem on
// the board (a record in hexadecimal, an entry of the example library, a text problem
// file or a binary problem file), runs the program's own covering search on it with
// no screen, prints what was asked for each accepted covering and ends with the line
// "solutions: N". It can also only count the coverings, past the store's cap, and
// count them up to the symmetries of the shape; JSON output is for scripts.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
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
#include "shell/shell.h"
#include "solver/classes.h"
#include "solver/fastsearch.h"
#include "solver/solve_poly.h"
#include "solver/search.h"
#include "solver/store.h"
#include "solver/symmetry.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ExitSolved = 0;
constexpr int ExitUsage = 2;
constexpr int ExitInterrupted = 130;  // 128 + SIGINT, as a shell reports it
constexpr int ExitNoMemory = 203;

// What the command line asked for.
struct Options {
    enum class Source { None, Record, Example, File } source = Source::None;
    std::string argument;  // the hex text, the example number or the file name
    std::string dumpPath;  // where --dump-examples writes the library, if given
    bool words = false;
    bool picture = false;
    bool json = false;
    bool count = false;     // count only: nothing stored, drawn or listed, no cap
    bool distinct = false;  // classes under the shape's symmetries, one listed of each
    unsigned long limit = 0;  // 0: no limit
    std::string pages[3];     // the files of the PDF, SVG and PNG pages, if asked for
};
Options Opt;

// Ends with a message on stderr and the usage exit code.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "quadr-solve: %s\n", message.c_str());
    std::exit(ExitUsage);
}

// The file being read, named in the message when its reader gives up.
std::string LoadingPath;

// A reader that gives up ends the program through the platform: the message it
// leaves becomes quadr-solve's own.
void OnReaderExit(int code, const char* line) {
    std::string why = line != nullptr && *line != '\0' ? line : "";
    if (why.empty()) why = code == ExitTooManyShapeLines ? "more than 23 shape lines" : "exit code " + std::to_string(code);
    Fail(LoadingPath + ": cannot be read: " + why);
}

// The store ran out of memory: the solutions found so far cannot be counted on.
// The search's workers are stopped first: the exit frees what they read.
void OnOutOfMemory() {
    LeaveIfSearchWorker();
    StopSearchWorkers();
    std::fprintf(stderr, "quadr-solve: out of memory\n");
    std::exit(ExitNoMemory);
}

// A decimal number of at least min, or a failure naming the option.
unsigned long ParseNumber(const char* option, const char* text, unsigned long min) {
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (*text == '\0' || *text == '-' || *end != '\0' || errno != 0 || n < min)
        Fail(std::string(option) + " needs a number of at least " + std::to_string(min) + ", not \"" + text + "\"");
    return n;
}

// A path as seen from the starting directory, since reading a problem file moves
// into the file's own directory.
std::string FromHere(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) Fail(std::string("the current directory: ") + std::strerror(errno));
    return std::string(here) + "/" + path;
}

// Takes the problem named on the command line; only one may be given.
void SetSource(Options::Source source, const char* argument) {
    if (Opt.source != Options::Source::None) Fail("give only one problem");
    Opt.source = source;
    Opt.argument = argument;
}

void PrintUsage();

// One option of the command line: its name, the name of its value (null when it
// takes none), what it sets, and its line of the usage text.
struct OptionRule {
    const char* name;
    const char* value;
    void (*apply)(const char* value);
    const char* help;
};

// clang-format off
constexpr OptionRule OptionRules[] = {
    {"--record",  "HEX", [](const char* v) { SetSource(Options::Source::Record, v); },  "a 67-byte problem record as 134 hexadecimal digits"},
    {"--example", "N",   [](const char* v) { SetSource(Options::Source::Example, v); }, "entry N of the built-in example library"},
    {"--no-ignore-symmetric", nullptr, [](const char*) { IgnoreSymmetric = false; },   "list both coverings of every symmetric pair"},
    {"--limit",   "N",   [](const char* v) { Opt.limit = ParseNumber("--limit", v, 1); }, "stop after N solutions (N classes with --distinct)"},
    {"--words",   nullptr, [](const char*) { Opt.words = true; },                      "print each solution as its placement words"},
    {"--picture", nullptr, [](const char*) { Opt.picture = true; },                    "draw each solution with its piece letters"},
    {"--json",    nullptr, [](const char*) { Opt.json = true; },                       "one JSON object per solution, then one with the counts"},
    {"--count",   nullptr, [](const char*) { Opt.count = true; },                      "count every covering (no cap), list none"},
    {"--distinct", nullptr, [](const char*) { Opt.distinct = true; },                  "count up to the shape's turns and mirrors, list one of each"},
    {"--literal", nullptr, [](const char*) { ForceLiteralSearch = true; },             "use the literal search"},
    {"--threads", "N",   [](const char* v) { SearchThreads = static_cast<int>(ParseNumber("--threads", v, 0)); }, "worker threads for the search engine"},
    {"--pdf",     "FILE", [](const char* v) { Opt.pages[0] = FromHere(v); },          "also write the solutions as PDF pages"},
    {"--svg",     "FILE", [](const char* v) { Opt.pages[1] = FromHere(v); },          "also write them as an SVG picture of the pages"},
    {"--png",     "PREFIX", [](const char* v) { Opt.pages[2] = FromHere(v); },        "also write them as PNG pages PREFIX-1.png, ..."},
    {"--dump-examples", "FILE", [](const char* v) { Opt.dumpPath = v; },              "write the built-in example library block and stop"},
    {"--help",    nullptr, [](const char*) { PrintUsage(); std::exit(ExitSolved); },  "this text (also -h)"},
    {"--version", nullptr, [](const char*) { std::printf("quadr-solve %s\n", QUADR_VERSION); std::exit(ExitSolved); }, "the version"},
};
// clang-format on

// The usage text, from the table of options.
std::string UsageText() {
    std::string text = "usage: quadr-solve [options] (--record HEX | --example N | FILE.pdt | FILE.BIN)\n"
                       "       quadr-solve --dump-examples FILE\n"
                       "  FILE.pdt, FILE.BIN      a text problem file or a binary problem file\n";
    for (const OptionRule& rule : OptionRules) {
        const std::string left = std::string(rule.name) + (rule.value != nullptr ? std::string(" ") + rule.value : "");
        char line[160];
        std::snprintf(line, sizeof line, "  %-23s %s\n", left.c_str(), rule.help);
        text += line;
    }
    return text;
}

// Prints the usage text on stdout.
void PrintUsage() { std::fputs(UsageText().c_str(), stdout); }

// Reads the command line into Opt.
void ParseArguments(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = std::strcmp(argv[i], "-h") == 0 ? "--help" : argv[i];
        const OptionRule* rule = nullptr;
        for (const OptionRule& r : OptionRules)
            if (a == r.name) rule = &r;
        if (rule != nullptr) {
            if (rule->value != nullptr && i + 1 >= argc) Fail(a + " needs a value");
            rule->apply(rule->value != nullptr ? argv[++i] : nullptr);
        } else if (!a.empty() && a[0] == '-') {
            Fail("unknown option " + a + "\n" + UsageText());
        } else {
            SetSource(Options::Source::File, a.c_str());
        }
    }
    if (!Opt.dumpPath.empty() && Opt.source != Options::Source::None) Fail("--dump-examples takes no problem");
    if (Opt.dumpPath.empty() && Opt.source == Options::Source::None) Fail("no problem given\n" + UsageText());
    if (Opt.count && (Opt.words || Opt.picture)) Fail("--count lists no solutions: leave out --words and --picture");
    for (const std::string& pages : Opt.pages)
        if (Opt.count && !pages.empty()) Fail("--count stores no solutions: leave out --pdf, --svg and --png");
}

// The value of one hexadecimal digit, or -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The working record from hexadecimal digits (spaces between them are allowed).
void LoadRecord(const std::string& hex) {
    std::string digits;
    for (char c : hex) {
        if (c == ' ' || c == '\t' || c == ':') continue;
        if (HexDigit(c) < 0) Fail(std::string("--record: \"") + c + "\" is not a hexadecimal digit");
        digits += c;
    }
    if (digits.size() != 2 * ProblemRecordSize)
        Fail("--record needs " + std::to_string(ProblemRecordSize) + " bytes (" + std::to_string(2 * ProblemRecordSize) +
             " hexadecimal digits), got " + std::to_string(digits.size()) + " digits");
    for (int i = 0; i < ProblemRecordSize; ++i)
        WorkingRecord[static_cast<size_t>(i)] = static_cast<uint8_t>(HexDigit(digits[2 * static_cast<size_t>(i)]) * 16 +
                                                                     HexDigit(digits[2 * static_cast<size_t>(i) + 1]));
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

// Whether the text ends with the suffix, letters compared without case.
bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = text[text.size() - suffix.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i]) return false;
    }
    return true;
}

// A text or binary problem file, read by the program's own readers from the file's
// directory under its base name.
void LoadFile(const std::string& path) {
    const bool pdt = EndsWithNoCase(path, ".pdt");
    const bool bin = EndsWithNoCase(path, ".bin");
    if (!pdt && !bin) Fail(path + ": the file name must end in .pdt or .BIN");

    const size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
        if (chdir(dir.c_str()) != 0) Fail(dir + ": " + std::strerror(errno));
    }
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    FileName = name.substr(0, name.size() - 4);
    // The name as given comes first; another case of it is read only when it is missing.
    PickedFileName = name;
    ClearBoard();
    LoadingPath = path;
    HeadlessSetExitHandler(OnReaderExit);
    if (pdt) {
        ReadProblemFile();
    } else {
        ReadBinFile();
        FreeSolutions();
        SolutionCount = 0;
    }
    HeadlessSetExitHandler(nullptr);
}

// How the search went, for the progress line and the closing counts.
struct RunRecord {
    uint64_t classes;  // coverings that were the first of their class
    bool limited;      // --limit stopped the search
    bool stopPushed;   // Ctrl-C was handed to the search
    bool showProgress; // a count with stderr on a terminal
    bool progressShown;
    unsigned polls;
    Clock::time_point start, nextProgress;
};
RunRecord Run;

// Set by SIGINT during a count.
volatile std::sig_atomic_t Interrupted = 0;

constexpr BiosKey CtrlCKey = {3, 46};
constexpr uint32_t DueTicks = 10;  // more than the search waits between two progress checks
constexpr unsigned PollsPerClock = 64;  // polls between two looks at the clock
constexpr auto ProgressDelay = std::chrono::seconds(1);
constexpr auto ProgressInterval = std::chrono::milliseconds(250);

// The accepted coverings so far: the store's counter, or the count of a count-only search.
uint64_t Reported() { return Opt.count ? CoveringsCounted : SolutionCount; }

// The rows of the covering on the board within the shape's box: piece letters, '.'
// for free squares, blanks outside, trailing blanks dropped.
std::vector<std::string> PictureRows() {
    std::vector<std::string> rows;
    for (int row = ShapeBox.minRow; row <= ShapeBox.maxRow; ++row) {
        std::string line;
        for (int col = ShapeBox.minCol; col <= ShapeBox.maxCol; ++col) {
            const uint8_t code = Board[row * BoardCols + col];
            line += IsSquare(code) ? static_cast<char>(code) : ' ';
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        rows.push_back(line);
    }
    return rows;
}

// Prints the covering now on the board, whose placement words are given, as asked.
void ListCovering(const uint16_t* words, int n) {
    if (Opt.json) {
        // Numbers, piece letters and picture rows need no escapes.
        std::string line = "{\"number\":" + std::to_string(Reported());
        if (Opt.distinct) line += ",\"class\":" + std::to_string(Run.classes);
        line += ",\"words\":[";
        for (int i = 0; i < n; ++i) line.append(i == 0 ? "" : ",").append(std::to_string(words[i]));
        line += "],\"pieces\":\"";
        for (int i = 0; i < n; ++i) line += static_cast<char>(PlacementArray[EntryWords * i + WordLetter]);
        line += "\",\"picture\":[";
        const std::vector<std::string> rows = PictureRows();
        for (size_t r = 0; r < rows.size(); ++r) line += (r == 0 ? "\"" : ",\"") + rows[r] + "\"";
        line += "]}\n";
        std::fputs(line.c_str(), stdout);
        return;
    }
    if (Opt.words) {
        for (int i = 0; i < n; ++i) std::printf(i == 0 ? "%u" : " %u", unsigned{words[i]});
        std::printf("\n");
    }
    if (Opt.picture) {
        for (const std::string& row : PictureRows()) std::printf("%s\n", row.c_str());
        std::printf("\n");
    }
}

// Takes each accepted covering: judges its class, lists it as asked; false once the
// limit is reached.
bool OnCovering() {
    const int n = TargetCount;
    uint16_t words[PieceCount];
    if (Opt.distinct || !Opt.count)
        for (int i = 0; i < n; ++i) words[i] = EncodePlacement(i);
    if (Opt.distinct) {
        if (!FirstOfClass(words, n)) return true;
        ++Run.classes;
    }
    if (!Opt.count) ListCovering(words, n);
    const uint64_t listed = Opt.distinct ? Run.classes : Reported();
    if (Opt.limit != 0 && listed >= Opt.limit) {
        Run.limited = true;
        return false;
    }
    return true;
}

// Marks a Ctrl-C; the search sees it at its next poll. A second one ends the program.
void OnInterrupt(int) { Interrupted = 1; }

// The search's polls: hands a Ctrl-C over as the key that stops a search, and keeps
// the progress line of a long count up to date.
void OnPoll() {
    if (Interrupted != 0 && !Run.stopPushed) {
        Run.stopPushed = true;
        HeadlessPushTicks(DueTicks);
        HeadlessPushKey(CtrlCKey);
    }
    if (!Run.showProgress || ++Run.polls % PollsPerClock != 0) return;
    const Clock::time_point now = Clock::now();
    if (now < Run.nextProgress) return;
    Run.nextProgress = now + ProgressInterval;
    Run.progressShown = true;
    const double seconds = std::chrono::duration<double>(now - Run.start).count();
    if (Opt.distinct)
        std::fprintf(stderr, "\rquadr-solve: %llu coverings, %llu distinct, %.0f s\033[K",
                     static_cast<unsigned long long>(Reported()), static_cast<unsigned long long>(Run.classes), seconds);
    else
        std::fprintf(stderr, "\rquadr-solve: %llu coverings, %.0f s\033[K", static_cast<unsigned long long>(Reported()), seconds);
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
    CoveringsCounted = 0;
    if (pieces <= 0) return;
    TargetCount = static_cast<uint8_t>(pieces);
    PiecesPerSolution = static_cast<uint8_t>(pieces);
    FreeSolutions();
    if (Opt.distinct) PrepareClasses();
    CountOnly = Opt.count;
    CoveringHook = Opt.count && !Opt.distinct && Opt.limit == 0 ? nullptr : OnCovering;
    HeadlessSetPollHandler(OnPoll);
    CoverSearch();
    HeadlessSetPollHandler(nullptr);
    CoveringHook = nullptr;
    RestoreFlags();
    Uncover();
}

// The problem's name on the first line of the pages: the file's base name, the
// example's number or "record".
std::string ProblemName() {
    switch (Opt.source) {
        case Options::Source::Example: return "example " + Opt.argument;
        case Options::Source::Record: return "record";
        default: return FileName;
    }
}

// Why the search stopped before the end: "interrupt", "limit", "cap", or null.
const char* StopReason() {
    // A Ctrl-C that came too late to be read leaves its key queued: the search ended.
    if (Run.stopPushed && HeadlessQueueEmpty()) return "interrupt";
    if (Run.limited) return "limit";
    if (!Opt.count && SolutionCount == MaxSolutions) return "cap";
    return nullptr;
}

// Prints the closing counts: as lines, or as the last JSON object.
void PrintCounts(double seconds) {
    const char* stopped = StopReason();
    const unsigned long long solutions = Reported(), classes = Run.classes;
    if (Opt.json) {
        std::printf("{\"solutions\":%llu", solutions);
        if (Opt.distinct) std::printf(",\"distinct\":%llu", classes);
        if (stopped != nullptr) std::printf(",\"stopped\":\"%s\"", stopped);
        else std::printf(",\"stopped\":null");
        std::printf(",\"seconds\":%.3f}\n", seconds);
        return;
    }
    const char* note = stopped != nullptr && std::strcmp(stopped, "interrupt") == 0 ? " (partial: interrupted)" : "";
    std::printf("solutions: %llu%s\n", solutions, note);
    if (Opt.distinct) std::printf("distinct: %llu%s\n", classes, note);
}

}  // namespace

// Loads the problem named on the command line, solves it and prints the counts.
int main(int argc, char** argv) {
    if (IsPolyCommandLine(argc, argv)) return SolvePolyMain(argc, argv);
    ParseArguments(argc, argv);
    IgnoreFileSizeSignal();
    if (Opt.count) {
        // At once, so that a Ctrl-C while the problem loads is counted as well.
        struct sigaction action = {};
        action.sa_handler = OnInterrupt;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, nullptr);
        Run.showProgress = isatty(STDERR_FILENO) != 0;
    }
    std::set_new_handler(OnOutOfMemory);
    if (!Opt.dumpPath.empty()) {
        // The block exactly as the program holds it, written under a temporary name first.
        SaveWholeFile(Opt.dumpPath, Bytes(ExampleLibraryData, ExampleLibraryData + ExampleLibrarySize));
        return ExitSolved;
    }
    InitPalette();
    switch (Opt.source) {
        case Options::Source::Record: LoadRecord(Opt.argument); break;
        case Options::Source::Example: LoadExample(Opt.argument); break;
        case Options::Source::File: LoadFile(Opt.argument); break;
        case Options::Source::None: break;
    }
    Run.start = Clock::now();
    Run.nextProgress = Run.start + ProgressDelay;
    Solve();
    const double seconds = std::chrono::duration<double>(Clock::now() - Run.start).count();
    if (Run.progressShown) std::fputs("\r\033[K", stderr);
    if (StopReason() != nullptr && std::strcmp(StopReason(), "cap") == 0)
        std::fprintf(stderr, "quadr-solve: stopped at %u solutions, the most one list holds\n", unsigned{MaxSolutions});
    for (int i = 0; i < 3; ++i)
        if (!Opt.pages[i].empty()) PrintPages(static_cast<uint8_t>(PrintPdf + i), Opt.pages[i], ProblemName());
    PrintCounts(seconds);
    FreeSolutions();
    std::fflush(stdout);
    return Interrupted != 0 ? ExitInterrupted : ExitSolved;
}
