// The fingerprint of a problem: a hash of the problem itself and of the options that
// change the result, which tells the checkpoints and the parts' outputs of one search
// from those of another.
#pragma once

#include <string>

// Sixteen hexadecimal digits (FNV-1a, 64 bits) of the problem's kind ("poly",
// "record"), its text and its result options (ResultOptionsText).
std::string ProblemFingerprint(const std::string& kind, const std::string& problem, const std::string& resultOptions);
