// quadr-solve --merge: the JSON outputs of the parts of one search (each run with
// --part K/N --json) read and merged into the output of the whole: the counts added
// into one summary, and the solutions of full listings numbered on in part order.
#pragma once

#include <string>
#include <vector>

#include "solve/options.h"

// What the parts' files make together: the merged output, or the error (exit 65 data
// that does not fit, 66 a file that cannot be read) with its message.
struct MergeResult {
    int status = 0;
    std::string output;
    std::string message;
};

// Merges the files' texts; names name them in messages.
MergeResult MergePartTexts(const std::vector<std::string>& names, const std::vector<std::string>& texts, bool json);

// Reads and merges the files of the options, printing the result; the exit status.
int MergeParts(const SolveOptions& options);
