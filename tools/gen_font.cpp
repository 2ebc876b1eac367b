// The font: placeholder until the glyph drawings are in data/font.txt.
#include "tools/gen.h"

std::string GenFont(const std::vector<std::string>&, std::string&) {
    std::vector<uint8_t> glyphs(4096, 0);
    return "#include <cstdint>\nextern const uint8_t CellFont[4096];\nconst uint8_t CellFont[4096] = {\n" +
           ByteArrayBody(glyphs) + "};\n";
}
