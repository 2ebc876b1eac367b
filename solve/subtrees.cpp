// Sets of subtrees as ranges, the parts of a split, and their text.
#include "solve/subtrees.h"

#include <algorithm>

SubtreeRange PartOfSplit(uint64_t subtrees, const std::vector<double>& weights, unsigned long part, unsigned long parts) {
    if (parts == 0 || part == 0 || part > parts) return {0, subtrees};
    const bool weighted = weights.size() == subtrees;
    double total = 0;
    if (weighted)
        for (double w : weights) total += std::max(0.0, w);
    if (!weighted || total <= 0) {
        // All alike: parts of (nearly) equal numbers of subtrees.
        auto at = [&](unsigned long k) { return subtrees * k / parts; };
        return {at(part - 1), at(part)};
    }
    // The first subtree before which the weights add up to at least k / parts of the sum.
    auto cut = [&](unsigned long k) -> uint64_t {
        if (k == 0) return 0;
        if (k >= parts) return subtrees;
        const double goal = total * static_cast<double>(k) / static_cast<double>(parts);
        double sum = 0;
        for (uint64_t i = 0; i < subtrees; ++i) {
            if (sum >= goal) return i;
            sum += std::max(0.0, weights[i]);
        }
        return subtrees;
    };
    return {cut(part - 1), cut(part)};
}

SubtreeSet RangeWithout(SubtreeRange range, const SubtreeSet& set) {
    SubtreeSet out;
    uint64_t at = range.begin;
    for (const SubtreeRange& r : set) {
        if (r.end <= at) continue;
        if (r.begin >= range.end) break;
        if (r.begin > at) out.push_back({at, r.begin});
        at = std::max(at, r.end);
    }
    if (at < range.end) out.push_back({at, range.end});
    return out;
}

void AddToSet(SubtreeSet& set, uint64_t subtree) {
    auto it = std::lower_bound(set.begin(), set.end(), subtree,
                               [](const SubtreeRange& r, uint64_t s) { return r.end < s; });
    // it: the first range that ends at or after the subtree.
    if (it != set.end() && it->begin <= subtree && subtree < it->end) return;
    if (it != set.end() && it->end == subtree) {
        ++it->end;
        auto after = it + 1;
        if (after != set.end() && after->begin == it->end) {
            it->end = after->end;
            set.erase(after);
        }
        return;
    }
    if (it != set.end() && it->begin == subtree + 1) {
        it->begin = subtree;
        return;
    }
    set.insert(it, SubtreeRange{subtree, subtree + 1});
}

uint64_t SetSize(const SubtreeSet& set) {
    uint64_t n = 0;
    for (const SubtreeRange& r : set) n += r.end - r.begin;
    return n;
}

bool InSet(const SubtreeSet& set, uint64_t subtree) {
    for (const SubtreeRange& r : set)
        if (r.begin <= subtree && subtree < r.end) return true;
    return false;
}

std::string SetText(const SubtreeSet& set) {
    std::string text;
    for (const SubtreeRange& r : set) {
        if (!text.empty()) text += ',';
        text += std::to_string(r.begin);
        if (r.end - r.begin > 1) {
            // Appended in two steps: g++ 12 at -O3 warns of an overlap in the sum of the two.
            text += '-';
            text += std::to_string(r.end - 1);
        }
    }
    return text;
}

namespace {

bool ReadNumber(const std::string& text, size_t& at, uint64_t& value) {
    const size_t from = at;
    value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        const uint64_t digit = static_cast<uint64_t>(text[at] - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
        ++at;
    }
    return at > from;
}

}  // namespace

bool ParseSet(const std::string& text, uint64_t limit, SubtreeSet& set) {
    set.clear();
    size_t at = 0;
    while (at < text.size()) {
        uint64_t first = 0, last = 0;
        if (!ReadNumber(text, at, first)) return false;
        last = first;
        if (at < text.size() && text[at] == '-') {
            ++at;
            if (!ReadNumber(text, at, last) || last < first) return false;
        }
        if (last >= limit) return false;
        // In order and apart: a range starts past the end of the one before.
        if (!set.empty() && first <= set.back().end) return false;
        set.push_back({first, last + 1});
        if (at < text.size()) {
            if (text[at] != ',') return false;
            if (++at == text.size()) return false;
        }
    }
    return true;
}
