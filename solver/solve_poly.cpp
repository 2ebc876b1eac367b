// quadr-solve FILE.poly: reads the problem, searches it with the poly library and
// prints the counts, and each covering as a picture or as JSON when asked. A count
// shows its progress on a terminal; Ctrl-C ends it with the partial count.
#include "solver/solve_poly.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "poly/reader.h"
#include "poly/search.h"

namespace {

constexpr int ExitSolved = 0;
constexpr int ExitUsage = 2;
constexpr int ExitDataError = 65;  // EX_DATAERR: the file says something the reader cannot use
constexpr int ExitNoInput = 66;    // EX_NOINPUT: the file cannot be read
constexpr int ExitInterrupted = 130;
constexpr double ProgressDelaySeconds = 1.0;
constexpr double ProgressSeconds = 0.25;

struct PolyOptions {
    std::string path;
    bool count = false, distinct = false, json = false, picture = false;
    unsigned long limit = 0;
    int threads = 0;  // 0: all cores when counting, one when listing
};

bool EndsWithPoly(const char* text) {
    const size_t n = std::strlen(text);
    if (n < 5) return false;
    const char* tail = text + n - 5;
    for (int i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != ".poly"[i]) return false;
    return true;
}

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "quadr-solve: %s\n", message.c_str());
    std::exit(ExitUsage);
}

unsigned long Number(const char* option, const char* text, unsigned long min) {
    char* end = nullptr;
    errno = 0;
    const unsigned long n = std::strtoul(text, &end, 10);
    if (*text == '\0' || *text == '-' || *end != '\0' || errno != 0 || n < min)
        Fail(std::string(option) + " needs a number of at least " + std::to_string(min) + ", not \"" + text + "\"");
    return n;
}

constexpr const char* PolyUsage =
    "usage: quadr-solve [options] FILE.poly\n"
    "  --count        count every covering, list none\n"
    "  --distinct     count the classes under the board's turns and mirrors, list one of each\n"
    "  --limit N      stop after N coverings (N classes with --distinct)\n"
    "  --json         one JSON object per covering, then one with the counts\n"
    "  --picture      draw each covering with its piece names\n"
    "  --threads N    worker threads (all cores when counting, one when listing)\n";

PolyOptions ParseOptions(int argc, char** argv) {
    PolyOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--count") o.count = true;
        else if (a == "--distinct") o.distinct = true;
        else if (a == "--json") o.json = true;
        else if (a == "--picture") o.picture = true;
        else if (a == "--limit") o.limit = Number("--limit", value(), 1);
        else if (a == "--threads") o.threads = static_cast<int>(Number("--threads", value(), 1));
        else if (a == "--help" || a == "-h") {
            std::fputs(PolyUsage, stdout);
            std::exit(ExitSolved);
        } else if (!a.empty() && a[0] == '-') Fail("the option " + a + " is not for .poly files\n" + PolyUsage);
        else if (!o.path.empty()) Fail("give only one problem");
        else o.path = a;
    }
    if (o.count && o.picture) Fail("--count lists no solutions: leave out --picture");
    return o;
}

// Set by SIGINT; the search sees it at its next progress call.
volatile std::sig_atomic_t Interrupted = 0;
void OnInterrupt(int) { Interrupted = 1; }

struct Run {
    const PolyOptions* options;
    const poly::Problem* problem;
    uint64_t listed = 0;
    bool limited = false;
    bool showProgress = false;
    bool progressShown = false;
};

std::string JsonText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// The board drawn with the pieces' names: one character a square when every name is
// one letter, else each square a field as wide as the longest name and a space; '+'
// for an optional square left empty.
void PrintPicture(const poly::Problem& p, const std::vector<poly::PlacedPiece>& pieces) {
    size_t width = 1;
    for (const poly::PieceKind& k : p.kinds) width = std::max(width, k.name.size());
    const size_t field = width == 1 ? 1 : width + 1;
    std::vector<std::string> names(p.squares.size());
    for (const poly::PlacedPiece& piece : pieces)
        for (const poly::Cell& c : piece.cells)
            names[static_cast<size_t>(c.row * p.cols + c.col)] = p.kinds[static_cast<size_t>(piece.kind)].name;
    for (int row = 0; row < p.rows; ++row) {
        std::string line;
        for (int col = 0; col < p.cols; ++col) {
            const size_t at = static_cast<size_t>(row * p.cols + col);
            std::string cell = p.squares[at] == poly::Square::None ? "" : names[at].empty() ? "+" : names[at];
            cell.resize(field, ' ');
            line += cell;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        std::printf("%s\n", line.c_str());
    }
    std::printf("\n");
}

bool OnCovering(void* context, const std::vector<poly::PlacedPiece>& pieces) {
    Run& run = *static_cast<Run*>(context);
    ++run.listed;
    if (run.options->json) {
        std::string line = "{\"number\":" + std::to_string(run.listed) + ",\"pieces\":[";
        for (size_t i = 0; i < pieces.size(); ++i) {
            line += i == 0 ? "{" : ",{";
            line += "\"name\":\"" + JsonText(run.problem->kinds[static_cast<size_t>(pieces[i].kind)].name) + "\",\"cells\":[";
            for (size_t j = 0; j < pieces[i].cells.size(); ++j)
                line += (j == 0 ? "[" : ",[") + std::to_string(pieces[i].cells[j].row) + "," +
                        std::to_string(pieces[i].cells[j].col) + "]";
            line += "]}";
        }
        line += "]}\n";
        std::fputs(line.c_str(), stdout);
    } else if (run.options->picture) {
        PrintPicture(*run.problem, pieces);
    }
    if (run.options->limit != 0 && run.listed >= run.options->limit) {
        run.limited = true;
        return false;
    }
    return true;
}

bool OnProgress(void* context, const poly::Progress& progress) {
    Run& run = *static_cast<Run*>(context);
    if (Interrupted != 0) return false;
    if (!run.showProgress || progress.seconds < ProgressDelaySeconds) return true;
    run.progressShown = true;
    if (run.options->distinct)
        std::fprintf(stderr, "\rquadr-solve: %llu coverings, %llu distinct, %.0f s\033[K",
                     static_cast<unsigned long long>(progress.coverings),
                     static_cast<unsigned long long>(progress.classes), progress.seconds);
    else
        std::fprintf(stderr, "\rquadr-solve: %llu coverings, %.0f s\033[K",
                     static_cast<unsigned long long>(progress.coverings), progress.seconds);
    return true;
}

}  // namespace

bool IsPolyCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-' && EndsWithPoly(argv[i])) return true;
    return false;
}

int SolvePolyMain(int argc, char** argv) {
    const PolyOptions options = ParseOptions(argc, argv);
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    const poly::ReadResult read = poly::ReadPolyFile(options.path);
    if (!read.ok) {
        std::fprintf(stderr, "quadr-solve: %s\n", read.error.c_str());
        return read.unreadable ? ExitNoInput : ExitDataError;
    }
    Run run;
    run.options = &options;
    run.problem = &read.problem;
    run.showProgress = isatty(STDERR_FILENO) != 0;
    const bool listing = options.json || options.picture || options.limit != 0;

    poly::Sink sink;
    sink.context = &run;
    sink.covering = listing ? OnCovering : nullptr;
    sink.progress = OnProgress;
    sink.progressSeconds = ProgressSeconds;
    poly::SearchOptions search;
    search.classes = options.distinct;
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    search.threads = options.threads != 0 ? options.threads : listing ? 1 : cores;

    const auto start = std::chrono::steady_clock::now();
    const poly::SearchResult result = poly::Search(read.problem, search, sink);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run.progressShown) std::fputs("\r\033[K", stderr);
    if (result.stop == poly::StopReason::Error) {
        std::fprintf(stderr, "quadr-solve: %s: %s\n", options.path.c_str(), result.error.c_str());
        return ExitDataError;
    }
    const bool interrupted = result.stop == poly::StopReason::Sink && !run.limited;
    const char* stopped = interrupted ? "interrupt" : run.limited ? "limit" : nullptr;
    // With a limit the counts are those of the coverings listed.
    const unsigned long long coverings = run.limited && !options.distinct ? run.listed : result.coverings;
    const unsigned long long classes = run.limited && options.distinct ? run.listed : result.classes;
    if (options.json) {
        std::printf("{\"solutions\":%llu", coverings);
        if (options.distinct) std::printf(",\"distinct\":%llu", classes);
        if (stopped != nullptr) std::printf(",\"stopped\":\"%s\"", stopped);
        else std::printf(",\"stopped\":null");
        std::printf(",\"seconds\":%.3f}\n", seconds);
    } else {
        const char* note = interrupted ? " (partial: interrupted)" : "";
        std::printf("solutions: %llu%s\n", coverings, note);
        if (options.distinct) std::printf("distinct: %llu%s\n", classes, note);
    }
    std::fflush(stdout);
    return interrupted ? ExitInterrupted : ExitSolved;
}
