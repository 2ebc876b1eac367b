// The .poly reader: splits the text into lines, reads headings and their pictures,
// then puts together the kinds the pieces line asks for.
#include "poly/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

#include "poly/names.h"

namespace poly {

namespace {

// One item of the pieces line as written, with the line it came from.
struct PieceItem {
    // ParseItem fills either the orders or the name. MakeKinds tells the two apart by the empty
    // name, and applies the copies to each kind of a range separately.
    int firstOrder = 0, lastOrder = 0;  // an order or a range of orders; 0 for a name
    std::string name;
    int minCopies = 1, maxCopies = 1;
};

// A piece of the user's own as read.
struct UserPiece {
    Shape shape;
    int line;
};

// The state of one reading: lines, where the reader is, what it found.
struct Reading {
    std::string fileName;
    std::vector<std::string> lines;
    // Empty until the first fault; Fault never overwrites it.
    std::string error;
    std::vector<PieceItem> items;
    // Lines count from 1, so 0 means that no pieces line has been met; boardLine works the same
    // way.
    int piecesLine = 0;
    std::map<std::string, UserPiece> userPieces;
    // The names in the order of the file, which the map, sorted by name, does not keep. MakeKinds
    // walks it to report the first unused piece as the file has them.
    std::vector<std::string> userOrder;
    // Complete only once ParseLines has finished, because the heading may stand anywhere, even
    // after the pieces line. Until then no kinds are made.
    bool oneSided = false;
    int boardLine = 0;
    std::vector<std::string> boardRows;
};

// Records the first fault at a line (1-based); false, so that callers can return it.
bool Fault(Reading& r, int line, const std::string& what) {
    if (r.error.empty()) r.error = r.fileName + ":" + std::to_string(line) + ": " + what;
    return false;
}

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// A heading line without its comment.
std::string Uncommented(const std::string& line) {
    // The cut is at the first '#', so a picture row such as "##." comes out empty. That is how
    // rows that begin with '#' are kept from being taken for headings.
    const size_t hash = line.find('#');
    return Trim(hash == std::string::npos ? line : line.substr(0, hash));
}

bool Blank(const std::string& line) { return Trim(line).empty(); }

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '\'';
}

// Whether a line is a heading, and which.
enum class Heading { None, Pieces, Piece, OneSided, Board };
// Text after "board:" still counts as the heading, so that ParseBoard can name the fault. A "piece
// " line needs its closing colon, on which ParsePiece relies when it cuts the name out.
Heading HeadingOf(const std::string& line) {
    const std::string t = Uncommented(line);
    if (t.rfind("pieces:", 0) == 0) return Heading::Pieces;
    if (t == "board:" || t.rfind("board:", 0) == 0) return Heading::Board;
    if (t == "one-sided") return Heading::OneSided;
    if (t.rfind("piece ", 0) == 0 && !t.empty() && t.back() == ':') return Heading::Piece;
    return Heading::None;
}

// A whole decimal number of at most six digits, or nothing.
std::optional<int> Number(const std::string& s) {
    // Six digits reach at most 999999, so the sum below cannot overflow an int. An empty string is
    // refused here, which makes "2-" and "-3" fail in ParseRange.
    if (s.empty() || s.size() > 6) return std::nullopt;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// "K" or "K-L": a count or a range of counts.
bool ParseRange(const std::string& s, int* first, int* last) {
    // Splits at the first dash: "2-4" gives 2 and 4, a plain "3" gives 3 twice, and "1-2-3" fails
    // because "2-3" is not a number. The order of the two ends is left to the caller to check, and
    // the outputs are written only on success.
    const size_t dash = s.find('-');
    const auto a = Number(Trim(dash == std::string::npos ? s : s.substr(0, dash)));
    const auto b = dash == std::string::npos ? a : Number(Trim(s.substr(dash + 1)));
    if (!a || !b) return false;
    *first = *a;
    *last = *b;
    return true;
}

// One comma-separated item of the pieces line.
bool ParseItem(Reading& r, int line, const std::string& text) {
    PieceItem item;
    std::string spec = Trim(text);
    if (spec.empty()) return Fault(r, line, "an empty item in the pieces list");
    // What follows the first '*' must be the copies, so "F*2*3" fails on "2*3". Without a star the
    // item keeps its defaults of exactly one copy.
    const size_t star = spec.find('*');
    if (star != std::string::npos) {
        const std::string copies = Trim(spec.substr(star + 1));
        spec = Trim(spec.substr(0, star));
        if (!ParseRange(copies, &item.minCopies, &item.maxCopies))
            return Fault(r, line, "\"*" + copies + "\" is not a number of copies (*K or *K-L)");
        // Only the plain "*0" is caught here. "*0-2" is allowed and makes the piece optional,
        // while "*0-0" gets past this test and is refused by the last check on maxCopies.
        if (copies.find('-') == std::string::npos && item.minCopies == 0)
            return Fault(r, line, "\"*0\": a piece asked for needs at least one copy (*0-L allows none)");
        if (item.minCopies > item.maxCopies)
            return Fault(r, line, "\"*" + copies + "\": the fewest copies is more than the most");
        if (item.maxCopies > MaxCopies)
            return Fault(r, line, "\"*" + copies + "\": at most " + std::to_string(MaxCopies) + " copies");
        if (item.maxCopies == 0) return Fault(r, line, "\"*" + copies + "\": at most no copies");
    }
    if (spec.empty()) return Fault(r, line, "copies of nothing: a piece or an order comes before '*'");
    // The first character decides between orders and a name. This works because ParsePiece refuses
    // names that start with a digit.
    if (spec[0] >= '0' && spec[0] <= '9') {
        if (!ParseRange(spec, &item.firstOrder, &item.lastOrder))
            return Fault(r, line, "\"" + spec + "\" is not an order (N) or a range of orders (N-M)");
        if (item.firstOrder < 1 || item.lastOrder > MaxNamedOrder)
            return Fault(r, line, "\"" + spec + "\": orders go from 1 to " + std::to_string(MaxNamedOrder));
        if (item.firstOrder > item.lastOrder) return Fault(r, line, "\"" + spec + "\": the range runs backwards");
    } else {
        for (char c : spec)
            if (!IsNameChar(c)) return Fault(r, line, "\"" + spec + "\" is not a piece name");
        item.name = spec;
    }
    r.items.push_back(item);
    return true;
}

bool ParsePiecesLine(Reading& r, int line, const std::string& text) {
    // Checked before anything is read, so the items of two lists are never mixed.
    if (r.piecesLine != 0)
        return Fault(r, line, "a second pieces line (the first is line " + std::to_string(r.piecesLine) + ")");
    r.piecesLine = line;
    const std::string list = Trim(text.substr(std::strlen("pieces:")));
    if (list.empty()) return Fault(r, line, "the pieces line names no pieces");
    size_t start = 0;
    while (true) {
        const size_t comma = list.find(',', start);
        // After a trailing comma start equals the length of the list, where substr still gives an
        // empty string; ParseItem then reports the empty item. "F,,L" fails the same way at its
        // middle item.
        if (!ParseItem(r, line, list.substr(start, comma == std::string::npos ? std::string::npos : comma - start)))
            return false;
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// The picture lines after a heading at index i: up to the next blank line, heading or
// the end. Returns the index after the picture.
size_t PictureEnd(const Reading& r, size_t i) {
    // The result is at least i + 1, even when the picture has no rows, so ParseLines moves forward
    // after each picture.
    size_t j = i + 1;
    while (j < r.lines.size() && !Blank(r.lines[j]) && HeadingOf(r.lines[j]) == Heading::None) ++j;
    return j;
}

// Checks the characters of a picture line: printable ASCII only.
bool CheckPictureLine(Reading& r, int line, const std::string& text, bool board) {
    // Read as unsigned char so that bytes from 0x80 up compare as large values and are caught by
    // the upper limit, instead of turning negative where char is signed.
    for (unsigned char c : text) {
        if (c == '\t') return Fault(r, line, "a tab in a picture (draw with spaces)");
        if (c < 0x20 || c > 0x7e) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", c);
            return Fault(r, line, std::string("the character ") + code + " in a picture");
        }
        // An optional square has a meaning only on the board. In a piece it would otherwise count
        // as an ordinary square, as IsSquareChar accepts '+'.
        if (!board && c == '+') return Fault(r, line, "'+' (a square that may stay empty) in a piece's picture");
    }
    return true;
}

// Any other printable character is a square, so a picture may be drawn with letters or '#' alike.
bool IsSquareChar(char c) { return c != ' ' && c != '.'; }

bool ParsePiece(Reading& r, size_t i, size_t end) {
    const int line = static_cast<int>(i) + 1;
    // HeadingOf has made sure of the "piece " in front and the ':' at the end. Of "piece AB: #
    // note" this leaves "AB:", and the next line drops the colon; at least the colon is there, so
    // size() - 1 cannot wrap around.
    std::string name = Trim(Uncommented(r.lines[i]).substr(std::strlen("piece ")));
    name = Trim(name.substr(0, name.size() - 1));
    if (name.empty()) return Fault(r, line, "a piece heading without a name (piece NAME:)");
    for (char c : name)
        if (!IsNameChar(c)) return Fault(r, line, "\"" + name + "\" is not a piece name (letters, digits, _ and ')");
    if (name[0] >= '0' && name[0] <= '9') return Fault(r, line, "\"" + name + "\": a piece name starts with a letter");
    NamedPiece named;
    // Asks with mirror names included, whatever the set is, because a one-sided heading may still
    // follow. Aliases are refused too, so a user piece can be called neither "F5" nor "f".
    if (FindPiece(name, true, &named)) return Fault(r, line, "\"" + name + "\" is the name of a standard piece");
    if (r.userPieces.count(name) != 0)
        return Fault(r, line, "piece " + name + " is defined twice (first on line " +
                                  std::to_string(r.userPieces[name].line) + ")");
    Shape shape;
    // The rows lie strictly between the heading at i and end, hence the - 1: a heading at 4 with
    // end 7 has two rows, 5 and 6.
    if (end - i - 1 > static_cast<size_t>(MaxPieceSide))
        return Fault(r, line, "piece " + name + " is more than " + std::to_string(MaxPieceSide) + " rows high");
    for (size_t j = i + 1; j < end; ++j) {
        const std::string& text = r.lines[j];
        if (!CheckPictureLine(r, static_cast<int>(j) + 1, text, false)) return false;
        if (text.size() > static_cast<size_t>(MaxPieceSide))
            return Fault(r, static_cast<int>(j) + 1,
                         "piece " + name + " is more than " + std::to_string(MaxPieceSide) + " columns wide");
        for (size_t c = 0; c < text.size(); ++c)
            if (IsSquareChar(text[c])) shape.push_back({static_cast<int>(j - i - 1), static_cast<int>(c)});
    }
    // Tested before Connected, so an empty picture gets its own message.
    if (shape.empty()) return Fault(r, line, "piece " + name + " has no squares");
    if (!Connected(shape)) return Fault(r, line, "piece " + name + " is not connected (its squares must share edges)");
    r.userPieces[name] = {Normalised(shape), line};
    r.userOrder.push_back(name);
    return true;
}

bool ParseBoard(Reading& r, size_t i, size_t end) {
    const int line = static_cast<int>(i) + 1;
    if (r.boardLine != 0) return Fault(r, line, "a second board (the first is on line " + std::to_string(r.boardLine) + ")");
    // HeadingOf lets "board: 8x8" through as a heading; only the bare word with its colon, and
    // perhaps a comment, is accepted here.
    if (Uncommented(r.lines[i]) != "board:") return Fault(r, line, "text after board: (the picture starts on the next line)");
    r.boardLine = line;
    for (size_t j = i + 1; j < end; ++j)
        if (!CheckPictureLine(r, static_cast<int>(j) + 1, r.lines[j], true)) return false;
    // The rows are kept as drawn, with their margins and unequal lengths. MakeBoard crops them
    // later, once the whole text has been read.
    r.boardRows.assign(r.lines.begin() + static_cast<std::ptrdiff_t>(i + 1), r.lines.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

// Reads the lines into headings and pictures.
bool ParseLines(Reading& r) {
    size_t i = 0;
    while (i < r.lines.size()) {
        const std::string& text = r.lines[i];
        const int line = static_cast<int>(i) + 1;
        // Each case moves i past what it has used: one line for a simple heading, or the heading
        // with its picture. The order of headings is free, as what depends on more than one of
        // them waits for MakeBoard and MakeKinds.
        switch (HeadingOf(text)) {
            case Heading::Pieces:
                if (!ParsePiecesLine(r, line, Uncommented(text))) return false;
                ++i;
                break;
            case Heading::OneSided:
                r.oneSided = true;
                ++i;
                break;
            case Heading::Piece: {
                const size_t end = PictureEnd(r, i);
                if (!ParsePiece(r, i, end)) return false;
                i = end;
                break;
            }
            case Heading::Board: {
                const size_t end = PictureEnd(r, i);
                if (!ParseBoard(r, i, end)) return false;
                i = end;
                break;
            }
            case Heading::None:
                // Blank lines and lines with only a comment leave no words and are skipped. A row
                // of '#' that does not belong to a picture counts as such a comment.
                if (const std::string words = Uncommented(text); !words.empty()) {
                    // Appended, not joined with +: g++ 12 at -O3 misreads the join.
                    std::string why = "\"";
                    why.append(words).append("\" is not a heading (pieces:, piece NAME:, one-sided or board:)");
                    return Fault(r, line, why);
                }
                ++i;
                break;
        }
    }
    return true;
}

// The board from its picture: the box of its squares.
bool MakeBoard(Reading& r, Problem& p) {
    const int last = static_cast<int>(r.lines.size());
    if (r.boardLine == 0) return Fault(r, last, "no board: in the file");
    // minRow stays -1 until a square is found and so doubles as the test for an empty board.
    // minCol starts above any real column so that the first square lowers it.
    int minRow = -1, maxRow = -1, minCol = 1 << 30, maxCol = -1;
    for (size_t row = 0; row < r.boardRows.size(); ++row)
        for (size_t col = 0; col < r.boardRows[row].size(); ++col) {
            if (!IsSquareChar(r.boardRows[row][col])) continue;
            // Rows are visited from the top, so the first one with a square is the smallest and
            // the latest one the largest. Columns need min and max, since a lower row may reach
            // further to either side.
            if (minRow < 0) minRow = static_cast<int>(row);
            maxRow = static_cast<int>(row);
            minCol = std::min(minCol, static_cast<int>(col));
            maxCol = std::max(maxCol, static_cast<int>(col));
        }
    // A blank line straight after the heading ends the picture before it starts.
    const bool blankAfterHeading = r.boardRows.empty() && static_cast<size_t>(r.boardLine) < r.lines.size();
    if (minRow < 0)
        return Fault(r, r.boardLine,
                     blankAfterHeading ? "the board has no squares (a blank line ends its picture, which starts on "
                                         "the line after board:)"
                                       : "the board has no squares");
    // Both ends belong to the box: squares in rows 1 to 8 and columns 2 to 9 give a board of 8 x
    // 8, and the margin around them is dropped.
    p.rows = maxRow - minRow + 1;
    p.cols = maxCol - minCol + 1;
    if (p.rows > MaxBoardSide || p.cols > MaxBoardSide)
        return Fault(r, r.boardLine, "the board is " + std::to_string(p.cols) + " x " + std::to_string(p.rows) +
                                         " squares; at most " + std::to_string(MaxBoardSide) + " x " +
                                         std::to_string(MaxBoardSide));
    // Allocated only after the size check, so the limit on the sides also bounds the memory.
    // Squares that the loop below passes over stay None.
    p.squares.assign(static_cast<size_t>(p.rows * p.cols), Square::None);
    for (int row = 0; row < p.rows; ++row) {
        const std::string& text = r.boardRows[static_cast<size_t>(row + minRow)];
        for (int col = 0; col < p.cols; ++col) {
            const size_t at = static_cast<size_t>(col + minCol);
            // Rows may end early; a position past the end of its row is no square, just like a
            // space or a dot.
            if (at >= text.size() || !IsSquareChar(text[at])) continue;
            p.squares[static_cast<size_t>(row * p.cols + col)] = text[at] == '+' ? Square::Optional : Square::Required;
        }
    }
    return true;
}

// Adds a kind unless it is there already.
bool AddKind(Reading& r, Problem& p, const std::string& name, const Shape& shape, const PieceItem& item) {
    // Names are compared after aliases are resolved, so "F, F5" is a duplicate, and so is "5, F",
    // where the order already brings in F.
    for (const PieceKind& k : p.kinds)
        if (k.name == name) return Fault(r, r.piecesLine, "piece " + name + " is asked for twice");
    if (static_cast<int>(p.kinds.size()) >= MaxKinds)
        return Fault(r, r.piecesLine, "more than " + std::to_string(MaxKinds) + " kinds of piece");
    // Orientations depend on oneSided, which is final here because ParseLines has run to its end.
    p.kinds.push_back(MakeKind(name, shape, r.oneSided, item.minCopies, item.maxCopies));
    return true;
}

// The kinds the pieces line asks for.
bool MakeKinds(Reading& r, Problem& p) {
    if (r.piecesLine == 0) return Fault(r, static_cast<int>(r.lines.size()), "no pieces: line in the file");
    for (const PieceItem& item : r.items) {
        if (item.name.empty()) {
            for (int order = item.firstOrder; order <= item.lastOrder; ++order)
                for (const NamedPiece& piece : PiecesOfOrder(order, r.oneSided))
                    if (!AddKind(r, p, piece.name, piece.shape, item)) return false;
            continue;
        }
        NamedPiece named;
        const auto user = r.userPieces.find(item.name);
        // Trying the user's pieces first cannot hide a standard one, since ParsePiece refuses
        // standard names.
        if (user != r.userPieces.end()) {
            if (!AddKind(r, p, item.name, user->second.shape, item)) return false;
        } else if (FindPiece(item.name, r.oneSided, &named)) {
            // Adds the piece under named.name and not as written, which lets AddKind see that "F5"
            // and "F" are one piece.
            if (!AddKind(r, p, named.name, named.shape, item)) return false;
        } else if (FindPiece(item.name, true, &named)) {
            // This second lookup only picks the message: the name exists, but as a mirror image in
            // a free set, where it is the same piece as the upper-case one.
            return Fault(r, r.piecesLine, "\"" + item.name + "\" is a mirror image, a piece of its own only in a one-sided set");
        } else {
            return Fault(r, r.piecesLine, "no piece is named \"" + item.name + "\"");
        }
    }
    // A user piece that is never asked for is a fault and not ignored, which also brings a
    // forgotten entry in the pieces line to light.
    for (const std::string& name : r.userOrder) {
        bool used = false;
        for (const PieceKind& k : p.kinds) used = used || k.name == name;
        if (!used) return Fault(r, r.userPieces[name].line, "piece " + name + " is defined but not in the pieces line");
    }
    return true;
}

}  // namespace

// Works in two stages: the text is cut into lines, then headings, board and kinds are handled in
// turn, each only if the one before succeeded. On failure the problem may be partly filled, so
// callers must look at ok first.
ReadResult ReadPolyText(const std::string& text, const std::string& fileName) {
    Reading r;
    r.fileName = fileName;
    // The byte-order mark some editors put at the start of a UTF-8 file is not text.
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    // compare looks at no more than the first three bytes, and a text shorter than the mark simply
    // does not match.
    size_t start = text.compare(0, ByteOrderMark.size(), ByteOrderMark) == 0 ? ByteOrderMark.size() : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line needs no newline. When there is one, start lands on the end of the text
        // and no extra empty line is added.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Takes off the carriage return of CRLF line ends, which would otherwise be refused as a
        // character in a picture.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        r.lines.push_back(line);
        start = end + 1;
    }
    ReadResult result;
    if (ParseLines(r) && MakeBoard(r, result.problem) && MakeKinds(r, result.problem)) {
        result.problem.oneSided = r.oneSided;
        result.ok = true;
    } else {
        result.error = r.error;
    }
    return result;
}

ReadResult ReadPolyFile(const std::string& path) {
    ReadResult result;
    // Marks a failure to get at the text, as opposed to a fault in it, for which unreadable is not
    // set here. The message has the path but no line number.
    const auto unreadable = [&](const std::string& why) {
        result.unreadable = true;
        result.error = path + ": " + why;
        return result;
    };
    // Opened without waiting, so that a FIFO is refused below instead of blocking; only
    // a regular file is read, and only up to the size of any sensible problem, so that
    // a device (/dev/zero) cannot fill the memory.
    int fd;
    do fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) return unreadable(std::strerror(errno));
    struct stat st;
    const bool statted = fstat(fd, &st) == 0;
    // Saved at once, because close may change errno before the message is made.
    const int statError = errno;
    if (!statted || !S_ISREG(st.st_mode)) {
        close(fd);
        if (!statted) return unreadable(std::strerror(statError));
        return unreadable(S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file");
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal is tried again; nothing has been added to the text at
        // that point.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            close(fd);
            return unreadable(std::strerror(err));
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
        // Checked after each block instead of trusting a size from fstat, as the file may grow
        // while it is read. The text can pass the limit by one buffer at most before reading
        // stops.
        if (text.size() > MaxFileBytes) {
            close(fd);
            return unreadable("larger than " + std::to_string(MaxFileBytes >> 20) + " MiB, more than any problem needs");
        }
    }
    close(fd);
    // The descriptor is closed on each way out, here before parsing starts. The path becomes the
    // file name in front of each fault's line number.
    return ReadPolyText(text, path);
}

}  // namespace poly
