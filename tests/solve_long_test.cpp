// The long-search layer of quadr-solve: sets of subtrees and the parts of a split,
// the checkpoint's text written and read back (and each way one is refused), the
// escapes of its values, the fingerprint, the merge of parts' outputs, the options of
// long searches, the progress line's text, and the share done refined as subtrees
// finish.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "solve/checkpoint.h"
#include "solve/fingerprint.h"
#include "solve/merge.h"
#include "solve/options.h"
#include "solve/progress.h"
#include "solve/subtrees.h"

namespace {

// Tests the pieces that let a long search be split, interrupted, resumed and merged. Subtree sets
// record which parts of the search are done, a checkpoint stores such a set with the problem and
// its counts, and a fingerprint ties the stored state to the problem, kind and options it belongs
// to. The merge joins the JSON outputs of the parts, and the share model turns finished subtrees
// into the figure of the progress line. Texts are mostly checked by writing, reading back and
// comparing, and refusals by the start of their message.
TEST(SubtreeSets, PartsAreContiguousCompleteAndBalancedByWeight) {
    // The weights add up to 25, so half is 12.5. The first four subtrees reach 4 and the first
    // five reach 14, which is why the cut into two parts falls behind subtree 4.
    const std::vector<double> weights = {1, 1, 1, 1, 10, 1, 1, 1, 1, 1, 0, 0, 5, 1};
    for (const std::vector<double>& w : {weights, std::vector<double>{}})
        for (unsigned long parts : {1ul, 2ul, 3ul, 7ul, 14ul, 64ul}) {
            // Carries the end of the part before. If each part begins there and the last ends at
            // the number of subtrees, none is skipped or given twice. With 64 parts for 14
            // subtrees some ranges have to be empty, so begin may equal end.
            uint64_t at = 0;
            for (unsigned long k = 1; k <= parts; ++k) {
                const SubtreeRange r = PartOfSplit(weights.size(), w, k, parts);
                EXPECT_EQ(r.begin, at) << k << "/" << parts;
                EXPECT_LE(r.begin, r.end);
                at = r.end;
            }
            EXPECT_EQ(at, weights.size()) << parts;
        }
    // Two parts of these weights: the heavy subtree 4 ends the first half of the weight.
    EXPECT_EQ(PartOfSplit(weights.size(), weights, 1, 2), (SubtreeRange{0, 5}));
    // Without weights the subtrees are split by number alone: 14 of them give 7 to each half.
    EXPECT_EQ(PartOfSplit(weights.size(), {}, 1, 2), (SubtreeRange{0, 7}));
    // Part 0 of 0 stands for a search that is not split and gives the whole range.
    EXPECT_EQ(PartOfSplit(10, {}, 0, 0), (SubtreeRange{0, 10}));
}

TEST(SubtreeSets, AddedSubtreesJoinTheirNeighboursAndRangesLeaveTheSetOut) {
    SubtreeSet set;
    // Added out of order and with 9 twice. 4 closes the gap between 3 and 5, and the repeated 9
    // changes nothing.
    for (uint64_t s : {5u, 3u, 4u, 9u, 0u, 1u, 9u, 7u}) AddToSet(set, s);
    EXPECT_EQ(SetText(set), "0-1,3-5,7,9");
    // 8 links 7 and 9, and 2 links 0-1 with 3-5, so five runs shrink to two that hold 6 + 3 = 9
    // subtrees.
    AddToSet(set, 8);
    AddToSet(set, 2);
    EXPECT_EQ(SetText(set), "0-5,7-9");
    EXPECT_EQ(SetSize(set), 9u);
    EXPECT_TRUE(InSet(set, 8));
    EXPECT_FALSE(InSet(set, 6));
    // The end of a range is not part of it: {0, 12} covers 0 to 11, of which 6, 10 and 11 are not
    // in the set.
    EXPECT_EQ(SetText(RangeWithout({0, 12}, set)), "6,10-11");
    EXPECT_EQ(SetText(RangeWithout({3, 8}, set)), "6");
    EXPECT_TRUE(RangeWithout({1, 5}, set).empty());
}

TEST(SubtreeSets, TheTextReadsBackAndWrongTextsAreRefused) {
    SubtreeSet set;
    for (const char* text : {"", "0", "0-1,3-5,7,9", "12-4000"}) {
        // The second argument is the number of subtrees, so 4999 would be the highest accepted.
        // The text 5000 is refused below.
        ASSERT_TRUE(ParseSet(text, 5000, set)) << text;
        EXPECT_EQ(SetText(set), text);
    }
    // A set has a single valid text. Neighbouring runs such as 1-2,3 are refused although their
    // numbers are in order, because they would be written as 1-3.
    for (const char* text : {"5-3", "1,1", "3,2", "1-2,2", "1-2,3", "x", "1,", ",1", "1--2", "5000", "-1"})
        EXPECT_FALSE(ParseSet(text, 5000, set)) << text;
}

Checkpoint Sample() {
    Checkpoint c;
    c.version = "1.2.3";
    c.kind = "poly";
    // Holds line ends, a tab, a backslash and a control character, so the round trip depends on
    // the escaping.
    c.problem = "pieces: 5\r\nboard:\n#####\t\\x\x01\n";
    c.name = "a b\\c.poly";
    c.options = "--json --limit=5";
    // Computed from the three fields set before it. Changing one of them later without computing
    // it again makes the checkpoint refuse to load.
    c.fingerprint = ProblemFingerprint(c.kind, c.problem, c.options);
    c.subtrees = 4096;
    c.part = 3;
    c.parts = 7;
    // Ranges with an open end: subtrees 0 to 2 and subtree 7.
    c.done = {{0, 3}, {7, 8}};
    // Too large for 32 bits, so a narrower count on the way through the text would show.
    c.coverings = 123456789012ull;
    c.classes = 42;
    c.seconds = 12.5;
    c.listing = true;
    c.listed = 99;
    c.next = 3;
    // May not be above the 99 listed: the same line with 100 in this place is refused further
    // down.
    c.nextWritten = 7;
    c.outputFile = true;
    c.outputDevice = 65024;
    c.outputInode = 1234567;
    c.outputLength = 987654321;
    return c;
}

TEST(CheckpointFile, ItsTextReadsBackAsItWasWritten) {
    const Checkpoint c = Sample();
    const std::string text = CheckpointText(c);
    EXPECT_EQ(text.substr(0, text.find('\n')), "quadr-solve checkpoint 1");
    Checkpoint back;
    ASSERT_EQ(ParseCheckpoint(text, "1.2.3", back), "");
    // Writing the parsed checkpoint again and comparing the texts covers every field the text
    // contains, beyond those compared one by one below.
    EXPECT_EQ(CheckpointText(back), text);
    EXPECT_EQ(back.problem, c.problem);
    EXPECT_EQ(back.name, c.name);
    EXPECT_EQ(back.done, c.done);
    EXPECT_EQ(back.nextWritten, 7u);
    EXPECT_EQ(back.outputLength, 987654321u);
    // A count of the whole search, standard output a terminal.
    Checkpoint count = c;
    count.listing = false;
    count.parts = count.part = 0;
    count.outputFile = false;
    // Read into the object that still holds the first checkpoint, so values such as listing = true
    // must be overwritten and not left standing.
    ASSERT_EQ(ParseCheckpoint(CheckpointText(count), "1.2.3", back), "");
    EXPECT_FALSE(back.listing);
    EXPECT_EQ(back.parts, 0u);
    EXPECT_FALSE(back.outputFile);
}

// The text with one line replaced (or dropped, when with is empty).
std::string Edited(const std::string& text, const std::string& key, const std::string& with) {
    std::string out;
    size_t at = 0;
    // Walks the text line by line. The text has to end with a newline: for a last line without
    // one, find gives npos, and adding 1 would set the position back to 0 and start over.
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.starts_with(key)) {
            // The replacement may itself hold a newline, which is how one case turns the classes
            // line into two.
            if (!with.empty()) out += with + "\n";
        } else {
            out += line + "\n";
        }
    }
    return out;
}

TEST(CheckpointFile, EveryCheckpointThatDoesNotFitIsRefusedWithItsReason) {
    // One good text is the base of most cases. The edits leave its fingerprint as it was, so a
    // changed problem or changed options no longer match it.
    const std::string text = CheckpointText(Sample());
    const struct {
        std::string text;
        std::string reason;  // what the message starts with
    } cases[] = {
        {"", "not a quadr-solve checkpoint"},
        {"hello\n", "not a quadr-solve checkpoint"},
        {Edited(text, "quadr-solve checkpoint", "quadr-solve checkpoint 2"), "a checkpoint of format \"2\""},
        {Edited(text, "version:", "version: 1.2.4"), "written by quadr-solve 1.2.4"},
        {Edited(text, "end:", ""), "it is cut off"},
        {text.substr(0, text.size() - 3), "line 16 is cut off"},
        {Edited(text, "poly:", "poly: pieces: 4"), "its problem does not match its fingerprint"},
        {Edited(text, "options:", "options: --count"), "its problem does not match its fingerprint"},
        {Edited(text, "poly:", ""), "it holds no problem"},
        {Edited(text, "name:", "name: \\q"), "a value is not escaped right"},
        {Edited(text, "subtrees:", "subtrees: x"), "no \"subtrees:\" count"},
        {Edited(text, "part:", "part: 8/7"), "\"part:\" is not K/N"},
        {Edited(text, "done:", "done: 5000"), "\"done:\" is not a set of subtrees"},
        {Edited(text, "coverings:", "coverings: -1"), "no counts"},
        {Edited(text, "seconds:", "seconds: soon"), "\"seconds:\" is not a time"},
        {Edited(text, "next:", "next: 3 100"), "\"listed:\" or \"next:\" is wrong"},
        {Edited(text, "stdout:", "stdout: 1 2"), "\"stdout:\" is wrong"},
        {Edited(text, "classes:", "classes: 1\nclasses: 2"), "line 12 repeats its key"},
        {Edited(text, "classes:", "classes"), "line 11 is not \"key: value\""},
    };
    for (const auto& c : cases) {
        Checkpoint back;
        const std::string why = ParseCheckpoint(c.text, "1.2.3", back);
        EXPECT_EQ(why.substr(0, c.reason.size()), c.reason) << c.text;
    }
}

TEST(CheckpointFile, EveryByteEscapesOntoOneLineAndBack) {
    std::string all;
    // All 256 byte values, the zero byte included, so the escaped form cannot rely on a
    // terminating zero.
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    const std::string escaped = EscapeValue(all);
    // The checkpoint is read line by line, so a raw line end inside a value would break it in two.
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(escaped.find('\r'), std::string::npos);
    std::string back;
    ASSERT_TRUE(UnescapeValue(escaped, back));
    EXPECT_EQ(back, all);
    // A backslash with nothing behind it, a hex escape with one digit, one with a letter that is
    // no hex digit, and an unknown escape.
    for (const char* bad : {"\\", "\\x4", "\\xg0", "\\y"}) EXPECT_FALSE(UnescapeValue(bad, back)) << bad;
}

TEST(Fingerprint, ItTellsKindsProblemsAndOptionsApart) {
    const std::string a = ProblemFingerprint("poly", "pieces: 5", "--count");
    EXPECT_EQ(a.size(), 16u);
    EXPECT_EQ(a, ProblemFingerprint("poly", "pieces: 5", "--count"));
    EXPECT_NE(a, ProblemFingerprint("record", "pieces: 5", "--count"));
    EXPECT_NE(a, ProblemFingerprint("poly", "pieces: 4", "--count"));
    EXPECT_NE(a, ProblemFingerprint("poly", "pieces: 5", "--count --distinct"));
    // Joined end to end, both pairs give "abc". The fingerprint must therefore take in where one
    // field stops and the next begins.
    EXPECT_NE(ProblemFingerprint("poly", "ab", "c"), ProblemFingerprint("poly", "a", "bc"));
}

// A part's JSON output: its solutions (numbered within the part) and its summary.
std::string PartOutput(int k, int n, int solutions, const std::string& problem = "00112233aabbccdd") {
    std::string text;
    // Numbers start again at 1 in every part, while the piece value k * 100 + i shows the origin:
    // the first solution of part 3 carries 301. The merge test uses this to check the order.
    for (int i = 1; i <= solutions; ++i)
        text += "{\"type\":\"solution\",\"part\":" + std::to_string(k) + ",\"number\":" + std::to_string(i) +
                ",\"pieces\":[" + std::to_string(k * 100 + i) + "]}\n";
    return text + "{\"type\":\"summary\",\"solutions\":" + std::to_string(solutions) + ",\"stopped\":null,\"seconds\":0.5,\"part\":" +
           std::to_string(k) + ",\"parts\":" + std::to_string(n) + ",\"problem\":\"" + problem + "\"}\n";
}

TEST(MergeParts, TheSolutionsAreNumberedOnInPartOrderAndTheCountsAdded) {
    // The texts are given in the order 3, 1, 2, yet the output follows the part numbers. Part 1
    // supplies solutions 1 and 2, part 2 none, and part 3 becomes number 3. The three times of 0.5
    // add up to 1.500.
    const MergeResult r = MergePartTexts({"c", "a", "b"}, {PartOutput(3, 3, 1), PartOutput(1, 3, 2), PartOutput(2, 3, 0)}, true);
    ASSERT_EQ(r.status, 0) << r.message;
    EXPECT_EQ(r.output,
              "{\"type\":\"solution\",\"number\":1,\"pieces\":[101]}\n"
              "{\"type\":\"solution\",\"number\":2,\"pieces\":[102]}\n"
              "{\"type\":\"solution\",\"number\":3,\"pieces\":[301]}\n"
              "{\"type\":\"summary\",\"solutions\":3,\"stopped\":null,\"seconds\":1.500,\"parts\":3}\n");
    // Without JSON output only the total is given: 2 + 5.
    EXPECT_EQ(MergePartTexts({"a", "b"}, {PartOutput(1, 2, 2), PartOutput(2, 2, 5)}, false).output, "solutions: 7\n");
}

TEST(MergeParts, PartsThatDoNotFitAreRefused) {
    const struct {
        // Parts belong together when both the number of parts and the problem's fingerprint agree,
        // so part 1 of 2 does not fit part 2 of 3 even with the same problem.
        std::vector<std::string> texts;
        std::string message;
    } cases[] = {
        {{PartOutput(1, 3, 1), PartOutput(3, 3, 1)}, "the parts 2 of 3 are missing"},
        {{PartOutput(1, 2, 1), PartOutput(1, 2, 1), PartOutput(2, 2, 1)}, "part 1 is given twice: f0 and f1"},
        {{PartOutput(1, 2, 1), PartOutput(2, 2, 1, "ffffffffffffffff")}, "f1 is a part of another search than f0"},
        {{PartOutput(1, 2, 1), PartOutput(2, 3, 1)}, "f1 is a part of another search than f0"},
        {{"{\"type\":\"solution\",\"number\":1}\n"}, "f0: not a part's JSON output: solutions not of a part run"},
        {{"{\"type\":\"solution\",\"part\":1,\"number\":1}\n"}, "f0: not a part's JSON output: no summary line"},
        {{PartOutput(1, 1, 1) + "{}\n"}, "f0: not a part's JSON output: a line after the summary"},
        {{"solutions: 3\n"}, "f0: not a part's JSON output: a line that is not one of quadr-solve's JSON objects"},
        {{"{\"type\":\"summary\",\"solutions\":3,\"stopped\":null}\n"}, "f0: not a part's JSON output: a summary without \"part\""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> names;
        // The names f0, f1 and so on follow the position in the list, which is how the expected
        // messages refer to the texts.
        for (size_t i = 0; i < c.texts.size(); ++i) {
            std::string name = "f";  // appended: g++ 12 at -O3 warns of an overlap in "f" + the number
            name += std::to_string(i);
            names.push_back(name);
        }
        const MergeResult r = MergePartTexts(names, c.texts, true);
        EXPECT_EQ(r.status, 65) << c.message;
        EXPECT_EQ(r.message.substr(0, c.message.size()), c.message);
    }
}

std::string Parse(std::vector<std::string> words, SolveOptions& options) {
    // The program name goes in before the pointers are taken, since inserting afterwards would
    // move the strings they point to. The words are the function's own copy, so the parser gets
    // writable characters.
    words.insert(words.begin(), "quadr-solve");
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    // As for main, a null pointer closes the list and is not counted in the number passed on.
    argv.push_back(nullptr);
    // Starts from the defaults, so an options object used for several calls keeps nothing from the
    // one before.
    options = SolveOptions{};
    return ParseSolveOptions(static_cast<int>(words.size()), argv.data(), options);
}

TEST(LongSearchOptions, TheOptionsAreReadWithTheirValues) {
    SolveOptions o;
    ASSERT_EQ(Parse({"--progress", "--checkpoint", "c", "--checkpoint-every", "0.5", "--part", "3/64", "p.poly"}, o), "");
    // Given without a value, --progress reports every 5 seconds.
    EXPECT_EQ(o.progressSeconds, 5u);
    EXPECT_EQ(o.checkpointPath, "c");
    EXPECT_DOUBLE_EQ(o.checkpointEvery, 0.5);
    EXPECT_EQ(o.part, 3u);
    EXPECT_EQ(o.parts, 64u);
    ASSERT_EQ(Parse({"--progress=30", "--estimate", "--json", "p.poly"}, o), "");
    EXPECT_EQ(o.progressSeconds, 30u);
    EXPECT_TRUE(o.estimate);
    // The interval when --checkpoint-every is not given.
    EXPECT_DOUBLE_EQ(o.checkpointEvery, 60);
    ASSERT_EQ(Parse({"--resume", "c"}, o), "");
    EXPECT_EQ(o.resumePath, "c");
    // A resumed search takes its problem from the checkpoint, so no problem source is named on the
    // command line.
    EXPECT_EQ(o.source, SolveOptions::Source::None);
    ASSERT_EQ(Parse({"--merge", "--json", "a", "b", "c"}, o), "");
    EXPECT_EQ(o.mergePaths, (std::vector<std::string>{"a", "b", "c"}));
}

// Covers the limits of the values, names that may not be empty or "-", and options that exclude
// each other. A fraction needs a digit in front, so .5 is refused where 0.5 is accepted.
TEST(LongSearchOptions, BadValuesAndCombinationsAreRefused) {
    const struct {
        std::vector<std::string> words;
        std::string message;
    } cases[] = {
        {{"--part", "0/3", "p.poly"}, "--part needs K/N with 1 <= K <= N <= 65536, not \"0/3\""},
        {{"--part", "4/3", "p.poly"}, "--part needs K/N"},
        {{"--part", "1/65537", "p.poly"}, "--part needs K/N"},
        {{"--part", "1/", "p.poly"}, "--part needs K/N"},
        {{"--part=/2", "p.poly"}, "--part needs K/N"},
        {{"--progress=0", "p.poly"}, "--progress needs a number of seconds from 1 to 86400, not \"0\""},
        {{"--checkpoint-every", "0", "p.poly"}, "--checkpoint-every needs a number of seconds from 0.1"},
        {{"--checkpoint-every", ".5", "p.poly"}, "--checkpoint-every needs a number of seconds"},
        {{"--checkpoint-every", "1.2.3", "p.poly"}, "--checkpoint-every needs a number of seconds"},
        {{"--checkpoint", "", "p.poly"}, "--checkpoint needs a file name, not an empty one"},
        {{"--checkpoint", "-", "p.poly"}, "--checkpoint writes a file: it takes no -"},
        {{"--resume", "-"}, "--resume reads a file: it takes no -"},
        {{"--merge"}, "--merge needs the output files of the parts"},
        {{"--merge", "--part", "1/2", "a"}, "--merge takes only the parts' output files (and --json)"},
        {{"--merge", "--example", "1", "a"}, "--merge takes only"},
        {{"--estimate", "--checkpoint", "c", "p.poly"}, "--estimate searches nothing"},
        {{"--estimate", "--picture", "p.poly"}, "--estimate lists nothing"},
        {{"--checkpoint", "c", "--pdf", "x.pdf", "p.poly"}, "the pages are made at the end of one run"},
        {{"--progress"}, "no problem given"},
    };
    for (const auto& c : cases) {
        SolveOptions o;
        const std::string why = Parse(c.words, o);
        // The table may hold only the beginning of a message, so just that much is compared.
        EXPECT_EQ(why.substr(0, c.message.size()), c.message) << why;
    }
}

TEST(LongSearchOptions, TheResultOptionsReadBack) {
    SolveOptions o;
    ASSERT_EQ(Parse({"-c", "-d", "--limit", "7", "-t", "3", "--progress", "x.pdt"}, o), "");
    // Keeps the options that affect the result and drops threads and progress, so these can differ
    // between a run and its resumption. Short forms come out in their long form.
    const std::string text = ResultOptionsText(o);
    EXPECT_EQ(text, "--count --distinct --limit=7");
    SolveOptions back;
    ASSERT_TRUE(TakeResultOptions(text, back));
    EXPECT_EQ(ResultOptionsText(back), text);
    EXPECT_EQ(back.threads, 0);
    // An option outside that group makes the text invalid and is not skipped.
    EXPECT_FALSE(TakeResultOptions("--count --threads=3", back));
}

TEST(ProgressLineText, TheShareTheCountsAndTheTimes) {
    // The share is a fraction and is printed as a percentage with one decimal. In the next call
    // the negative share and time left mean unknown, and both are left out of the line.
    EXPECT_EQ(ProgressText(0.372, 1234567, false, 0, 12, 20), "quadr-solve: 37.2 % done, 1,234,567 coverings, 12 s, about 20 s left");
    EXPECT_EQ(ProgressText(-1, 5, true, 2, 0.4, -1), "quadr-solve: 5 coverings, 2 distinct, 0 s");
    // Rounded to whole seconds before it is split up: 59.6 becomes 60, which is one minute and not
    // "60 s". Longer times show two units and drop the rest, so 3725 seconds lose their last 5.
    EXPECT_EQ(DurationText(59.6), "1 min 0 s");
    EXPECT_EQ(DurationText(3725), "1 h 2 min");
    EXPECT_EQ(DurationText(2 * 86400 + 4 * 3600 + 100), "2 days 4 h");
}

// A recorded run: the subtrees' estimated sizes (all alike) against their work, done
// nearly in order as on several threads (in fours, the last of each four first).
struct ShareCase {
    const char* name;
    double (*work)(int subtree, int subtrees);
};

// The first entry is also used by index in a later test, so it has to stay in front. With 320
// subtrees its work rises from 1 at the middle to about 7.96 at the last one.
const ShareCase ShareCases[] = {
    // The estimate runs low on the last subtrees, more so the later they are.
    {"last ones larger", [](int i, int n) { return i < n / 2 ? 1.0 : 1.0 + 14.0 * (i - n / 2) / n; }},
    // One subtree far larger than its estimate, in the middle.
    {"one spike", [](int i, int n) { return i == n / 2 ? 60.0 : 1.0; }},
    // Rising and falling.
    {"waves", [](int i, int) { return 2.0 + std::sin(i / 9.0); }},
    // The estimate right.
    {"alike", [](int, int) { return 1.0; }},
};

TEST(ProgressShare, ItNeverGoesBackMoreThanALittleAndEndsAtAll) {
    const int n = 320;
    for (const ShareCase& c : ShareCases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> weights(n, 1.0);
        // The model covers subtrees 0 to n - 1 and gets their estimated sizes, here all 1. The
        // actual work becomes known to it only through ShareDone.
        ShareModel model = MakeShareModel(0, n, &weights);
        double total = 0;
        for (int i = 0; i < n; ++i) total += c.work(i, n);
        double peak = 0, work = 0, refinedAtHalf = -1, plainAtHalf = -1;
        for (int block = 0; block < n; block += 4)
            for (int k : {3, 0, 1, 2}) {
                const int i = block + k;
                ShareDone(model, static_cast<uint64_t>(i), 1.0, c.work(i, n));
                work += c.work(i, n);
                const double share = ShareNow(model);
                // A better estimate may lower the share, but by no more than MaxShareBack below
                // the highest value seen so far. The tiny extra term allows for rounding.
                EXPECT_GE(share, peak - MaxShareBack - 1e-12) << "at subtree " << i;
                EXPECT_LE(share, 1.0);
                peak = std::max(peak, share);
                // Taken once, at the first subtree that brings the work to half of the total; the
                // negative start value marks it as not yet taken.
                if (refinedAtHalf < 0 && work >= total / 2) {
                    refinedAtHalf = share;
                    // The share by sizes alone, counting the current group of four as finished.
                    plainAtHalf = (block + 4.0) / n;
                }
            }
        // Once all subtrees are in, no estimate is left in the figure, so it must be exactly 1
        // whatever the work was.
        EXPECT_DOUBLE_EQ(ShareNow(model), 1.0);
        // Half the work done: the refined share is nearer a half than the estimated sizes'.
        EXPECT_LE(std::abs(refinedAtHalf - 0.5), std::abs(plainAtHalf - 0.5) + 0.02)
            << "refined " << refinedAtHalf << ", by the sizes " << plainAtHalf;
    }
}

TEST(ProgressShare, TheRefinedShareFollowsTheWorkWhereTheEstimateRunsLow) {
    const int n = 320;
    const std::vector<double> weights(n, 1.0);
    ShareModel model = MakeShareModel(0, n, &weights);
    double total = 0, work = 0;
    for (int i = 0; i < n; ++i) total += ShareCases[0].work(i, n);
    double atHalf = -1;
    for (int i = 0; i < n && atHalf < 0; ++i) {
        ShareDone(model, static_cast<uint64_t>(i), 1.0, ShareCases[0].work(i, n));
        work += ShareCases[0].work(i, n);
        // The work adds up to 876.5, and half of it is reached after 253 of the 320 subtrees.
        // Their number alone would say 0.79, while the refined share has to stay between 0.4 and
        // 0.62.
        if (work >= total / 2) atHalf = ShareNow(model);
    }
    // By the estimated sizes alone it would be past 0.7.
    EXPECT_LT(atHalf, 0.62);
    EXPECT_GT(atHalf, 0.4);
}

TEST(ProgressShare, SubtreesDoneBeforeAResumeCountAtTheirNeighboursRatio) {
    // The sizes add up to 12, the divisor in the shares below.
    const std::vector<double> weights{1, 1, 1, 1, 2, 2, 2, 2};
    ShareModel model = MakeShareModel(0, 8, &weights);
    // A negative work means that the subtree was finished earlier and its work is not known. With
    // nothing measured yet, the share follows the sizes: 4 of 12.
    for (uint64_t i = 0; i < 4; ++i) ShareDone(model, i, weights[i], -1);
    EXPECT_DOUBLE_EQ(ShareNow(model), 4.0 / 12);
    // Work measured at one unit per unit of size: the same share.
    ShareDone(model, 4, 2, 2);
    EXPECT_NEAR(ShareNow(model), 6.0 / 12, 1e-12);
    // Subtrees outside the part are left out.
    ShareDone(model, 9, 1, 100);
    EXPECT_NEAR(ShareNow(model), 6.0 / 12, 1e-12);
}

}  // namespace
