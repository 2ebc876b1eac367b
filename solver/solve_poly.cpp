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
constexpr int ExitUsage = 64;     // EX_USAGE, as for the other problems
constexpr int ExitDataError = 65;  // EX_DATAERR: the file says something the reader cannot use
constexpr int ExitNoInput = 66;    // EX_NOINPUT: the file cannot be read
constexpr int ExitInterrupted = 130;
// Counts that finish within the first second draw no progress line; OnProgress compares this with
// the search's own elapsed time.
constexpr double ProgressDelaySeconds = 1.0;
// The interval asked of the search between progress calls. Ctrl-C is only noticed in those calls,
// so a larger value would also make the program slower to stop.
constexpr double ProgressSeconds = 0.25;

// Letters are compared without case, so "a.POLY" matches as "a.poly" does. The length test comes
// first because the tail pointer would otherwise start before the text.
bool EndsWithPoly(const std::string& text) {
    if (text.size() < 5) return false;
    const char* tail = text.c_str() + text.size() - 5;
    for (int i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != ".poly"[i]) return false;
    return true;
}

// The options that are not for .poly files, with their names.
std::string RefusedOption(const SolveOptions& o) {
    // The first match is the one reported, so with several refused options the message names just
    // one of them. An empty result means that nothing was refused.
    if (o.words) return "--words";
    if (o.literal) return "--literal";
    if (o.bothImages) return "--no-ignore-symmetric";
    if (o.kind != SolveOptions::FileKind::ByName) return o.kind == SolveOptions::FileKind::Text ? "--pdt" : "--bin";
    if (!o.pages[0].empty()) return "--pdf";
    if (!o.pages[1].empty()) return "--svg";
    if (!o.pages[2].empty()) return "--png";
    return {};
}

// Set by SIGINT; the search sees it at its next progress call.
volatile std::sig_atomic_t Interrupted = 0;
void OnInterrupt(int) { Interrupted = 1; }

// The state shared by SolvePoly and the two callbacks, which get it back through the sink's
// context pointer. It only borrows the options and the problem, so both must outlive the search.
struct Run {
    const SolveOptions* options;
    const poly::Problem* problem;
    // Counts calls of OnCovering, so it stays 0 in a plain count, where no covering callback is
    // set.
    uint64_t listed = 0;
    // Tells a stop at the limit from a stop by Ctrl-C: both reach SolvePoly as a stop by the sink.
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
    // With the names "A" and "B2" the longest is 2, so each square takes 3 characters and "A" is
    // padded with two blanks.
    const size_t field = width == 1 ? 1 : width + 1;
    // One name for each square, row by row; a name still empty after the pieces are entered marks
    // a square that no piece covers.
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

// Returning false ends the search. The limit is tested after the covering is counted and printed,
// so with a limit of 3 the third is still listed before the stop.
bool OnCovering(void* context, const std::vector<poly::PlacedPiece>& pieces) {
    Run& run = *static_cast<Run*>(context);
    ++run.listed;
    if (run.options->json) {
        std::string line = "{\"type\":\"solution\",\"number\":" + std::to_string(run.listed) + ",\"pieces\":[";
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

// The interrupt is tested before anything about the display, so that Ctrl-C also works when stderr
// is not a terminal.
bool OnProgress(void* context, const poly::Progress& progress) {
    Run& run = *static_cast<Run*>(context);
    if (Interrupted != 0) return false;
    if (!run.showProgress || progress.seconds < ProgressDelaySeconds) return true;
    // Remembered so that SolvePoly knows there is a line to erase once the search is over.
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

// The ending decides only when no file kind was given explicitly.
bool IsPolyProblem(const SolveOptions& options) {
    return options.source == SolveOptions::Source::File && options.kind == SolveOptions::FileKind::ByName &&
           EndsWithPoly(options.argument);
}

// Refused options give 64 before the file is touched, an unreadable file 66, and a problem that
// the reader or the search rejects 65. A search stopped by the limit still counts as solved and
// returns 0.
int SolvePoly(const SolveOptions& options) {
    const std::string refused = RefusedOption(options);
    if (!refused.empty()) {
        std::fprintf(stderr, "quadr-solve: %s is not for .poly files\n", refused.c_str());
        return ExitUsage;
    }
    if (options.json && options.picture) {
        std::fprintf(stderr, "quadr-solve: give only one of --json and --picture\n");
        return ExitUsage;
    }
    // Ctrl-C is seen at the search's next progress call; a second one ends the program.
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    // Installed before the file is read, so a Ctrl-C during reading is kept in the flag and stops
    // the search at its first progress call.
    sigaction(SIGINT, &action, nullptr);
    const poly::ReadResult read = poly::ReadPolyFile(options.argument);
    if (!read.ok) {
        std::fprintf(stderr, "quadr-solve: %s\n", read.error.c_str());
        return read.unreadable ? ExitNoInput : ExitDataError;
    }
    Run run;
    run.options = &options;
    run.problem = &read.problem;
    run.showProgress = isatty(STDERR_FILENO) != 0;
    // A limit counts as listing even when nothing is printed, because OnCovering is what counts up
    // to it and stops the search.
    const bool listing = options.json || options.picture || options.limit != 0;

    poly::Sink sink;
    sink.context = &run;
    sink.covering = listing ? OnCovering : nullptr;
    sink.progress = OnProgress;
    sink.progressSeconds = ProgressSeconds;
    poly::SearchOptions search;
    search.classes = options.distinct;
    // hardware_concurrency may return 0 when the number is not known; at least one thread is then
    // used.
    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // A thread count given by the user wins; otherwise listing runs on one thread and a plain
    // count on all cores.
    search.threads = options.threads != 0 ? options.threads : listing ? 1 : cores;

    const auto start = std::chrono::steady_clock::now();
    const poly::SearchResult result = poly::Search(read.problem, search, sink);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The progress line ends without a newline, so it is wiped before an error message or the
    // counts can land on it.
    if (run.progressShown) std::fputs("\r\033[K", stderr);
    if (result.stop == poly::StopReason::Error) {
        std::fprintf(stderr, "quadr-solve: %s: %s\n", options.argument.c_str(), result.error.c_str());
        return ExitDataError;
    }
    // Either callback can stop the search by returning false; if OnCovering did not do it for the
    // limit, OnProgress did it for Ctrl-C.
    const bool interrupted = result.stop == poly::StopReason::Sink && !run.limited;
    const char* stopped = interrupted ? "interrupt" : run.limited ? "limit" : nullptr;
    // With a limit the counts are those of the coverings listed.
    const unsigned long long coverings = run.limited && !options.distinct ? run.listed : result.coverings;
    // With distinct, the listed number stands for classes, so a limit of 5 gives 5 here while the
    // coverings above keep the search's own total.
    const unsigned long long classes = run.limited && options.distinct ? run.listed : result.classes;
    if (options.json) {
        std::printf("{\"type\":\"summary\",\"solutions\":%llu", coverings);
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
