// The credits store: placeholder until the credit lines are in data/credits.txt.
#include "tools/gen.h"

std::string GenCredits(const std::vector<std::string>&, std::string&) {
    std::vector<uint8_t> store(256, 0);
    std::vector<uint8_t> key = {6, 1, 2, 3, 4, 5, 6};
    return "#include <cstdint>\nextern const uint8_t CreditsStore[256];\nextern const uint8_t CreditsKey[7];\n"
           "const uint8_t CreditsStore[256] = {\n" + ByteArrayBody(store) + "};\nconst uint8_t CreditsKey[7] = {\n" +
           ByteArrayBody(key) + "};\n";
}
