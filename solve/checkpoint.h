// The checkpoint file of a long search: a text of "key: value" lines after a first
// line that names the format version (docs/quadr-solve.md describes it). It holds the
// problem itself, the options that change the result, the split, the part, the
// subtrees done with their counts and, for a listing, how far it was written.
#pragma once

#include <cstdint>
#include <string>

#include "solve/subtrees.h"

// The format's first line, its version last.
inline constexpr const char* CheckpointMagic = "quadr-solve checkpoint";
inline constexpr int CheckpointFormat = 1;

struct Checkpoint {
    std::string version;      // the program's version that wrote it
    std::string fingerprint;  // ProblemFingerprint of kind, problem and options
    std::string kind;         // "poly" (problem: the .poly text) or "record" (problem: 134 hex digits)
    std::string problem;
    std::string name;         // the problem's name as given (for messages and pages)
    std::string options;      // ResultOptionsText
    uint64_t subtrees = 0;    // the split's size
    unsigned long part = 0, parts = 0;  // 0/0: the whole search
    SubtreeSet done;          // the subtrees searched to their end
    uint64_t coverings = 0;   // the coverings of the subtrees done
    uint64_t classes = 0;     // their classes, when counted
    double seconds = 0;       // the search's time so far
    // A listing: the coverings written so far, and the subtree it goes on from with
    // how many of its coverings are written already.
    bool listing = false;
    uint64_t listed = 0;
    uint64_t next = 0;
    uint64_t nextWritten = 0;
    // Standard output at the checkpoint, when it is a regular file.
    bool outputFile = false;
    uint64_t outputDevice = 0, outputInode = 0, outputLength = 0;
};

// The file's text.
std::string CheckpointText(const Checkpoint& checkpoint);

// Reads the text; empty when it can be used, else what is wrong with it. A text of
// another format version or of another program version is refused.
std::string ParseCheckpoint(const std::string& text, const std::string& programVersion, Checkpoint& checkpoint);

// Writes the file atomically (a file of the same folder, flushed, renamed over it);
// empty, else the message.
std::string WriteCheckpoint(const std::string& path, const Checkpoint& checkpoint);

// Reads and checks the file: 0, else the exit status (65 a file that is not a fitting
// checkpoint, 66 one that cannot be read) with the message, which names the file.
int ReadCheckpoint(const std::string& path, const std::string& programVersion, Checkpoint& checkpoint, std::string& message);

// Escapes a text for one value line (backslash, control characters) and back.
std::string EscapeValue(const std::string& text);
bool UnescapeValue(const std::string& text, std::string& out);
