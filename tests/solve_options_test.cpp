// quadr-solve's command line read into its record: both forms of long options,
// grouped short options, "--", "-" for standard input and output, numbers of digits
// alone, and the combinations refused with their message; a second reading starts
// afresh.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "solver/solve_options.h"

namespace {

// Reads the words as a command line (the program's name first).
std::string Parse(std::vector<std::string> words, SolveOptions& options) {
    // The name goes in before any pointer is taken below, since inserting can move the strings and
    // leave earlier pointers dangling. The vector is a copy, so the caller's table row keeps its
    // words unchanged.
    words.insert(words.begin(), "quadr-solve");
    std::vector<char*> argv;
    // The pointers lead into the local strings and are valid only until this function returns.
    for (std::string& w : words) argv.push_back(w.data());
    // A C program's argv ends with a null pointer that argc does not count, so the count passed
    // below is words.size(), program name included.
    argv.push_back(nullptr);
    options = SolveOptions{};
    // An empty result means the line was accepted; otherwise it is the message of the refusal.
    return ParseSolveOptions(static_cast<int>(words.size()), argv.data(), options);
}

using Source = SolveOptions::Source;
using Kind = SolveOptions::FileKind;

TEST(SolveOptions, CommandLinesThatCanBeUsed) {
    // A row gives the whole expected record, so a switch set by mistake shows as well as one that
    // is missed. The field words_ has its underscore because words already holds the command line.
    // A limit of 0 stands for no --limit given, which is unambiguous because --limit 0 is refused.
    const struct {
        std::vector<std::string> words;
        Source source;
        std::string argument;
        Kind kind;
        unsigned long limit;
        int threads;
        bool words_, picture, json, count, distinct;
    } cases[] = {
        {{"--example", "8"}, Source::Example, "8", Kind::ByName, 0, 0, false, false, false, false, false},
        {{"--example=8", "--limit=3"}, Source::Example, "8", Kind::ByName, 3, 0, false, false, false, false, false},
        {{"--limit", "3", "--example", "8"}, Source::Example, "8", Kind::ByName, 3, 0, false, false, false, false, false},
        {{"-l3", "-t", "2", "--example", "8"}, Source::Example, "8", Kind::ByName, 3, 2, false, false, false, false, false},
        {{"-wpj", "r.pdt"}, Source::File, "r.pdt", Kind::ByName, 0, 0, true, true, true, false, false},
        {{"r.pdt", "-cd"}, Source::File, "r.pdt", Kind::ByName, 0, 0, false, false, false, true, true},
        {{"--", "-r.pdt"}, Source::File, "-r.pdt", Kind::ByName, 0, 0, false, false, false, false, false},
        {{"-"}, Source::File, "-", Kind::ByName, 0, 0, false, false, false, false, false},
        {{"--pdt", "-"}, Source::File, "-", Kind::Text, 0, 0, false, false, false, false, false},
        {{"--bin", "x.data"}, Source::File, "x.data", Kind::Binary, 0, 0, false, false, false, false, false},
        {{"--record", "00 11"}, Source::Record, "00 11", Kind::ByName, 0, 0, false, false, false, false, false},
        {{"--lim=7", "--exam", "2"}, Source::Example, "2", Kind::ByName, 7, 0, false, false, false, false, false},
        {{"--threads=1024", "--example", "1"}, Source::Example, "1", Kind::ByName, 0, 1024, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& w : c.words) line += w + " ";
        // Adds the command line to each failure reported in this round of the loop; the checks
        // themselves name only the fields.
        SCOPED_TRACE(line);
        SolveOptions o;
        const std::string why = Parse(c.words, o);
        EXPECT_EQ(why, "");
        EXPECT_EQ(o.source, c.source);
        EXPECT_EQ(o.argument, c.argument);
        // The kind comes from --pdt or --bin, not from the name: "x.data" after --bin is Binary,
        // while "r.pdt" alone stays ByName.
        EXPECT_EQ(o.kind, c.kind);
        // "-l3", "--limit=3" and "--limit 3" must all give 3, and the unique beginning "--lim=7"
        // gives 7.
        EXPECT_EQ(o.limit, c.limit);
        EXPECT_EQ(o.threads, c.threads);
        EXPECT_EQ(o.words, c.words_);
        EXPECT_EQ(o.picture, c.picture);
        EXPECT_EQ(o.json, c.json);
        EXPECT_EQ(o.count, c.count);
        EXPECT_EQ(o.distinct, c.distinct);
    }
}

// One record serves all the readings here; Parse resets it before each, so a switch found set
// comes from the latest line.
TEST(SolveOptions, PagesOnStandardOutputAndTheOtherSwitches) {
    SolveOptions o;
    // Checked before any reading, so that the true expected further down can only come from
    // --letters.
    EXPECT_FALSE(o.letters);
    ASSERT_EQ(Parse({"--svg", "-", "--png=p", "--no-ignore-symmetric", "--literal", "--letters", "--example", "1"}, o),
              "");
    // The slots are in the order PDF, SVG, PNG. With no --pdf the first stays empty, "-" puts
    // StandardStream in the second, and --png=p puts "p" in the third.
    EXPECT_EQ(o.pages[0], "");
    EXPECT_EQ(o.pages[1], StandardStream);
    EXPECT_EQ(o.pages[2], "p");
    EXPECT_TRUE(o.bothImages);
    EXPECT_TRUE(o.literal);
    EXPECT_TRUE(o.letters);
    // Dumping the examples, like -h and --version below, is accepted without a problem, though an
    // empty command line is refused for lacking one.
    ASSERT_EQ(Parse({"--dump-examples=lib.dbs"}, o), "");
    EXPECT_EQ(o.dumpPath, "lib.dbs");
    ASSERT_EQ(Parse({"-h"}, o), "");
    EXPECT_TRUE(o.help);
    // --version does not end the reading: a wrong option after it still refuses the line. Finding
    // the text at position 0 means the message starts with it.
    ASSERT_EQ(Parse({"--version", "--bogus-after"}, o).find("unknown option"), 0u);
    ASSERT_EQ(Parse({"--version"}, o), "");
    EXPECT_TRUE(o.version);
}

TEST(SolveOptions, CommandLinesRefusedWithTheirMessage) {
    const struct {
        std::vector<std::string> words;
        const char* message;  // the start of it
    } cases[] = {
        {{}, "no problem given"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"-x", "--example", "1"}, "unknown option -x"},
        {{"--example", "1", "-l"}, "-l needs a value"},
        {{"--example"}, "--example needs a value"},
        {{"--limit", "0", "--example", "1"}, "--limit needs a number of at least 1"},
        {{"--limit", " 4", "--example", "1"}, "--limit needs a number"},
        {{"--limit", "4 ", "--example", "1"}, "--limit needs a number"},
        {{"--limit", "+4", "--example", "1"}, "--limit needs a number"},
        {{"--limit", "99999999999999999999999", "--example", "1"}, "--limit takes at most 18446744073709551615"},
        {{"--limit=000", "--example", "1"}, "--limit needs a number of at least 1"},
        {{"--letters=x", "--example", "1"}, "--letters takes no value"},
        {{"--json=1", "--example", "1"}, "--json takes no value"},
        {{"--lett=1", "--example", "1"}, "--letters takes no value"},
        {{"--l", "3", "--example", "1"}, "--l could be any of --limit, --literal, --letters"},
        {{"--bogus=1", "--example", "1"}, "unknown option --bogus"},
        {{"--threads", " 4", "--example", "1"}, "--threads needs a number from 0 to 1024"},
        {{"-t", "4 ", "--example", "1"}, "-t needs a number from 0 to 1024"},
        {{"-t", "1025", "--example", "1"}, "-t needs a number"},
        {{"--example", "1", "--example", "2"}, "give only one problem"},
        {{"a.pdt", "b.pdt"}, "give only one problem"},
        {{"--pdf", "", "--example", "1"}, "--pdf needs a file name"},
        {{"--svg=", "--example", "1"}, "--svg needs a file name"},
        {{"--png", "", "--example", "1"}, "--png needs a file name"},
        {{"--dump-examples", ""}, "--dump-examples needs a file name"},
        {{"--png", "-", "--example", "1"}, "--png writes one file per page"},
        {{"--pdf", "-", "--svg", "-", "--example", "1"}, "only one of --pdf and --svg"},
        {{"--pdf", "-", "-j", "--example", "1"}, "standard output holds the pages"},
        {{"--pdt", "--bin", "r.pdt"}, "give only one of --pdt and --bin"},
        {{"--pdt", "--example", "1"}, "--pdt and --bin tell the kind of a FILE"},
        {{"r.txt"}, "r.txt: the file name must end in .pdt or .BIN"},
        {{"-c", "--", "-w"}, "-w: the file name must end"},  // after "--", a name
        {{""}, ": the file name must end"},
        {{"-c", "-w", "--example", "1"}, "--count lists no solutions"},
        {{"-c", "--svg", "s.svg", "--example", "1"}, "--count stores no solutions"},
        {{"--dump-examples", "x", "--example", "1"}, "--dump-examples takes no problem"},
        {{"--dump-examples", "-"}, "--dump-examples writes a file"},
    };
    for (const auto& c : cases) {
        std::string line;
        // The quotes make empty words and spaces visible in the trace, as in '--limit' ' 4'.
        for (const std::string& w : c.words) line += "'" + w + "' ";
        SCOPED_TRACE(line);
        SolveOptions o;
        const std::string why = Parse(c.words, o);
        // Only as many characters as the row holds are compared, so "-t needs a number" also
        // matches a message that goes on with the range. A line wrongly accepted gives an empty
        // string and fails, since no row expects an empty message.
        EXPECT_EQ(why.substr(0, std::string(c.message).size()), c.message) << why;
    }
}

TEST(SolveOptions, NumbersAreDigitsAlone) {
    // Both bounds are inclusive: with 0 to 10, "10" passes and "11" does not. The last row is one
    // above the largest 64-bit value; arithmetic that wrapped would turn it into 0, which lies in
    // the range, so it must be refused as an overflow.
    const struct {
        const char* text;
        unsigned long min, max;
        bool accepted;
        unsigned long value;
    } cases[] = {
        {"0", 0, 10, true, 0},      {"10", 0, 10, true, 10},   {"11", 0, 10, false, 0},  {"0", 1, 10, false, 0},
        {"007", 0, 10, true, 7},    {"", 0, 10, false, 0},     {" 4", 0, 10, false, 0},  {"4 ", 0, 10, false, 0},
        {"+4", 0, 10, false, 0},    {"-4", 0, 10, false, 0},   {"4x", 0, 10, false, 0},  {"0x4", 0, 10, false, 0},
        {"18446744073709551615", 0, ULONG_MAX, true, ULONG_MAX}, {"18446744073709551616", 0, ULONG_MAX, false, 0},
    };
    for (const auto& c : cases) {
        // A start value that no row expects, so that a refused text which still wrote a result,
        // even 0, is noticed.
        unsigned long value = 12345;
        EXPECT_EQ(ParseDecimal(c.text, c.min, c.max, value), c.accepted) << '"' << c.text << '"';
        // Leading zeros do not change the base: "007" gives 7.
        if (c.accepted) EXPECT_EQ(value, c.value) << c.text;
        else EXPECT_EQ(value, 12345u) << c.text;
    }
}

TEST(SolveOptions, EveryOptionIsInTheUsageText) {
    const std::string usage = SolveUsageText();
    // The list is kept by hand, so a new option is checked only once it is added here. Where a
    // short form is listed, the usage text must hold the pair exactly as written, such as "-l,
    // --limit".
    for (const char* option : {"--record", "--example", "--pdt", "--bin", "--no-ignore-symmetric", "-l, --limit",
                               "-w, --words", "-p, --picture", "-j, --json", "-c, --count", "-d, --distinct",
                               "--literal", "-t, --threads", "--pdf", "--svg", "--png", "--letters", "--dump-examples",
                               "-h, --help", "--version"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace
