// Sets of subtrees of a search's fixed split: the split is an ordered list of
// subtrees (prefixes of the search in its own order), and a set of them is a list of
// half-open ranges of their indices, in order and apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct SubtreeRange {
    uint64_t begin = 0, end = 0;  // the subtrees begin to end - 1
    bool operator==(const SubtreeRange&) const = default;
};
using SubtreeSet = std::vector<SubtreeRange>;

// The K-th (1 to parts) of parts contiguous runs of the subtrees, balanced by their
// weights: part K starts at the first subtree before which the weights add up to at
// least (K - 1) / parts of their sum. A part may be empty when there are fewer
// subtrees (or weight) than parts. weights may be empty: all alike.
SubtreeRange PartOfSplit(uint64_t subtrees, const std::vector<double>& weights, unsigned long part, unsigned long parts);

// The subtrees of the range that are not in the set.
SubtreeSet RangeWithout(SubtreeRange range, const SubtreeSet& set);

// The set with one subtree added (kept in order, neighbours joined).
void AddToSet(SubtreeSet& set, uint64_t subtree);

// How many subtrees the set holds.
uint64_t SetSize(const SubtreeSet& set);

// Whether the subtree is in the set.
bool InSet(const SubtreeSet& set, uint64_t subtree);

// The set as text: "0-12,15,17-20" (inclusive ranges), "" when empty.
std::string SetText(const SubtreeSet& set);

// Reads such a text; false when it is not one, in order and apart, below limit.
bool ParseSet(const std::string& text, uint64_t limit, SubtreeSet& set);
