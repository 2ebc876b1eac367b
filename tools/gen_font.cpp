// The font: reads the 256 glyph drawings of data/font.txt ("glyph XX NAME" followed by
// 16 rows of 8 '#'/'.' dots) and emits the 4096-byte table CellFont.
#include <array>
#include <cstdio>

#include "files/fileio.h"
#include "tools/gen.h"

namespace {

constexpr int GlyphCount = 256;
constexpr int GlyphRows = 16;
constexpr int GlyphWidth = 8;
constexpr char SetDot = '#';
constexpr char ClearDot = '.';
constexpr char CommentMark = ';';
constexpr const char* HeaderWord = "glyph ";
constexpr size_t HeaderWordLength = 6;

// The code of a header line "glyph XX" or "glyph XX NAME", or -1 if the line is not one.
int HeaderCode(const std::string& line) {
    if (line.compare(0, HeaderWordLength, HeaderWord) != 0) return -1;
    if (line.size() < HeaderWordLength + 2) return -1;
    const int high = HexDigitValue(line[HeaderWordLength]);
    const int low = HexDigitValue(line[HeaderWordLength + 1]);
    if (high < 0 || low < 0) return -1;
    if (line.size() > HeaderWordLength + 2 && line[HeaderWordLength + 2] != ' ') return -1;
    return high * 16 + low;
}

// The byte of one dot row (leftmost dot in the most significant bit), or -1 if the
// row is not exactly 8 '#'/'.' characters.
int RowByte(const std::string& line) {
    if (line.size() != GlyphWidth) return -1;
    int value = 0;
    for (char ch : line) {
        if (ch != SetDot && ch != ClearDot) return -1;
        value = (value << 1) | (ch == SetDot ? 1 : 0);
    }
    return value;
}

// The two-digit hex form of a code, for messages.
std::string Hex2(int code) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(code));
    return buf;
}

}  // namespace

// Parses the glyph drawings strictly and returns the C++ source of CellFont.
std::string GenFont(const std::vector<std::string>& lines, std::string& error) {
    std::vector<uint8_t> glyphs(GlyphCount * GlyphRows, 0);
    std::array<size_t, GlyphCount> definedOn{};  // line number of each glyph's header, 0 = not yet
    int code = -1;                                // glyph being read, -1 between glyphs
    int row = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        const std::string where = "line " + std::to_string(n + 1) + ": ";
        if (code >= 0) {
            const int value = RowByte(line);
            if (value < 0) {
                error = where + "glyph " + Hex2(code) + " row " + std::to_string(row + 1) +
                        ": expected 8 characters, each '#' or '.'";
                return {};
            }
            glyphs[static_cast<size_t>(code * GlyphRows + row)] = static_cast<uint8_t>(value);
            if (++row == GlyphRows) code = -1;
            continue;
        }
        if (line.empty() || line[0] == CommentMark) continue;
        const int next = HeaderCode(line);
        if (next < 0) {
            error = where + "expected a glyph header \"glyph XX\" with a two-digit hex code";
            return {};
        }
        if (definedOn[static_cast<size_t>(next)] != 0) {
            error = where + "glyph " + Hex2(next) + " defined twice (first on line " +
                    std::to_string(definedOn[static_cast<size_t>(next)]) + ")";
            return {};
        }
        definedOn[static_cast<size_t>(next)] = n + 1;
        code = next;
        row = 0;
    }
    if (code >= 0) {
        error = "line " + std::to_string(lines.size()) + ": glyph " + Hex2(code) + " ends after " +
                std::to_string(row) + " of 16 rows";
        return {};
    }
    for (int c = 0; c < GlyphCount; ++c) {
        if (definedOn[static_cast<size_t>(c)] == 0) {
            error = "glyph " + Hex2(c) + " missing: all 256 codes 00-FF must be drawn";
            return {};
        }
    }
    return "// Font shapes derived from Terminus Font, SIL Open Font License 1.1 (data/FONT-LICENSE).\n"
           "#include <cstdint>\nextern const uint8_t CellFont[4096];\nconst uint8_t CellFont[4096] = {\n" +
           ByteArrayBody(glyphs) + "};\n";
}
