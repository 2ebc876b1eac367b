// The text problem format: the line reader with its three kinds of lines (lines end in
// CR LF, CR or LF), the writer with CR LF line ends, and the Save command and the reading step of Load.
#include "files/pdt.h"

#include <algorithm>
#include <cstring>

#include "model/params.h"
#include "model/pieces.h"
#include "shell/shell.h"

namespace {

constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t LineFeed = 10;
constexpr uint8_t CtrlZ = 26;
// The characters of a line that the reader keeps.
constexpr size_t MaxLineLength = 255;
// The Num limit when a file gives none, or one outside 1-12.
constexpr uint8_t DefaultNumLimit = 12;
// The largest value the number reader tracks; anything above is out of range anyway.
constexpr unsigned NumberCeiling = 1000;
// The name saved under when none is set.
constexpr const char* DefaultSaveName = "quadr";
constexpr const char* Extension = ".pdt";

// The value of a digit in the base, or -1 when it is no such digit.
int DigitValue(char c, unsigned base) {
    int v = -1;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    return v >= 0 && static_cast<unsigned>(v) < base ? v : -1;
}

// Handles one line as the reader sees it; false on the 24th shape line.
bool HandleLine(const std::string& line, bool& header, PdtProblem& problem) {
    const size_t tilde = line.find('~');
    const size_t colon = line.find(':');
    if (tilde != std::string::npos) {
        // The last line with a tilde decides: every piece allowed, then its letters prohibited.
        std::fill(std::begin(problem.prohibited), std::end(problem.prohibited), false);
        for (size_t i = tilde + 1; i < line.size(); ++i) {
            const int piece = PieceIndexOf(line[i]);
            if (piece >= 0) problem.prohibited[piece] = true;
        }
    }
    if (colon != std::string::npos) problem.numLimit = NumLimitFromText(line.substr(colon + 1));
    if (tilde != std::string::npos || colon != std::string::npos) return true;

    if (header) {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string::npos) return true;  // blank lines before the shape
        for (size_t i = first + 1; i < line.size(); ++i) {
            if (line[i] != ' ' && line[i] != line[first]) {
                problem.comment = line;
                return true;
            }
        }
        header = false;  // one repeated character: the first shape line
    }

    if (problem.shapeLines == MaxShapeLines) return false;
    const int row = ++problem.shapeLines;
    const size_t columns = std::min(line.size(), static_cast<size_t>(MaxShapeColumns));
    for (size_t i = 1; i <= columns; ++i)
        if (line[i - 1] != ' ') problem.squares[row * BoardCols + static_cast<int>(i)] = 1;
    return true;
}

// Appends a line and its CR LF end.
void AppendLine(Bytes& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(CarriageReturn);
    out.push_back(LineFeed);
}

}  // namespace

uint8_t NumLimitFromText(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    unsigned base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    }
    if (i == text.size()) return DefaultNumLimit;
    unsigned value = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0) return DefaultNumLimit;
        value = std::min(value * base + static_cast<unsigned>(digit), NumberCeiling);
    }
    if (negative || value < 1 || value > PieceCount) return DefaultNumLimit;
    return static_cast<uint8_t>(value);
}

PdtResult ParsePdt(const uint8_t* data, size_t size, PdtProblem& problem) {
    problem.comment.clear();
    std::fill(std::begin(problem.prohibited), std::end(problem.prohibited), false);
    problem.numLimit = DefaultNumLimit;
    std::memset(problem.squares, 0, sizeof problem.squares);
    problem.shapeLines = 0;
    if (size > 0) {
        const void* end = std::memchr(data, CtrlZ, size);
        if (end != nullptr) size = static_cast<size_t>(static_cast<const uint8_t*>(end) - data);
    }
    bool header = true;
    std::string line;
    size_t pos = 0;
    while (pos < size) {
        line.clear();
        for (; pos < size && data[pos] != CarriageReturn && data[pos] != LineFeed; ++pos)
            if (line.size() < MaxLineLength) line.push_back(static_cast<char>(data[pos]));
        if (pos < size) {
            // CR LF is one line end; CR alone, LF alone and LF CR (two ends) are read alike.
            const bool carriageReturn = data[pos] == CarriageReturn;
            ++pos;
            if (carriageReturn && pos < size && data[pos] == LineFeed) ++pos;
        }
        if (!HandleLine(line, header, problem)) return PdtResult::TooManyShapeLines;
    }
    return PdtResult::Ok;
}

void StorePdtProblem(const PdtProblem& problem) {
    Comment = problem.comment;
    NumLimit = problem.numLimit;
    ResetPermissions();
    for (int i = 0; i < PieceCount; ++i) PieceTable[i].blocked = problem.prohibited[i] ? 1 : 0;
    for (int row = 1; row <= MaxShapeLines; ++row)
        for (int col = 1; col <= MaxShapeColumns; ++col)
            if (problem.squares[row * BoardCols + col] != 0) Board[row * BoardCols + col] = Free;
    Normalise();
    DrawPalette();
}

Bytes FormatPdt() {
    Bytes out;
    AppendLine(out, Comment);
    std::string parameters = ProhibitedLettersText();
    if (NumLimit < PieceCount) parameters += " :" + std::to_string(NumLimit);
    AppendLine(out, parameters);
    for (int row = ShapeBox.minRow; row <= ShapeBox.maxRow && row < BoardRows; ++row) {
        std::string cells(MaxShapeColumns, ' ');
        for (int col = 1; col <= MaxShapeColumns; ++col)
            if (Board[row * BoardCols + col] != Outside) cells[static_cast<size_t>(col - 1)] = '.';
        AppendLine(out, cells);
    }
    return out;
}

void SaveProblemFile() {
    if (FileName.empty()) FileName = DefaultSaveName;
    SaveWholeFile(ExistingName(FileName, Extension), FormatPdt());
}

void ReadProblemFile() { ReadProblemFrom(ExistingName(FileName, Extension)); }

void ReadProblemFrom(const std::string& name) {
    PdtProblem problem;
    ReadPdtFile(name, problem);
    StorePdtProblem(problem);
}

void ReadPdtFile(const std::string& name, PdtProblem& problem) {
    const Bytes data = ReadFileBytes(name, MaxPdtFileSize);
    if (ParsePdt(data.data(), data.size(), problem) == PdtResult::TooManyShapeLines) Shutdown(ExitTooManyShapeLines);
}
