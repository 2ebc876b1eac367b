// quadr-solve: the batch companion of the interactive program. It puts one problem on
// the board (a record in hexadecimal, an entry of the example library, a text problem
// file or a binary problem file), runs the program's own covering search on it with
// no screen, prints what was asked for each accepted covering and ends with the line
// "solutions: N".
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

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
#include "solver/search.h"
#include "solver/store.h"
#include "solver/symmetry.h"

namespace {

constexpr int ExitSolved = 0;
constexpr int ExitUsage = 2;
constexpr int ExitNoMemory = 203;

constexpr const char* Usage =
    "usage: quadr-solve [options] (--record HEX | --example N | FILE.pdt | FILE.BIN)\n"
    "  --record HEX            a 67-byte problem record as 134 hexadecimal digits\n"
    "  --example N             entry N of the built-in example library\n"
    "  FILE.pdt, FILE.BIN      a text problem file or a binary problem file\n"
    "options:\n"
    "  --no-ignore-symmetric   list both coverings of every symmetric pair\n"
    "  --limit N               stop after N solutions\n"
    "  --words                 print each solution as its placement words\n"
    "  --picture               draw each solution with its piece letters\n"
    "  --literal               use the literal search\n"
    "  --threads N             worker threads for the search engine\n"
    "  --pdf FILE              also write the solutions as PDF pages\n"
    "  --svg FILE              also write them as an SVG picture\n"
    "  --png PREFIX            also write them as PNG pages PREFIX-1.png, ...\n"
    "  --help, --version       show this text or the version and exit\n"
    "       quadr-solve --dump-examples FILE\n"
    "  writes the built-in example library block (a 16-bit count, then 67-byte records)\n";

// What the command line asked for.
struct Options {
    enum class Source { None, Record, Example, File } source = Source::None;
    std::string argument;  // the hex text, the example number or the file name
    std::string dumpPath;  // where --dump-examples writes the library, if given
    bool words = false;
    bool picture = false;
    unsigned long limit = 0;  // 0: no limit
    std::string pages[3];     // the files of the PDF, SVG and PNG pages, if asked for
};

// The page options in the order of their output kinds.
constexpr const char* PageOptions[3] = {"--pdf", "--svg", "--png"};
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
void OnOutOfMemory() {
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

// Reads the command line into Opt.
void ParseArguments(int argc, char** argv) {
    auto setSource = [](Options::Source source, const std::string& argument) {
        if (Opt.source != Options::Source::None) Fail("give only one problem");
        Opt.source = source;
        Opt.argument = argument;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) Fail(a + " needs a value");
            return argv[++i];
        };
        if (a == "--help" || a == "-h") {
            std::fputs(Usage, stdout);
            std::exit(ExitSolved);
        } else if (a == "--version") {
            std::printf("quadr-solve %s\n", QUADR_VERSION);
            std::exit(ExitSolved);
        } else if (a == "--record") {
            setSource(Options::Source::Record, value());
        } else if (a == "--example") {
            setSource(Options::Source::Example, value());
        } else if (a == "--no-ignore-symmetric") {
            IgnoreSymmetric = false;
        } else if (a == "--limit") {
            Opt.limit = ParseNumber("--limit", value(), 1);
        } else if (a == "--words") {
            Opt.words = true;
        } else if (a == "--picture") {
            Opt.picture = true;
        } else if (a == "--literal") {
            ForceLiteralSearch = true;
        } else if (a == "--threads") {
            SearchThreads = static_cast<int>(ParseNumber("--threads", value(), 0));
        } else if (const auto* page = std::find(std::begin(PageOptions), std::end(PageOptions), a);
                   page != std::end(PageOptions)) {
            Opt.pages[page - std::begin(PageOptions)] = FromHere(value());
        } else if (a == "--dump-examples") {
            Opt.dumpPath = value();
        } else if (!a.empty() && a[0] == '-') {
            Fail("unknown option " + a + "\n" + Usage);
        } else {
            setSource(Options::Source::File, a);
        }
    }
    if (!Opt.dumpPath.empty() && Opt.source != Options::Source::None) Fail("--dump-examples takes no problem");
    if (Opt.dumpPath.empty() && Opt.source == Options::Source::None) Fail(std::string("no problem given\n") + Usage);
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

// Prints the accepted covering now on the board as asked; false once the limit is reached.
bool PrintCovering() {
    if (Opt.words) {
        const SolutionNode* node = SolutionList.tail;
        for (int i = 0; i < node->size; ++i) std::printf(i == 0 ? "%u" : " %u", unsigned{node->words[i]});
        std::printf("\n");
    }
    if (Opt.picture) {
        for (int row = ShapeBox.minRow; row <= ShapeBox.maxRow; ++row) {
            std::string line;
            for (int col = ShapeBox.minCol; col <= ShapeBox.maxCol; ++col) {
                const uint8_t code = Board[row * BoardCols + col];
                line += IsSquare(code) ? static_cast<char>(code) : ' ';
            }
            while (!line.empty() && line.back() == ' ') line.pop_back();
            std::printf("%s\n", line.c_str());
        }
        std::printf("\n");
    }
    return Opt.limit == 0 || SolutionCount < Opt.limit;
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
    if (pieces <= 0) return;
    TargetCount = static_cast<uint8_t>(pieces);
    PiecesPerSolution = static_cast<uint8_t>(pieces);
    FreeSolutions();
    CoveringHook = PrintCovering;
    CoverSearch();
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

}  // namespace

// Loads the problem named on the command line, solves it and prints the count.
int main(int argc, char** argv) {
    ParseArguments(argc, argv);
    IgnoreFileSizeSignal();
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
    Solve();
    if (SolutionCount == MaxSolutions)
        std::fprintf(stderr, "quadr-solve: stopped at %u solutions, the most one list holds\n", unsigned{MaxSolutions});
    for (int i = 0; i < 3; ++i)
        if (!Opt.pages[i].empty()) PrintPages(static_cast<uint8_t>(PrintPdf + i), Opt.pages[i], ProblemName());
    std::printf("solutions: %u\n", unsigned{SolutionCount});
    FreeSolutions();
    return ExitSolved;
}
