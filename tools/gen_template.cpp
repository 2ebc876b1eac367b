// The main screen template: 25 lines of 80 characters between bars, in UTF-8, turned
// into code page 437 bytes.
#include "screen/cp437.h"
#include "tools/gen.h"

namespace {

// Decodes one UTF-8 line into code points; false on a malformed sequence.
bool DecodeUtf8(const std::string& s, std::vector<char32_t>& out) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits give the number of continuation bytes: 110 means one, 1110
        // two, 11110 three. A byte that fits no form, such as a stray continuation byte, gives -1.
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) return false;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra
        // bytes. E2 94 80 starts as 2, then becomes 0x94 and finally 0x2500.
        char32_t cp = extra == 0 ? b : (b & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

}  // namespace

std::string GenTemplate(const std::vector<std::string>& lines, std::string& error) {
    std::vector<uint8_t> bytes;
    int rows = 0;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        if (line.empty() || line[0] == '#') continue;
        std::vector<char32_t> cps;
        // The width is counted in code points, not bytes, so box-drawing characters count once; 82
        // is 80 cells plus both bars.
        if (!DecodeUtf8(line, cps) || cps.size() != 82 || cps.front() != '|' || cps.back() != '|') {
            error = "line " + std::to_string(n + 1) + ": expected 80 characters between two bars";
            return {};
        }
        for (size_t i = 1; i + 1 < cps.size(); ++i) {
            int code = UnicodeToCp437(cps[i]);
            if (code < 0) {
                error = "line " + std::to_string(n + 1) + ": character without a code page 437 code";
                return {};
            }
            bytes.push_back(static_cast<uint8_t>(code));
        }
        ++rows;
    }
    // Each accepted row added exactly 80 bytes, so this check guarantees the 2000 bytes that the
    // slicing below relies on; the last row takes bytes 1920 to 1999.
    if (rows != 25) {
        error = "expected 25 screen lines, found " + std::to_string(rows);
        return {};
    }
    std::string rowsText;
    for (size_t row = 0; row < 25; ++row) {
        const std::vector<uint8_t> one(bytes.begin() + static_cast<long>(row * 80),
                                       bytes.begin() + static_cast<long>((row + 1) * 80));
        rowsText += "  {\n" + ByteArrayBody(one) + "  },\n";
    }
    return "#include <cstdint>\nextern const uint8_t ScreenTemplate[25][80];\nconst uint8_t ScreenTemplate[25][80] = {\n" +
           rowsText + "};\n";
}
