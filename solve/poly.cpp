// quadr-solve FILE.poly: reads the problem, searches it with the poly library and
// prints the counts, and each covering as a picture or as JSON when asked. A count
// shows its progress on a terminal; Ctrl-C ends it with the partial count.
#include "solve/poly.h"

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

#include "files/fileio.h"
#include "poly/reader.h"
#include "poly/search.h"
#include "print/driver.h"
#include "print/pages.h"
#include "print/print.h"
#include "screen/cp437.h"
#include "screen/platform/headless.h"
#include "solve/poly_pages.h"

namespace {

constexpr int ExitSolved = 0;
constexpr int ExitUsage = 64;     // EX_USAGE, as for the other problems
constexpr int ExitDataError = 65;  // EX_DATAERR: the file says something the reader cannot use
constexpr int ExitNoInput = 66;    // EX_NOINPUT: the file cannot be read
constexpr int ExitInterrupted = 130;
constexpr int ExitWriteError = 101;  // a write of standard output failed, as for the other problems
constexpr double ProgressDelaySeconds = 1.0;
constexpr double ProgressSeconds = 0.25;
constexpr size_t MaxCommentBytes = 200;  // of the comment the pages' header shows

bool EndsWithPoly(const std::string& text) {
    if (text.size() < 5) return false;
    const char* tail = text.c_str() + text.size() - 5;
    for (int i = 0; i < 5; ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != ".poly"[i]) return false;
    return true;
}

// The options that are not for .poly files, with their names.
std::string RefusedOption(const SolveOptions& o) {
    if (o.words) return "--words";
    if (o.literal) return "--literal";
    if (o.bothImages) return "--no-ignore-symmetric";
    if (o.kind != SolveOptions::FileKind::ByName) return o.kind == SolveOptions::FileKind::Text ? "--pdt" : "--bin";
    return {};
}

// Set by SIGINT; the search sees it at its next progress call.
volatile std::sig_atomic_t Interrupted = 0;
void OnInterrupt(int) { Interrupted = 1; }

struct Run {
    const SolveOptions* options;
    const poly::Problem* problem;
    uint64_t listed = 0;
    bool limited = false;
    bool pages = false;    // coverings kept for the pages
    bool capped = false;   // the pages' list is full
    PolyCoverings kept;
    bool showProgress = false;
    bool progressShown = false;
    int outputError = 0;  // the errno of a failed write of standard output: the search stops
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
    if (run.options->json && !run.options->count) {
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
    if (std::ferror(stdout) != 0) {
        run.outputError = errno != 0 ? errno : EIO;
        return false;
    }
    if (run.pages) KeepCovering(run.kept, pieces);
    if (run.options->limit != 0 && run.listed >= run.options->limit) {
        run.limited = true;
        return false;
    }
    if (run.pages && KeptCount(run.kept) >= MaxPageCoverings) {
        run.capped = true;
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

// The text of the file's first line when it is a comment: after the '#', without the
// blanks around it.
std::string FirstComment(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return {};
    std::string line;
    for (int c = std::fgetc(f); c != EOF && c != '\n' && line.size() < MaxCommentBytes; c = std::fgetc(f))
        line += static_cast<char>(c);
    std::fclose(f);
    const size_t from = line.find_first_not_of(" \t");
    if (from == std::string::npos || line[from] != '#') return {};
    const size_t start = line.find_first_not_of(" \t#", from);
    const size_t end = line.find_last_not_of(" \t\r");
    return start == std::string::npos || end < start ? std::string() : line.substr(start, end - start + 1);
}

// The pages asked for, of the coverings kept; a note for each kind when none was kept.
void WriteAllPages(const SolveOptions& options, const Run& run, unsigned long long coverings,
                   unsigned long long classes, const char* stopped) {
    constexpr const char* KindNames[] = {"PDF", "SVG", "PNG"};
    PolyPagesText text;
    std::string name = options.argument;
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (EndsWithPoly(name)) name.resize(name.size() - 5);
    // The name and the comment as they are in the file system and the file, in UTF-8
    // that the drawing library and the SVG pages take (a byte of another encoding,
    // a control character, shown as '?').
    text.name = PrintableUtf8(name);
    text.comment = PrintableUtf8(FirstComment(options.argument));
    text.distinct = options.distinct;
    if (options.distinct) text.counts.append(GroupedNumber(classes)).append(" distinct of ").append(GroupedNumber(coverings));
    else text.counts = SolutionsText(coverings);
    if (stopped != nullptr) {
        const std::string why = stopped;
        if (why == "limit") text.counts.append(" (stopped at --limit ").append(GroupedNumber(options.limit)).append(")");
        else if (why == "cap") text.counts.append(" (the most a list holds)");
        else text.counts.append(" (interrupted)");
    }
    for (int i = 0; i < 3; ++i) {
        if (options.pages[i].empty()) continue;
        if (WritePolyPages(static_cast<uint8_t>(PrintPdf + i), options.pages[i], *run.problem, run.kept, text) == 0)
            std::fprintf(stderr, "quadr-solve: no solutions, so no %s pages were written\n", KindNames[i]);
    }
}

// Why no covering can exist when the squares the pieces cover, from the fewest copies
// to the most, miss the squares a covering must and may cover; empty when they meet.
// Said at once instead of a search that may take very long to find none.
std::string AreaMismatch(const poly::Problem& p) {
    uint64_t required = 0, optional = 0, fewest = 0, most = 0;
    for (const poly::Square s : p.squares) {
        if (s == poly::Square::Required) ++required;
        if (s == poly::Square::Optional) ++optional;
    }
    for (const poly::PieceKind& k : p.kinds) {
        fewest += static_cast<uint64_t>(k.minCopies) * k.shape.size();
        most += static_cast<uint64_t>(k.maxCopies) * k.shape.size();
    }
    const std::string board = std::to_string(required) + (optional > 0 ? " to " + std::to_string(required + optional) : "");
    const std::string pieces = fewest == most ? std::to_string(fewest) : std::to_string(fewest) + " to " + std::to_string(most);
    if (fewest > required + optional || most < required)
        return "the pieces cover " + pieces + " squares, the board " + board + ": no covering";
    return {};
}

// Everything still buffered for standard output written; false when a write failed
// (now or earlier, with that errno), after the message that names the error.
bool OutputWritten(int earlierError = 0) {
    errno = 0;
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return true;
    const int err = earlierError != 0 ? earlierError : errno != 0 ? errno : EIO;
    std::fprintf(stderr, "quadr-solve: Runtime error %d: cannot write standard output: %s\n", ExitWriteError,
                 std::strerror(err));
    return false;
}

// The closing counts, made before the pages are written, and where they go.
struct SummaryRecord {
    std::string text;
    FILE* out = stdout;
};
SummaryRecord Summary;

// Polled for every board the pages draw: after a Ctrl-C the file being written is
// dropped (an older file of its name stays whole, page files written before it stay),
// the counts are printed, and the program ends as after any Ctrl-C, instead of going
// on with pages that may take long.
void StopPagesForInterrupt() {
    if (Interrupted == 0) return;
    AbandonOpenSave();
    std::fprintf(stderr, "quadr-solve: interrupted while writing the pages; the file being written was dropped\n");
    std::fputs(Summary.text.c_str(), Summary.out);
    const int code = OutputWritten() ? ExitInterrupted : ExitWriteError;
    // Ended at once, as a second Ctrl-C ends it: the drawing library's objects of the
    // page cut short are left to the system, not torn down.
    std::fflush(stderr);
    _exit(code);
}

}  // namespace

bool IsPolyProblem(const SolveOptions& options) {
    return options.source == SolveOptions::Source::File && options.kind == SolveOptions::FileKind::ByName &&
           EndsWithPoly(options.argument);
}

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
    sigaction(SIGINT, &action, nullptr);
    const poly::ReadResult read = poly::ReadPolyFile(options.argument);
    if (!read.ok) {
        // The message quotes the file's own text: its control characters are shown
        // escaped, as those of file names are, so that none reaches the terminal.
        std::fprintf(stderr, "quadr-solve: %s\n", PrintableText(read.error).c_str());
        return read.unreadable ? ExitNoInput : ExitDataError;
    }
    Run run;
    run.options = &options;
    run.problem = &read.problem;
    run.showProgress = isatty(STDERR_FILENO) != 0;
    for (const std::string& target : options.pages) run.pages = run.pages || !target.empty();
    run.kept.cols = read.problem.cols;
    // --count lists nothing: with --json only the summary, as for the other problems.
    const bool listJson = options.json && !options.count;
    const bool listing = listJson || options.picture || options.limit != 0 || run.pages;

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
    poly::SearchResult result;
    if (const std::string mismatch = AreaMismatch(read.problem); !mismatch.empty())
        std::fprintf(stderr, "quadr-solve: %s: %s\n", PrintableText(options.argument).c_str(), mismatch.c_str());
    else
        result = poly::Search(read.problem, search, sink);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (run.progressShown) std::fputs("\r\033[K", stderr);
    if (result.stop == poly::StopReason::Error) {
        std::fprintf(stderr, "quadr-solve: %s: %s\n", PrintableText(options.argument).c_str(),
                     PrintableText(result.error).c_str());
        return ExitDataError;
    }
    if (!OutputWritten(run.outputError)) return ExitWriteError;
    const bool interrupted = result.stop == poly::StopReason::Sink && !run.limited && !run.capped;
    const char* stopped = interrupted ? "interrupt" : run.limited ? "limit" : run.capped ? "cap" : nullptr;
    // With a limit the counts are those of the coverings listed.
    const unsigned long long coverings = run.limited && !options.distinct ? run.listed : result.coverings;
    const unsigned long long classes = run.limited && options.distinct ? run.listed : result.classes;
    if (run.capped)
        std::fprintf(stderr, "quadr-solve: stopped at %u solutions, the most one list holds\n", MaxPageCoverings);
    std::fflush(stdout);
    // With pages on standard output the counts go to the error stream.
    Summary.out = stdout;
    for (const std::string& target : options.pages)
        if (target == PagesToStandardOutput) Summary.out = stderr;
    char number[64];
    if (options.json) {
        Summary.text = "{\"type\":\"summary\",\"solutions\":" + std::to_string(coverings);
        if (options.distinct) Summary.text += ",\"distinct\":" + std::to_string(classes);
        Summary.text += stopped != nullptr ? std::string(",\"stopped\":\"") + stopped + "\"" : std::string(",\"stopped\":null");
        std::snprintf(number, sizeof number, "%.3f", seconds);
        Summary.text += std::string(",\"seconds\":") + number + "}\n";
    } else {
        const std::string note = interrupted ? " (partial: interrupted)" : "";
        Summary.text = "solutions: " + std::to_string(coverings) + note + "\n";
        if (options.distinct) Summary.text += "distinct: " + std::to_string(classes) + note + "\n";
    }
    if (run.pages) {
        HeadlessSetPollHandler(StopPagesForInterrupt);
        WriteAllPages(options, run, coverings, classes, stopped);
        HeadlessSetPollHandler(nullptr);
    }
    std::fputs(Summary.text.c_str(), Summary.out);
    if (!OutputWritten()) return ExitWriteError;
    return interrupted || Interrupted != 0 ? ExitInterrupted : ExitSolved;
}
