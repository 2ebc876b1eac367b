// The command line of quadr-solve as one plain record, read with getopt_long: long
// options as --name=value or --name value, the common ones also as short options,
// "--" ending the options, "-" as the problem file for standard input and as the
// PDF or SVG file for standard output. Reading never ends the program: a command
// line that cannot be used comes back as its message.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether the text ends with the suffix (given in lower case), letters compared
// without case.
bool EndsWithNoCase(const std::string& text, const std::string& suffix);

// What the command line asks for.
struct SolveOptions {
    enum class Source : uint8_t { None, Record, Example, File };
    // How a problem file is read: by its name's extension, or as told by --pdt or
    // --bin (standard input without either: by its first bytes).
    enum class FileKind : uint8_t { ByName, Text, Binary };

    Source source = Source::None;
    std::string argument;  // the hex text, the example number or the file name ("-": standard input)
    FileKind kind = FileKind::ByName;
    std::string dumpPath;  // where --dump-examples writes the library, if given
    bool words = false;
    bool picture = false;
    bool json = false;
    bool count = false;     // count only: nothing stored, drawn or listed, no cap
    bool distinct = false;  // classes under the shape's symmetries, one listed of each
    bool bothImages = false;  // --no-ignore-symmetric: the duplicate filter off
    bool literal = false;     // the literal search in place of the fast one
    unsigned long limit = 0;  // 0: no limit
    int threads = 0;          // threads of the fast search; 0: one per core
    std::string pages[3];     // the PDF file, the SVG file, the PNG prefix, as given ("-": standard output)
    bool letters = false;     // each piece's letter inside it on the pages
    bool help = false;
    bool version = false;
    // Long searches (man quadr-solve: LONG SEARCHES).
    unsigned long progressSeconds = 0;  // --progress: a line every so many seconds; 0: none asked
    bool estimate = false;              // --estimate: only the estimate of the count and the time
    std::string checkpointPath;         // --checkpoint FILE
    double checkpointEvery = DefaultCheckpointSeconds;  // --checkpoint-every SECONDS (a fraction too)
    std::string resumePath;             // --resume FILE
    unsigned long part = 0, parts = 0;  // --part K/N; 0/0: the whole search
    bool merge = false;                 // --merge: the files named are parts' outputs
    std::vector<std::string> mergePaths;

    static constexpr double DefaultCheckpointSeconds = 60;
    static constexpr unsigned long DefaultProgressSeconds = 5;
    static constexpr unsigned long MaxParts = 65536;
};

// The options that change a search's result (not the thread count, the progress or
// the checkpoints), as command-line words in a fixed order: what a checkpoint and
// the fingerprint of a problem record.
std::string ResultOptionsText(const SolveOptions& options);

// Sets the options that change the result from such a text; false when it holds a
// word that is not one of them.
bool TakeResultOptions(const std::string& text, SolveOptions& options);

// The name of standard input as a problem file and of standard output as a page file.
inline constexpr const char* StandardStream = "-";

// Reads the arguments into options (which starts from its defaults); empty when the
// command line can be used, else the message that says why not. --help and --version
// only set their fields.
std::string ParseSolveOptions(int argc, char* const* argv, SolveOptions& options);

// A decimal number of digits alone (no sign, no blanks), at least min and at most
// max; false when the text is not one.
bool ParseDecimal(const char* text, unsigned long min, unsigned long max, unsigned long& value);

// The usage text printed by --help, from the table of options.
std::string SolveUsageText();
