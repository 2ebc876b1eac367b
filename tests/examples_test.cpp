// The built-in example library: the size and count of the block, the entries whose
// bytes are fixed, the Num limits and group structure, and that every figure of
// data/examples.txt is drawn as a valid covering that packs to the stored record.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "model/board.h"
#include "model/pieces.h"

// Declared outside the unnamed namespace, since inside it these names would mean separate objects
// local to this file. The block is two count bytes followed by the records without gaps.
extern const uint8_t ExampleLibraryData[];
extern const size_t ExampleLibrarySize;

namespace {

constexpr int LibraryEntries = 124;
// The two bytes in front hold the count: 2 + 67 * 124 = 8,310.
constexpr size_t LibraryBytes = 2 + ProblemRecordSize * LibraryEntries;  // 8,310
// The Num byte, at offset 4, of all entries but one.
constexpr int FullNumLimit = 12;
// Counted from 1 like the other entry numbers here. Its figure has 21 squares, room for four
// pieces, but its limit allows one.
constexpr int SingleNumEntry = 102;
constexpr int PieceSquares = 5;

// The piece index of a letter in table order, or -1 for a code that is no piece.
int LetterIndex(char letter) {
    // std::find returns the end pointer when the letter is missing, which becomes -1. The validity
    // test below uses this to reject unknown cell characters.
    const char* at = std::find(PieceLetters, PieceLetters + PieceCount, letter);
    return at == PieceLetters + PieceCount ? -1 : static_cast<int>(at - PieceLetters);
}

// The bytes of library entry n (counted from 1).
const uint8_t* EntryBytes(int n) { return ExampleLibraryData + 2 + ProblemRecordSize * (n - 1); }

// An entry whose record is given byte for byte: its first five bytes, its comment
// text (stored behind the length byte 16 and padded with spaces) and the leading
// bitmap bytes (the rest of the bitmap is zero).
struct TellingEntry {
    int number;
    // Width less one, height less one, the prohibition mask with its low byte first, and the Num
    // limit. Entry 1 starts 05 09 10 00 0C: 6 columns, 10 rows, mask 0x0010, limit 12.
    std::array<uint8_t, 5> head;
    const char* comment;
    // Rows from the top, each starting on a new byte with its leftmost square in the highest bit.
    // In entry 1, 0xFC is a full row of six and 0xBC lacks the second square. Entry 109 is 9 wide
    // and so takes two bytes a row.
    std::vector<uint8_t> bitmap;
};

// The six entries given in full.
const std::vector<TellingEntry>& TellingEntries() {
    // Static, so the table is built on the first call and the returned reference stays valid.
    static const std::vector<TellingEntry> entries = {
        {1, {0x05, 0x09, 0x10, 0x00, 0x0C}, "6x10/1 389",
         {0xFC, 0xBC, 0x1C, 0xBC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC}},
        {87, {0x05, 0x07, 0x00, 0x00, 0x0C}, "3255 solutions", {0xF8, 0x7C, 0xBC, 0xFC, 0xFC, 0xFC, 0xFC, 0xFC}},
        {90, {0x02, 0x0E, 0x02, 0x09, 0x0C}, "9 IFN", std::vector<uint8_t>(15, 0xE0)},
        {102, {0x07, 0x04, 0x00, 0x00, 0x01}, "Num=1 !", {0x1F, 0xFE, 0x7C, 0x38, 0x10}},
        {109, {0x08, 0x08, 0x00, 0x00, 0x0C}, "*F",
         {0x3E, 0x00, 0x3E, 0x00, 0xFF, 0x80, 0xE7, 0x80, 0xF3, 0x80, 0xF7, 0x80, 0xFF, 0x80, 0x3E, 0x00,
          0x3E, 0x00}},
        {122, {0x04, 0x07, 0xC4, 0x17, 0x0C}, "TRAVEL OF F", {0x40, 0xE0, 0xC0, 0xE0, 0xF0, 0xF8, 0xF8, 0x18}},
    };
    return entries;
}

// The record that a telling entry describes.
ProblemRecord TellingRecord(const TellingEntry& entry) {
    // Starts all zero, so bitmap bytes beyond those listed are compared as zeros too.
    ProblemRecord record{};
    std::copy(entry.head.begin(), entry.head.end(), record.begin());
    // The length byte counts itself: 16 stands for 15 characters of text and this byte.
    record[RecordCommentOffset] = RecordCommentSize;
    std::string comment(entry.comment);
    // Pads with blanks to 15 characters, or cuts a longer text: "9 IFN" gets ten blanks.
    comment.resize(RecordCommentSize - 1, ' ');
    std::copy(comment.begin(), comment.end(), record.begin() + RecordCommentOffset + 1);
    std::copy(entry.bitmap.begin(), entry.bitmap.end(), record.begin() + RecordBitmapOffset);
    return record;
}

// One entry of data/examples.txt as the test reads it.
struct DrawnEntry {
    int number = 0;
    int line = 0;  // of its "entry" line, for messages
    std::string comment;
    // Piece letters, empty when the file says "none".
    std::string prohibited;
    int numLimit = 0;
    // Without the leading bar and without trailing blanks. Leading blanks stay, because they fix
    // the column of each cell.
    std::vector<std::string> rows;
};

// Reads data/examples.txt; on a malformed line sets error and stops.
std::vector<DrawnEntry> ReadDrawnLibrary(std::string& error) {
    std::vector<DrawnEntry> entries;
    // The path is built from QUADR_SOURCE_DIR and not from the directory the test happens to run
    // in.
    std::ifstream in(std::string(QUADR_SOURCE_DIR) + "/data/examples.txt");
    if (!in) {
        // The error text is written only on failure, so callers pass an empty string and check
        // that it is still empty.
        error = "cannot read data/examples.txt";
        return entries;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Makes a file with CR LF line ends read the same. A CR left at the end of a row would
        // count as a drawn cell and widen the figure.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tested first because this line opens an entry. Blank lines and '#' lines come next and
        // may stand before the first entry; anything else there is an error.
        if (line.rfind("entry ", 0) == 0) {
            entries.push_back({});
            entries.back().number = std::atoi(line.c_str() + 6);
            entries.back().line = lineNumber;
        } else if (line.empty() || line[0] == '#') {
            continue;
        } else if (entries.empty()) {
            error = "line " + std::to_string(lineNumber) + " is outside any entry";
            return entries;
        } else if (line.rfind("comment \"", 0) == 0 && line.size() >= 10 && line.back() == '"') {
            // The opening part is 9 characters long and the closing quote makes 10, so an empty
            // comment gives a text of length 0. The size test above keeps a lone opening quote
            // from also counting as the closing one.
            entries.back().comment = line.substr(9, line.size() - 10);
        } else if (line.rfind("prohibited ", 0) == 0) {
            entries.back().prohibited = line.substr(11) == "none" ? "" : line.substr(11);
        } else if (line.rfind("num ", 0) == 0) {
            entries.back().numLimit = std::atoi(line.c_str() + 4);
        } else if (line[0] == '|') {
            std::string row = line.substr(1);
            // For a row of blanks only, find_last_not_of returns npos and adding 1 wraps to 0, so
            // the whole row is erased and stays as an empty string.
            row.erase(row.find_last_not_of(' ') + 1);
            entries.back().rows.push_back(row);
        } else {
            error = "line " + std::to_string(lineNumber) + " is not understood: " + line;
            return entries;
        }
    }
    return entries;
}

// The record that the drawing of an entry describes: any drawn cell is a square.
ProblemRecord DrawnRecord(const DrawnEntry& entry) {
    ProblemRecord record{};
    size_t width = 0;
    // The rows have lost their trailing blanks, so the longest one ends at the rightmost drawn
    // cell and gives the true width.
    for (const std::string& row : entry.rows) width = std::max(width, row.size());
    record[0] = static_cast<uint8_t>(width - 1);
    record[1] = static_cast<uint8_t>(entry.rows.size() - 1);
    unsigned mask = 0;
    // Table index 0 goes to bit 12 and index 11 to bit 1. For X at index 8 this gives 1 << 4 =
    // 0x0010.
    for (char letter : entry.prohibited) mask |= 1u << (12 - LetterIndex(letter));
    // Low byte first. The mask can reach bit 12, so it needs two bytes: 0x17C4 is stored as C4 17.
    record[2] = static_cast<uint8_t>(mask & 0xFF);
    record[3] = static_cast<uint8_t>(mask >> 8);
    record[4] = static_cast<uint8_t>(entry.numLimit);
    record[RecordCommentOffset] = RecordCommentSize;
    std::string comment = entry.comment;
    comment.resize(RecordCommentSize - 1, ' ');
    std::copy(comment.begin(), comment.end(), record.begin() + RecordCommentOffset + 1);
    // Rounds up to whole bytes: a width of 6 takes 1 byte a row, a width of 9 takes 2.
    size_t rowBytes = (width + 7) / 8;
    // Column c lies in byte c / 8 of its row, at bit 0x80 >> (c % 8). In a 9-wide figure the last
    // column is therefore 0x80 of the second byte, as in the FF 80 rows of entry 109.
    for (size_t r = 0; r < entry.rows.size(); ++r)
        for (size_t c = 0; c < entry.rows[r].size(); ++c)
            if (entry.rows[r][c] != ' ')
                record[RecordBitmapOffset + r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80u >> (c % 8));
    return record;
}

// The cells of orientation k of piece p as board offsets from its first cell in
// scan order, sorted.
std::vector<int> OrientationCells(int piece, int k) {
    // Orientations of a piece follow each other at a distance of five table entries. The loop
    // below reads four of them, the steps from one square to the next.
    int start = PieceOrientationStart[piece] + PieceSquares * k;
    std::vector<int> cells = {0};
    for (int step = 0; step < PieceSquares - 1; ++step) cells.push_back(cells.back() + OrientationTable[start + step]);
    // The path need not start at its first cell in scan order, so an offset can be negative.
    // Offsets 0, -1, 17 become 1, 0, 18 and, after sorting, 0, 1, 18.
    int first = *std::min_element(cells.begin(), cells.end());
    for (int& cell : cells) cell -= first;
    std::sort(cells.begin(), cells.end());
    return cells;
}

// True when the squares drawn with the letter are exactly one orientation of that
// piece. The drawing is laid on the 18-column board so that offsets compare.
bool IsOnePiece(const DrawnEntry& entry, char letter) {
    // Gathered row by row and left to right, so the offsets are already ascending, like the sorted
    // ones they are compared with.
    std::vector<int> cells;
    for (size_t r = 0; r < entry.rows.size(); ++r)
        for (size_t c = 0; c < entry.rows[r].size(); ++c)
            if (entry.rows[r][c] == letter) cells.push_back(static_cast<int>((r + 1) * BoardCols + c + 1));
    // Rejects a letter drawn on fewer or more than five squares, including one used for two
    // pieces.
    if (cells.size() != PieceSquares) return false;
    // Makes the offsets relative to the first cell, so the place of the piece in the figure does
    // not matter. cells[0] is set to 0 only afterwards, because the loop still subtracts it.
    for (size_t i = 1; i < cells.size(); ++i) cells[i] -= cells[0];
    cells[0] = 0;
    int piece = LetterIndex(letter);
    for (int k = 0; k < PieceOrientationCount[piece]; ++k)
        if (OrientationCells(piece, k) == cells) return true;
    return false;
}

// The squares of a drawing (every drawn cell).
int SquareCount(const DrawnEntry& entry) {
    // Squares that no piece covers count as well, as in entry 102, where one piece lies in a
    // figure of 21.
    int count = 0;
    for (const std::string& row : entry.rows)
        count += static_cast<int>(std::count_if(row.begin(), row.end(), [](char c) { return c != ' '; }));
    return count;
}

// The piece letters that occur in a drawing, in piece-table order.
std::string LettersUsed(const DrawnEntry& entry) {
    // Going through the letters outside and the rows inside, and stopping at the first row that
    // has the letter, lists each letter at most once.
    std::string used;
    for (char letter : std::string(PieceLetters))
        for (const std::string& row : entry.rows)
            if (row.find(letter) != std::string::npos) {
                used += letter;
                break;
            }
    return used;
}

TEST(ExampleLibrary, BlockHoldsCountAnd124Records) {
    // An ASSERT, so that a block of the wrong size ends the test before any byte is read by
    // position. The other tests that read the block start the same way.
    ASSERT_EQ(ExampleLibrarySize, LibraryBytes);
    // The shift binds tighter than the OR, so this reads a word with its low byte first: 0x7C and
    // 0 make 124.
    EXPECT_EQ(ExampleLibraryData[0] | ExampleLibraryData[1] << 8, LibraryEntries);
}

TEST(ExampleLibrary, TellingEntriesMatchByteForByte) {
    ASSERT_EQ(ExampleLibrarySize, LibraryBytes);
    for (const TellingEntry& entry : TellingEntries()) {
        ProblemRecord expected = TellingRecord(entry);
        // Compares the whole record, including the padding of the comment and the unused end of
        // the bitmap.
        for (int i = 0; i < ProblemRecordSize; ++i)
            EXPECT_EQ(EntryBytes(entry.number)[i], expected[i]) << "entry " << entry.number << ", byte " << i;
    }
}

TEST(ExampleLibrary, NumLimitIs12ExceptEntry102) {
    ASSERT_EQ(ExampleLibrarySize, LibraryBytes);
    for (int n = 1; n <= LibraryEntries; ++n)
        EXPECT_EQ(EntryBytes(n)[4], n == SingleNumEntry ? 1 : FullNumLimit) << "entry " << n;
}

TEST(ExampleLibrary, EveryCommentFieldIsFull) {
    ASSERT_EQ(ExampleLibrarySize, LibraryBytes);
    for (int n = 1; n <= LibraryEntries; ++n) {
        EXPECT_EQ(EntryBytes(n)[RecordCommentOffset], RecordCommentSize) << "entry " << n;
        // Starts behind the length byte. The 15 characters must be printable, which also means
        // that a short comment is filled with blanks and not with zeros.
        for (int i = 1; i < RecordCommentSize; ++i) {
            uint8_t c = EntryBytes(n)[RecordCommentOffset + i];
            EXPECT_TRUE(c >= ' ' && c <= '~') << "entry " << n << ", comment character " << i;
        }
    }
}

// A run of entries that share their size of figure and their prohibitions.
struct EntryGroup {
    int first, last;
    int squares;
    int prohibitedCount;
};

TEST(ExampleLibrary, GroupsHaveTheirSquaresAndProhibitions) {
    // The ranges follow each other without gap or overlap from 1 to 124, so each entry is checked
    // once. In entries 89 to 100, 45 squares need nine pieces and three are prohibited.
    const EntryGroup groups[] = {
        {1, 7, 55, 1},     {8, 86, 60, 0},     {87, 87, 45, 0},    {88, 88, 30, 6},   {89, 100, 45, 3},
        {101, 101, 60, 0}, {102, 102, 21, 0},  {103, 108, 60, 0},  {109, 120, 60, 0}, {121, 121, 60, 0},
        {122, 122, 25, 7}, {123, 124, 60, 0},
    };
    std::string error;
    std::vector<DrawnEntry> entries = ReadDrawnLibrary(error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(entries.size(), static_cast<size_t>(LibraryEntries));
    for (const EntryGroup& group : groups)
        for (int n = group.first; n <= group.last; ++n) {
            const DrawnEntry& entry = entries[n - 1];
            EXPECT_EQ(SquareCount(entry), group.squares) << "entry " << n;
            EXPECT_EQ(entry.prohibited.size(), static_cast<size_t>(group.prohibitedCount)) << "entry " << n;
        }
}

TEST(ExampleLibrary, GroupCommentsNameTheirPieces) {
    // The order in which the comments of entries 89 to 100 and 109 to 120 go through the pieces;
    // it is not taken from PieceLetters.
    const char* const order = "FILNPTUVWXYZ";
    std::string error;
    std::vector<DrawnEntry> entries = ReadDrawnLibrary(error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(entries.size(), static_cast<size_t>(LibraryEntries));
    for (int k = 1; k <= 7; ++k) {
        // rfind with position 0 tests for a prefix. The blank after the number keeps "6x10/1" from
        // matching a longer number.
        EXPECT_EQ(entries[k - 1].comment.rfind("6x10/" + std::to_string(k) + " ", 0), 0u) << "entry " << k;
        EXPECT_EQ(entries[k - 1].prohibited, "X") << "entry " << k;
    }
    for (int k = 0; k < 12; ++k) {
        const DrawnEntry& enlarged = entries[89 - 1 + k];
        // "9 " and three letters. The length is asserted first so that the substrings below are
        // known to hold these parts.
        ASSERT_EQ(enlarged.comment.size(), 5u) << "entry " << 89 + k;
        EXPECT_EQ(enlarged.comment.substr(0, 3), std::string("9 ") + order[k]) << "entry " << 89 + k;
        // The comment and the prohibited line may name the same letters in different orders, so
        // both are sorted before they are compared: "IFN" becomes "FIN".
        std::string named = enlarged.comment.substr(2), prohibited = enlarged.prohibited;
        std::sort(named.begin(), named.end());
        std::sort(prohibited.begin(), prohibited.end());
        EXPECT_EQ(named, prohibited) << "entry " << 89 + k;
        EXPECT_EQ(entries[109 - 1 + k].comment, std::string("*") + order[k]) << "entry " << 109 + k;
    }
}

TEST(ExampleLibrary, EveryDrawingIsAValidCovering) {
    std::string error;
    std::vector<DrawnEntry> entries = ReadDrawnLibrary(error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(entries.size(), static_cast<size_t>(LibraryEntries));
    for (size_t i = 0; i < entries.size(); ++i) {
        const DrawnEntry& entry = entries[i];
        SCOPED_TRACE("entry " + std::to_string(entry.number) + " (line " + std::to_string(entry.line) + ")");
        // Entries must stand in the file in number order from 1. The other tests rely on this when
        // they take entries[n - 1] as entry n.
        ASSERT_EQ(entry.number, static_cast<int>(i + 1));
        ASSERT_FALSE(entry.rows.empty());
        for (const std::string& row : entry.rows)
            for (char c : row) EXPECT_TRUE(c == ' ' || c == Free || LetterIndex(c) >= 0) << "cell " << c;
        std::string used = LettersUsed(entry);
        for (char letter : used) {
            EXPECT_TRUE(IsOnePiece(entry, letter)) << "piece " << letter;
            EXPECT_EQ(entry.prohibited.find(letter), std::string::npos) << "prohibited piece " << letter;
        }
        // The number of pieces drawn is the smallest of three limits. Entry 102 gives 1, from its
        // Num limit, although 21 / 5 = 4 would fit. Entry 90 gives 45 / 5 = 9.
        int allowed = PieceCount - static_cast<int>(entry.prohibited.size());
        int expectedPieces = std::min({entry.numLimit, SquareCount(entry) / PieceSquares, allowed});
        EXPECT_EQ(static_cast<int>(used.size()), expectedPieces);
    }
}

TEST(ExampleLibrary, PackedRecordsMatchTheDrawings) {
    ASSERT_EQ(ExampleLibrarySize, LibraryBytes);
    std::string error;
    std::vector<DrawnEntry> entries = ReadDrawnLibrary(error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(entries.size(), static_cast<size_t>(LibraryEntries));
    for (int n = 1; n <= LibraryEntries; ++n) {
        // Packs the drawing on its own and compares all bytes, so a change to either the text file
        // or the library block without the other fails here.
        ProblemRecord drawn = DrawnRecord(entries[n - 1]);
        for (int i = 0; i < ProblemRecordSize; ++i)
            EXPECT_EQ(EntryBytes(n)[i], drawn[i]) << "entry " << n << ", byte " << i;
    }
}

}  // namespace
