// UTF-8 encoding and decoding, and the way back from Unicode to code page 437 and to
// the program's font.
#include "screen/cp437.h"

#include <cstddef>

int EncodeUtf8(char32_t cp, char* buf) {
    if (cp < 0x80) {
        buf[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        buf[0] = static_cast<char>(0xC0 | (cp >> 6));
        buf[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        buf[0] = static_cast<char>(0xE0 | (cp >> 12));
        buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        buf[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    buf[0] = static_cast<char>(0xF0 | (cp >> 18));
    buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    buf[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

int UnicodeToCp437(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
    for (int i = 0; i < 256; ++i)
        if (Cp437ToUnicode[static_cast<size_t>(i)] == cp) return i;
    return -1;
}

namespace {

// The smallest code point of a UTF-8 sequence of 2, 3 and 4 bytes (shorter forms are
// not UTF-8), and the first beyond Unicode.
constexpr char32_t SequenceMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
constexpr char32_t UnicodeEnd = 0x110000;
constexpr char32_t SurrogateFirst = 0xD800, SurrogateLast = 0xDFFF;

// Decodes the UTF-8 character at the start of text into cp; returns its length in
// bytes, or 0 when the bytes there are no UTF-8 character.
size_t DecodeUtf8(std::string_view text, char32_t& cp) {
    const auto lead = static_cast<uint8_t>(text[0]);
    size_t length;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (next & 0x3Fu);
    }
    if (cp < SequenceMinimum[length] || cp >= UnicodeEnd || (cp >= SurrogateFirst && cp <= SurrogateLast)) return 0;
    return length;
}

// The code of the program's font whose shape is cp, or -1.
int ProgramFontCode(char32_t cp) {
    if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
    for (int i = 0; i < 256; ++i)
        if (!IsEdgeGlyph(static_cast<uint8_t>(i)) && ProgramFontToUnicode[static_cast<size_t>(i)] == cp) return i;
    return -1;
}

}  // namespace

std::string Utf8ToProgramFont(std::string_view text) {
    std::string shown;
    while (!text.empty()) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, cp);
        const int code = length > 0 ? ProgramFontCode(cp) : -1;
        shown += static_cast<char>(code >= 0 ? code : UnshownCharacter);
        text.remove_prefix(length > 0 ? length : 1);
    }
    return shown;
}

std::string PrintableUtf8(std::string_view text) {
    constexpr char32_t Delete = 0x7F, C1First = 0x80, C1Last = 0x9F;
    std::string out;
    while (!text.empty()) {
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, cp);
        const bool control = cp < ' ' || cp == Delete || (cp >= C1First && cp <= C1Last);
        if (length > 0 && !control) out.append(text.substr(0, length));
        else out += static_cast<char>(UnshownCharacter);
        text.remove_prefix(length > 0 ? length : 1);
    }
    return out;
}

std::string Cp437ToUtf8(std::string_view text) {
    std::string utf8;
    char buf[4];
    for (const char c : text)
        utf8.append(buf, static_cast<size_t>(EncodeUtf8(Cp437ToUnicode[static_cast<uint8_t>(c)], buf)));
    return utf8;
}
