// The fingerprint: FNV-1a over the kind, the problem and the result options, each
// closed by a zero byte so that no two different triples run together alike.
#include "solve/fingerprint.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr uint64_t FnvOffset = 0xcbf29ce484222325ULL;
constexpr uint64_t FnvPrime = 0x100000001b3ULL;

uint64_t Mix(uint64_t hash, const std::string& text) {
    for (unsigned char c : text) hash = (hash ^ c) * FnvPrime;
    return (hash ^ 0) * FnvPrime;
}

}  // namespace

std::string ProblemFingerprint(const std::string& kind, const std::string& problem, const std::string& resultOptions) {
    const uint64_t hash = Mix(Mix(Mix(FnvOffset, kind), problem), resultOptions);
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}
