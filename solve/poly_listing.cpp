// The coverings of a .poly problem as JSON and as pictures, and the closing counts.
#include "solve/poly_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Puts a backslash before each double quote and backslash and copies every other byte as it
// stands, so the name a"b becomes a\"b inside the string.
std::string JsonText(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// Builds the object by hand, so extraFields must bring its own leading comma or be empty. The
// pieces appear in the order given, and the closing newline makes each covering one line of
// output.
std::string PolyCoveringJson(const poly::Problem& problem, const std::vector<poly::PlacedPiece>& pieces, uint64_t number,
                             const std::string& extraFields) {
    std::string line = "{\"type\":\"solution\"" + extraFields + ",\"number\":" + std::to_string(number) + ",\"pieces\":[";
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The separator goes before every element but the first, so an empty list still gives a
        // valid [] with no stray comma.
        line += i == 0 ? "{" : ",{";
        line += "\"name\":\"" + JsonText(problem.kinds[static_cast<size_t>(pieces[i].kind)].name) + "\",\"cells\":[";
        for (size_t j = 0; j < pieces[i].cells.size(); ++j)
            line += (j == 0 ? "[" : ",[") + std::to_string(pieces[i].cells[j].row) + "," +
                    std::to_string(pieces[i].cells[j].col) + "]";
        line += "]}";
    }
    return line + "]}\n";
}

// Works in two passes: the pieces first write their names into a table indexed by row * cols +
// col, then the table is drawn row by row. Each piece's cells must therefore lie inside the board.
std::string PolyPicture(const poly::Problem& p, const std::vector<poly::PlacedPiece>& pieces) {
    size_t width = 1;
    for (const poly::PieceKind& k : p.kinds) width = std::max(width, k.name.size());
    // With a longest name of 1 the squares stand side by side. With a longest name of 2 each field
    // is 3 wide, so neighbouring names stay apart. Lengths are counted in bytes.
    const size_t field = width == 1 ? 1 : width + 1;
    std::vector<std::string> names(p.squares.size());
    for (const poly::PlacedPiece& piece : pieces)
        for (const poly::Cell& c : piece.cells)
            names[static_cast<size_t>(c.row * p.cols + c.col)] = p.kinds[static_cast<size_t>(piece.kind)].name;
    std::string text;
    for (int row = 0; row < p.rows; ++row) {
        std::string line;
        for (int col = 0; col < p.cols; ++col) {
            const size_t at = static_cast<size_t>(row * p.cols + col);
            // Squares outside the shape are tested first, since they have no name either and would
            // otherwise be drawn as '+'.
            std::string cell = p.squares[at] == poly::Square::None ? "" : names[at].empty() ? "+" : names[at];
            // The field is at least as long as the longest name, so this pads and never cuts a
            // name.
            cell.resize(field, ' ');
            line += cell;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // A row with no squares still gives an empty line, so the picture keeps its full height.
        text += line + "\n";
    }
    return text + "\n";
}

// The seconds and extraFields appear only in the JSON form. The plain lines carry a note only for
// "interrupt" and "terminate"; a stop by "limit" or "cap" leaves them bare.
std::string PolySummaryText(const SolveOptions& options, unsigned long long coverings, unsigned long long classes,
                            const char* stopped, double seconds, const std::string& extraFields) {
    if (options.json) {
        char number[64];
        std::snprintf(number, sizeof number, "%.3f", seconds);
        std::string text = "{\"type\":\"summary\",\"solutions\":" + std::to_string(coverings);
        if (options.distinct) text += ",\"distinct\":" + std::to_string(classes);
        // The null test must come before the text is joined. JSON gets a bare null here, not a
        // quoted word.
        text += stopped != nullptr ? std::string(",\"stopped\":\"") + stopped + "\"" : std::string(",\"stopped\":null");
        return text + ",\"seconds\":" + number + extraFields + "}\n";
    }
    const bool interrupt = stopped != nullptr && std::strcmp(stopped, "interrupt") == 0;
    const bool terminate = stopped != nullptr && std::strcmp(stopped, "terminate") == 0;
    const std::string note = interrupt ? " (partial: interrupted)" : terminate ? " (partial: terminated)" : "";
    std::string text = "solutions: " + std::to_string(coverings) + note + "\n";
    if (options.distinct) text += "distinct: " + std::to_string(classes) + note + "\n";
    return text;
}

void PrintPolySummary(FILE* out, const SolveOptions& options, unsigned long long coverings, unsigned long long classes,
                      const char* stopped, double seconds, const std::string& extraFields) {
    std::fputs(PolySummaryText(options, coverings, classes, stopped, seconds, extraFields).c_str(), out);
}

// The order decides which status wins: an engine error ends the run before any summary, and a
// failed write outranks the status of a signal.
int FinishLongRun(const LongRun& run, const SolveOptions& options, const LongRunResult& result) {
    constexpr int ExitWriteError = 101;  // a write of standard output failed, as for every problem
    if (result.engineStop == EngineStop::Error) {
        std::fprintf(stderr, "quadr-solve: %s\n", result.error.c_str());
        return ExitDataErrorStatus;
    }
    // A limit applies to what is listed, so only that count is replaced. With 3 listed, 12
    // coverings and 5 classes found, a limited --distinct run prints 12 and 3; without --distinct
    // it prints 3.
    const unsigned long long coverings = result.limited && !options.distinct ? result.listed : result.coverings;
    const unsigned long long classes = result.limited && options.distinct ? result.listed : result.classes;
    PrintPolySummary(stdout, options, coverings, classes, result.stopped, result.seconds, SummaryPartFields(run));
    // Cleared so that a stale value is not reported: ferror may tell of an earlier failed write
    // while fflush now succeeds and sets nothing, and then EIO is used.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "quadr-solve: Runtime error %d: cannot write standard output: %s\n", ExitWriteError,
                     std::strerror(errno != 0 ? errno : EIO));
        return ExitWriteError;
    }
    // Reaching the limit is a normal end and gives 0, even though the engine was stopped for it.
    if (result.stopped != nullptr && result.engineStop == EngineStop::Stopped && !result.limited) return StopSignalStatus();
    return 0;
}
