// The command line of quadr-solve: one table of options gives getopt_long its long
// and short forms and the usage text its lines.
#include "solve/options.h"

#include <getopt.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "files/fileio.h"

namespace {

// The options, by the number getopt_long returns for them: a short option's letter,
// or one of these past every character.
enum OptionId : int {
    // Numbering starts above any single-byte character, so these ids can't collide with the
    // letters, or with the '?' and ':' that getopt_long returns for trouble. A new option needs
    // its row in OptionRules and its case in Apply as well.
    IdRecord = 256,
    IdExample,
    IdNoIgnoreSymmetric,
    IdLiteral,
    IdPdf,
    IdSvg,
    IdPng,
    IdLetters,
    IdPdt,
    IdBin,
    IdDump,
    IdVersion,
};

// One option: its long name, its short letter (0 for none), the name of its value
// (null when it takes none), its number and its line of the usage text.
struct OptionRule {
    // Written without the leading dashes: getopt_long matches it that way, and RefusedOption
    // compares shortened names with it.
    const char* name;
    char letter;
    // Not just text for the usage lines: a non-null name here makes the option require a value, in
    // both its long and its short form.
    const char* value;
    // For an option with a short letter this must be that letter. The short form returns the
    // letter and the long form returns this number, and both have to reach the same case in Apply.
    int id;
    const char* help;
};

// clang-format off
constexpr OptionRule OptionRules[] = {
    {"record",   0,   "HEX",  IdRecord,  "a 67-byte problem record as 134 hexadecimal digits"},
    {"example",  0,   "N",    IdExample, "entry N of the built-in example library"},
    {"pdt",      0,   nullptr, IdPdt,    "read FILE as a text problem file, whatever its name"},
    {"bin",      0,   nullptr, IdBin,    "read FILE as a binary problem file, whatever its name"},
    {"no-ignore-symmetric", 0, nullptr, IdNoIgnoreSymmetric, "list both coverings of every symmetric pair"},
    {"limit",    'l', "N",    'l',       "stop after N solutions (N classes with --distinct)"},
    {"words",    'w', nullptr, 'w',      "print each solution as its placement words"},
    {"picture",  'p', nullptr, 'p',      "draw each solution with its piece letters"},
    {"json",     'j', nullptr, 'j',      "one JSON object per solution, then one with the counts"},
    {"count",    'c', nullptr, 'c',      "count every covering (no cap), list none"},
    {"distinct", 'd', nullptr, 'd',      "count up to the shape's turns and mirrors, list one of each"},
    {"literal",  0,   nullptr, IdLiteral, "use the literal search"},
    {"threads",  't', "N",    't',       "worker threads for the search engine (0: one per core)"},
    {"pdf",      0,   "FILE", IdPdf,     "also write the solutions as PDF pages (-: standard output)"},
    {"svg",      0,   "PREFIX", IdSvg,   "also write them as SVG pages PREFIX-1.svg, ... (-: standard output)"},
    {"png",      0,   "PREFIX", IdPng,   "also write them as PNG pages PREFIX-1.png, ..."},
    {"letters",  0,   nullptr, IdLetters, "put each piece's letter inside it on the pages"},
    {"dump-examples", 0, "FILE", IdDump, "write the built-in example library block and stop"},
    {"help",     'h', nullptr, 'h',      "this text"},
    {"version",  0,   nullptr, IdVersion, "the version"},
};
// clang-format on

// The largest thread count taken: far more than any machine's cores.
constexpr unsigned long MaxThreads = 1024;

std::string NeedsNumber(const std::string& option, const char* text, unsigned long min) {
    return option + " needs a number of at least " + std::to_string(min) + ", not \"" + text + "\"";
}

// Takes the problem named on the command line; only one may be given.
std::string SetSource(SolveOptions& o, SolveOptions::Source source, const char* argument) {
    // The first problem stays and a second one is refused, whatever the kinds: --example 3
    // followed by a file name fails here, because file names come through this function too.
    if (o.source != SolveOptions::Source::None) return "give only one problem";
    o.source = source;
    o.argument = argument;
    return {};
}

}  // namespace

// Only the text is lowered, and only A to Z, so a suffix with a capital letter would match
// nothing. For "A.BIN" and ".bin" the comparison starts at index 5 - 4 = 1.
bool EndsWithNoCase(const std::string& text, const std::string& suffix) {
    // Without this test the unsigned subtraction below would wrap round for a text shorter than
    // the suffix.
    if (text.size() < suffix.size()) return false;
    for (size_t i = 0; i < suffix.size(); ++i) {
        char a = text[text.size() - suffix.size() + i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != suffix[i]) return false;
    }
    return true;
}

namespace {

// Applies one option and its value; the message of a bad value (naming the option as
// written: "--name" or "-x"), else empty.
std::string Apply(SolveOptions& o, int id, const char* value, const std::string& spelled) {
    unsigned long n = 0;
    switch (id) {
        case IdRecord: return SetSource(o, SolveOptions::Source::Record, value);
        case IdExample: return SetSource(o, SolveOptions::Source::Example, value);
        // A later --pdt or --bin overwrites an earlier one here, so ParseSolveOptions remembers
        // separately whether both were given.
        case IdPdt: o.kind = SolveOptions::FileKind::Text; break;
        case IdBin: o.kind = SolveOptions::FileKind::Binary; break;
        case IdNoIgnoreSymmetric: o.bothImages = true; break;
        case 'l':
            // Zero is refused because a limit of 0 in SolveOptions means no limit at all.
            if (!ParseDecimal(value, 1, ULONG_MAX, n)) {
                // ParseDecimal gives the same false for zero, for stray characters and for
                // overflow, so the text is looked at again to choose the message. "000" and "5x"
                // get the message about the minimum; a string of digits too large for the counter
                // gets the one about the maximum.
                const std::string_view text = value;
                // Digits alone, not all zeros: more than the counter holds.
                if (!text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos &&
                    text.find_first_not_of('0') != std::string_view::npos)
                    return spelled + " takes at most " + std::to_string(ULONG_MAX) + ", not " + value;
                return NeedsNumber(spelled, value, 1);
            }
            o.limit = n;
            break;
        case 'w': o.words = true; break;
        case 'p': o.picture = true; break;
        case 'j': o.json = true; break;
        case 'c': o.count = true; break;
        case 'd': o.distinct = true; break;
        case IdLiteral: o.literal = true; break;
        case 't':
            if (!ParseDecimal(value, 0, MaxThreads, n))
                return spelled + " needs a number from 0 to " + std::to_string(MaxThreads) + ", not \"" + value + "\"";
            // The upper bound checked above keeps this cast within int.
            o.threads = static_cast<int>(n);
            break;
        // The order PDF, SVG, PNG in pages is fixed: CheckTogether and the page writing for .poly
        // files rely on these indexes.
        case IdPdf: o.pages[0] = value; break;
        case IdSvg: o.pages[1] = value; break;
        case IdPng: o.pages[2] = value; break;
        case IdLetters: o.letters = true; break;
        case IdDump: o.dumpPath = value; break;
        case 'h': o.help = true; break;
        case IdVersion: o.version = true; break;
        default: return "unknown option";
    }
    return {};
}

// What the options ask for together, once all are read: the message of a combination
// that cannot be used, else empty.
std::string CheckTogether(const SolveOptions& o, bool bothKinds) {
    using Source = SolveOptions::Source;
    // Passed in by the caller, since o.kind holds just the last of the two options.
    if (bothKinds) return "give only one of --pdt and --bin";
    if (!o.dumpPath.empty() && o.source != Source::None) return "--dump-examples takes no problem";
    // After this test and the one before it, exactly one of a dump path and a problem is present.
    if (o.dumpPath.empty() && o.source == Source::None) return "no problem given";
    // Standard input counts as a File here, so "-" may be combined with --pdt or --bin.
    if (o.kind != SolveOptions::FileKind::ByName && o.source != Source::File) return "--pdt and --bin tell the kind of a FILE";
    if (o.source == Source::File && o.kind == SolveOptions::FileKind::ByName && o.argument != StandardStream &&
        !EndsWithNoCase(o.argument, ".pdt") && !EndsWithNoCase(o.argument, ".bin") && !EndsWithNoCase(o.argument, ".poly"))
        return o.argument + ": the file name must end in .pdt or .BIN (or give --pdt or --bin)";
    if (o.source == Source::File && o.argument.empty()) return "the problem file's name is empty";
    if (o.count && (o.words || o.picture)) return "--count lists no solutions: leave out --words and --picture";
    int toStdout = 0;
    for (int i = 0; i < 3; ++i) {
        if (o.pages[i].empty()) continue;
        if (o.count) return "--count stores no solutions: leave out --pdf, --svg and --png";
        if (o.pages[i] == StandardStream) ++toStdout;
    }
    // Comes before the tests of toStdout, which counts a PNG "-" too; --pdf - with --png - is thus
    // answered with the PNG message.
    if (o.pages[2] == StandardStream) return "--png writes one file per page: it takes no -";
    if (toStdout > 1) return "only one of --pdf and --svg can write to standard output";
    // The pages and the listing would otherwise be mixed in one stream.
    if (toStdout == 1 && (o.words || o.picture || o.json))
        return "standard output holds the pages: leave out --words, --picture and --json";
    if (o.dumpPath == StandardStream) return "--dump-examples writes a file: it takes no -";
    return {};
}

}  // namespace

// Leaves value untouched when it returns false. Leading zeros are accepted, so "007" gives 7.
bool ParseDecimal(const char* text, unsigned long min, unsigned long max, unsigned long& value) {
    if (text == nullptr || *text == '\0') return false;
    unsigned long n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        const unsigned long digit = static_cast<unsigned long>(*p - '0');
        // Tests before multiplying, as n * 10 + digit would wrap round silently. With a 64-bit
        // unsigned long and n at 1844674407370955161, the digit 5 gives a bound equal to n and
        // passes; the digit 6 gives a bound one lower, so the text is refused.
        if (n > (ULONG_MAX - digit) / 10) return false;
        n = n * 10 + digit;
    }
    if (n < min || n > max) return false;
    value = n;
    return true;
}

// The message for what getopt_long could not take: a long option given a value it
// takes none of, a shortened long name that fits several, or an unknown option.
std::string RefusedOption(const char* written, int letter) {
    const std::string_view arg = written;
    if (!arg.starts_with("--")) {
        // Only a printable ASCII character is shown as it stands; for anything else the whole
        // argument goes through PrintableText.
        if (letter > ' ' && letter < 127) return std::string("unknown option -") + static_cast<char>(letter);
        return "unknown option " + PrintableText(arg);
    }
    // Cuts out the part between the dashes and the '=': in "--words=3" the '=' is at 7, so 5
    // characters from index 2 give "words".
    const std::string_view name = arg.substr(2, arg.find('=') == std::string_view::npos ? arg.npos : arg.find('=') - 2);
    std::string fits;
    int fitting = 0;
    for (const OptionRule& rule : OptionRules) {
        const std::string_view full = rule.name;
        // A full name that getopt_long knows but still refused with '?' can only have been given a
        // value it doesn't take, as a missing value is reported with ':' instead.
        if (full == name) return "--" + std::string(full) + " takes no value";
        if (!name.empty() && full.starts_with(name)) {
            fits += (fitting++ == 0 ? "--" : ", --") + std::string(full);
        }
    }
    // A shortening that fits one option is accepted by getopt_long, so the value must be the
    // trouble: "--wor=3" gives "--words takes no value".
    if (fitting == 1) return fits + " takes no value";
    // The names are listed in table order: "--p" gives --pdt, --picture, --pdf, --png.
    if (fitting > 1) return "--" + PrintableText(name) + " could be any of " + fits;
    return "unknown option --" + PrintableText(name);
}

// Runs in three stages: getopt_long feeds each option to Apply, the remaining arguments become the
// problem, then CheckTogether judges the whole. The first trouble ends the reading, leaving in
// options what was set before it.
std::string ParseSolveOptions(int argc, char* const* argv, SolveOptions& options) {
    std::vector<option> longOptions;
    std::string shortOptions = ":";  // a missing value is told apart from an unknown option
    for (const OptionRule& rule : OptionRules) {
        longOptions.push_back({rule.name, rule.value != nullptr ? required_argument : no_argument, nullptr, rule.id});
        // A colon after a letter means that it takes a value; the present table yields
        // ":l:wpjcdt:h".
        if (rule.letter != 0) shortOptions += std::string(1, rule.letter) + (rule.value != nullptr ? ":" : "");
    }
    // getopt_long finds the end of the list by this all-zero entry.
    longOptions.push_back({nullptr, 0, nullptr, 0});

    // Options and problem names may come in any order; "--" ends the options.
    optind = 0;  // a fresh scan, also when called again
    // Keeps getopt_long from printing its own messages; the caller gets them as returned text.
    opterr = 0;
    bool sawText = false, sawBinary = false;
    for (;;) {
        // getopt_long sets this for long options only, so it must start at -1 each time round to
        // tell the two forms apart.
        int index = -1;
        const int id = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), &index);
        if (id == -1) break;
        const char* written = optind - 1 < argc && optind >= 1 ? argv[optind - 1] : "";
        if (id == '?') return RefusedOption(written, optopt);
        if (id == ':') return std::string(written) + " needs a value";
        sawText = sawText || id == IdPdt;
        sawBinary = sawBinary || id == IdBin;
        // A file name given empty ("--pdf ''", "--svg=") would name no file.
        const bool namesFile = id == IdPdf || id == IdSvg || id == IdPng || id == IdDump;
        if (namesFile && (optarg == nullptr || *optarg == '\0'))
            return std::string("--") + longOptions[static_cast<size_t>(index)].name + " needs a file name, not an empty one";
        // Uses the full name from the table even when a shortened one was typed: "--lim 0" is
        // reported as --limit.
        const std::string spelled = index >= 0 ? std::string("--") + longOptions[static_cast<size_t>(index)].name
                                               : std::string("-") + static_cast<char>(id);
        std::string why = Apply(options, id, optarg, spelled);
        if (!why.empty()) return why;
    }
    const bool bothKinds = sawText && sawBinary;
    // getopt_long has moved the arguments that are not options to the end by now, so they all
    // stand from optind on.
    for (int i = optind; i < argc; ++i) {
        std::string why = SetSource(options, SolveOptions::Source::File, argv[i]);
        if (!why.empty()) return why;
    }
    // Help and version need no problem, so the combination tests are skipped; a bad value or a
    // second problem has already been refused above.
    if (options.help || options.version) return {};
    return CheckTogether(options, bothKinds);
}

std::string SolveUsageText() {
    std::string text = "usage: quadr-solve [options] (--record HEX | --example N | FILE.pdt | FILE.BIN | -)\n"
                       "       quadr-solve [-c] [-d] [-l N] [-j | -p] [-t N] [--pdf FILE] [--svg PREFIX]\n"
                       "                   [--png PREFIX] [--letters] FILE.poly\n"
                       "       quadr-solve --dump-examples FILE\n"
                       "  FILE.pdt, FILE.BIN        a text problem file or a binary problem file\n"
                       "  FILE.poly                 any polyomino set (man quadr-solve: POLYOMINO PROBLEMS)\n"
                       "  -                         a problem read from standard input\n";
    for (const OptionRule& rule : OptionRules) {
        // Four blanks stand in for "-x, ", so that the long names line up.
        std::string left = rule.letter != 0 ? std::string("-") + rule.letter + ", " : std::string("    ");
        left += std::string("--") + rule.name + (rule.value != nullptr ? std::string(" ") + rule.value : "");
        char line[200];
        // The column is 25 wide because "--no-ignore-symmetric" with its four blanks fills it
        // exactly. A longer entry would push its help text to the right, and a line past the
        // buffer would be cut, losing its line end.
        std::snprintf(line, sizeof line, "  %-25s %s\n", left.c_str(), rule.help);
        text += line;
    }
    text += "Exit status: 0 done, 64 a command line it cannot use, 2 3 5 100 1 a problem file\n"
            "that cannot be read, 65 66 a .poly file that is wrong or cannot be read,\n"
            "101 an output that cannot be written, 130 Ctrl-C.\n"
            "The manual page has the rest: man quadr-solve\n";
    return text;
}
