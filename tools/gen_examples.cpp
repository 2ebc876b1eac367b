// The example library: placeholder until the figures are in data/examples.txt.
#include "tools/gen.h"

std::string GenExamples(const std::vector<std::string>&, std::string&) {
    std::vector<uint8_t> block(2 + 67, 0);
    block[0] = 1;
    return "#include <cstddef>\n#include <cstdint>\nextern const uint8_t ExampleLibraryData[];\n"
           "extern const size_t ExampleLibrarySize;\nconst uint8_t ExampleLibraryData[] = {\n" +
           ByteArrayBody(block) + "};\nconst size_t ExampleLibrarySize = sizeof ExampleLibraryData;\n";
}
