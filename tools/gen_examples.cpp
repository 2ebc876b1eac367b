// The example library: reads data/examples.txt, where every entry is a numbered
// block with its comment, prohibited pieces, Num limit and its figure drawn as one
// of its coverings, and packs it into the library block: a 16-bit little-endian
// entry count followed by one 67-byte problem record per entry. The drawing is
// only packed here (a square is any drawn cell); the tests check the coverings.
#include <cstdio>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/pieces.h"
#include "tools/gen.h"

namespace {

constexpr int MaxFigureCols = 16;      // the shape editor's width
constexpr int MaxFigureRows = 23;      // the usable rows of the board
constexpr int MaxNumLimit = PieceCount;
constexpr uint8_t StoredCommentLength = 16;   // what the length byte of every record says
constexpr int StoredCommentChars = RecordCommentSize - 1;
constexpr int MaxEntries = 0xFFFF;     // the count is a 16-bit word
constexpr int RecordMaskOffset = 2;
constexpr int RecordNumOffset = 4;
constexpr int MaskTopBit = 12;         // piece i is prohibited by bit 12 - i

// One entry as read from the text, before packing.
struct ExampleEntry {
    int number;
    std::string comment;
    uint16_t mask;
    int numLimit;
    std::vector<std::string> rows;  // trailing spaces removed
};

// The reader's position: the lines and the index of the next one.
struct ExampleReader {
    const std::vector<std::string>* lines;
    size_t next;
    std::string* error;
};

// Sets the error message for a line (counted from 1) and returns false.
bool Fail(ExampleReader& reader, size_t lineIndex, const std::string& message) {
    *reader.error = "line " + std::to_string(lineIndex + 1) + ": " + message;
    return false;
}

// True when the line holds nothing to read: blank, or a "#" remark.
bool IsSkippable(const std::string& line) {
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

// The piece index of a letter, or -1.
int LetterIndex(char letter) {
    for (int i = 0; i < PieceCount; ++i)
        if (PieceLetters[i] == letter) return i;
    return -1;
}

// Reads "KEYWORD VALUE" from the next line into value; false with an error when
// the line is missing or starts differently.
bool ReadKeyLine(ExampleReader& reader, const std::string& keyword, std::string& value) {
    const std::vector<std::string>& lines = *reader.lines;
    if (reader.next >= lines.size())
        return Fail(reader, reader.next, "end of file where \"" + keyword + "\" was expected");
    const std::string& line = lines[reader.next];
    std::string prefix = keyword + " ";
    if (line.compare(0, prefix.size(), prefix) != 0)
        return Fail(reader, reader.next, "expected \"" + keyword + " ...\", found \"" + line + "\"");
    value = line.substr(prefix.size());
    ++reader.next;
    return true;
}

// Parses a decimal number that must be the whole text, within [low, high].
bool ParseNumber(const std::string& text, int low, int high, int& number) {
    if (text.empty() || text.size() > 5) return false;
    number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    return number >= low && number <= high;
}

// Reads the "entry", "comment", "prohibited" and "num" lines of one entry.
bool ReadHeader(ExampleReader& reader, int expectedNumber, ExampleEntry& entry) {
    std::string value;
    size_t at = reader.next;
    if (!ReadKeyLine(reader, "entry", value)) return false;
    if (!ParseNumber(value, 1, MaxEntries, entry.number) || entry.number != expectedNumber)
        return Fail(reader, at, "expected \"entry " + std::to_string(expectedNumber) + "\"");

    at = reader.next;
    if (!ReadKeyLine(reader, "comment", value)) return false;
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return Fail(reader, at, "the comment must be written in double quotes");
    entry.comment = value.substr(1, value.size() - 2);
    if (entry.comment.size() > static_cast<size_t>(StoredCommentChars))
        return Fail(reader, at, "the comment is longer than " + std::to_string(StoredCommentChars) +
                                    " characters");
    for (char c : entry.comment)
        if (c < ' ' || c > '~') return Fail(reader, at, "the comment holds a character that is not printable");

    at = reader.next;
    if (!ReadKeyLine(reader, "prohibited", value)) return false;
    entry.mask = 0;
    if (value != "none") {
        if (value.empty()) return Fail(reader, at, "write \"none\" when no piece is prohibited");
        for (char c : value) {
            int index = LetterIndex(c);
            if (index < 0) return Fail(reader, at, std::string("\"") + c + "\" is not a piece letter");
            uint16_t bit = static_cast<uint16_t>(1u << (MaskTopBit - index));
            if (entry.mask & bit) return Fail(reader, at, std::string("piece ") + c + " is named twice");
            entry.mask = static_cast<uint16_t>(entry.mask | bit);
        }
    }

    at = reader.next;
    if (!ReadKeyLine(reader, "num", value)) return false;
    if (!ParseNumber(value, 1, MaxNumLimit, entry.numLimit))
        return Fail(reader, at, "the Num limit must be a number from 1 to " + std::to_string(MaxNumLimit));
    return true;
}

// Reads the "|" rows of the figure and checks its cells and its bounding box.
bool ReadFigure(ExampleReader& reader, ExampleEntry& entry) {
    const std::vector<std::string>& lines = *reader.lines;
    size_t first = reader.next;
    entry.rows.clear();
    while (reader.next < lines.size() && !lines[reader.next].empty() && lines[reader.next][0] == '|') {
        std::string row = lines[reader.next].substr(1);
        size_t end = row.find_last_not_of(' ');
        row.erase(end == std::string::npos ? 0 : end + 1);
        for (char c : row)
            if (c != ' ' && c != Free && LetterIndex(c) < 0)
                return Fail(reader, reader.next, std::string("\"") + c +
                                                     "\" is neither a piece letter, \".\" nor a space");
        if (row.size() > static_cast<size_t>(MaxFigureCols))
            return Fail(reader, reader.next, "the figure is wider than " + std::to_string(MaxFigureCols) +
                                                 " columns");
        entry.rows.push_back(row);
        ++reader.next;
    }
    if (entry.rows.empty()) return Fail(reader, first, "expected the figure's rows, each starting with \"|\"");
    if (entry.rows.size() > static_cast<size_t>(MaxFigureRows))
        return Fail(reader, first, "the figure is taller than " + std::to_string(MaxFigureRows) + " rows");
    if (entry.rows.front().empty()) return Fail(reader, first, "the figure's first row is empty");
    if (entry.rows.back().empty()) return Fail(reader, reader.next - 1, "the figure's last row is empty");
    bool leftColumnUsed = false;
    for (const std::string& row : entry.rows) leftColumnUsed = leftColumnUsed || (!row.empty() && row[0] != ' ');
    if (!leftColumnUsed) return Fail(reader, first, "the figure's left column is empty");
    return true;
}

// Appends the 67-byte problem record of one entry to block.
void PackEntry(const ExampleEntry& entry, std::vector<uint8_t>& block) {
    ProblemRecord record{};
    size_t width = 0;
    for (const std::string& row : entry.rows) width = row.size() > width ? row.size() : width;
    record[0] = static_cast<uint8_t>(width - 1);
    record[1] = static_cast<uint8_t>(entry.rows.size() - 1);
    record[RecordMaskOffset] = static_cast<uint8_t>(entry.mask & 0xFF);
    record[RecordMaskOffset + 1] = static_cast<uint8_t>(entry.mask >> 8);
    record[RecordNumOffset] = static_cast<uint8_t>(entry.numLimit);
    record[RecordCommentOffset] = StoredCommentLength;
    for (int i = 0; i < StoredCommentChars; ++i)
        record[RecordCommentOffset + 1 + i] =
            static_cast<uint8_t>(static_cast<size_t>(i) < entry.comment.size() ? entry.comment[i] : ' ');
    size_t rowBytes = (width + 7) / 8;
    size_t at = RecordBitmapOffset;
    for (const std::string& row : entry.rows) {
        for (size_t col = 0; col < row.size(); ++col)
            if (row[col] != ' ') record[at + col / 8] |= static_cast<uint8_t>(0x80u >> (col % 8));
        at += rowBytes;
    }
    for (uint8_t b : record) block.push_back(b);
}

}  // namespace

// Parses the library text and returns the C++ source of ExampleLibraryData and
// ExampleLibrarySize, or an empty string with error set.
std::string GenExamples(const std::vector<std::string>& lines, std::string& error) {
    ExampleReader reader{&lines, 0, &error};
    std::string body;
    int count = 0;
    while (true) {
        while (reader.next < lines.size() && IsSkippable(lines[reader.next])) ++reader.next;
        if (reader.next >= lines.size()) break;
        if (count == MaxEntries) {
            Fail(reader, reader.next, "too many entries");
            return "";
        }
        ExampleEntry entry;
        size_t start = reader.next;
        if (!ReadHeader(reader, count + 1, entry) || !ReadFigure(reader, entry)) return "";
        size_t width = 0;
        for (const std::string& row : entry.rows) width = row.size() > width ? row.size() : width;
        if ((width + 7) / 8 * entry.rows.size() > static_cast<size_t>(RecordBitmapSize)) {
            Fail(reader, start, "the figure needs more than " + std::to_string(RecordBitmapSize) +
                                    " bitmap bytes");
            return "";
        }
        if (reader.next < lines.size() && !IsSkippable(lines[reader.next]) &&
            lines[reader.next].compare(0, 6, "entry ") != 0) {
            Fail(reader, reader.next, "unexpected line after the figure: \"" + lines[reader.next] + "\"");
            return "";
        }
        std::vector<uint8_t> record;
        PackEntry(entry, record);
        body += "    // entry " + std::to_string(entry.number) + "\n" + ByteArrayBody(record);
        ++count;
    }
    if (count == 0) {
        error = "no entries";
        return "";
    }
    char countBytes[64];
    std::snprintf(countBytes, sizeof countBytes, "    0x%02X, 0x%02X,  // the number of entries, %d\n", count & 0xFF,
                  count >> 8, count);
    return "#include <cstddef>\n#include <cstdint>\n"
           "extern const uint8_t ExampleLibraryData[];\n"
           "extern const size_t ExampleLibrarySize;\n"
           "const uint8_t ExampleLibraryData[] = {\n" +
           std::string(countBytes) + body + "};\n" +
           "const size_t ExampleLibrarySize = sizeof ExampleLibraryData;\n";
}
