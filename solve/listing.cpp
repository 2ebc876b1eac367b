// How quadr-solve lists a covering: the picture of the board's letters and the JSON
// line.
#include "solve/listing.h"

#include "model/board.h"
#include "solver/store.h"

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

// The covering now on the board as one JSON object on one line, under its number
// (and its class's, withClass). Numbers, piece
// letters and picture rows need no escapes. Each placement gives its piece's letter,
// its word and the cells it covers as [row, column] from the top left of the
// shape's box, in scan order.
std::string JsonCovering(const uint16_t* words, int n, uint64_t number, bool withClass, uint64_t classNumber) {
    std::string line = "{\"type\":\"solution\",\"number\":" + std::to_string(number);
    if (withClass) line += ",\"class\":" + std::to_string(classNumber);
    line += ",\"words\":[";
    for (int i = 0; i < n; ++i) line.append(i == 0 ? "" : ",").append(std::to_string(words[i]));
    line += "],\"pieces\":\"";
    for (int i = 0; i < n; ++i) line += static_cast<char>(PlacementArray[EntryWords * i + WordLetter]);
    line += "\",\"placements\":[";
    for (int i = 0; i < n; ++i) {
        const char letter = static_cast<char>(PlacementArray[EntryWords * i + WordLetter]);
        line += std::string(i == 0 ? "" : ",") + "{\"letter\":\"" + letter + "\",\"word\":" + std::to_string(words[i]) +
                ",\"cells\":[";
        bool first = true;
        for (int row = ShapeBox.minRow; row <= ShapeBox.maxRow; ++row)
            for (int col = ShapeBox.minCol; col <= ShapeBox.maxCol; ++col) {
                if (Board[row * BoardCols + col] != static_cast<uint8_t>(letter)) continue;
                line += std::string(first ? "" : ",") + "[" + std::to_string(row - ShapeBox.minRow) + "," +
                        std::to_string(col - ShapeBox.minCol) + "]";
                first = false;
            }
        line += "]}";
    }
    line += "],\"picture\":[";
    const std::vector<std::string> rows = PictureRows();
    for (size_t r = 0; r < rows.size(); ++r) line += (r == 0 ? "\"" : ",\"") + rows[r] + "\"";
    line += "]}\n";
    return line;
}
