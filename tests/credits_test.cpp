// The help screens' text helpers, the credits store and its generator.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "shell/help.h"
#include "tests/harness.h"

namespace {

// The version line of the credits page as the help box shows it.
const std::string VersionLine = "QUADRELLO" + std::string(54, ' ') + "92-10-01 ";

// ---- Text helpers ---------------------------------------------------------------

struct WidenCase {
    const char* text;
    // Positions count from 1, and width is the total length wanted, not the number of characters
    // added.
    int position, width;
    const char* expected;
};

// The character at the position is repeated until the text reaches the width: "abc" at 2 with
// width 6 lacks 3 characters, so three more b's go in, giving "abbbbc". Text already that long, or
// with no character at the position, comes back as it was. The version line has 19 characters, so
// width 72 adds 53 spaces to the one at position 10, which makes the 54 in VersionLine.
TEST(HelpText, WidenRepeatsTheCharacterAtThePosition) {
    const WidenCase cases[] = {
        {"abc", 2, 6, "abbbbc"},
        {"abc", 1, 5, "aaabc"},
        {"abc", 3, 4, "abcc"},
        {"abcdef", 2, 3, "abcdef"},  // long enough already
        {"abc", 2, 3, "abc"},
        {"abc", 4, 9, "abc"},        // no character there
        {"", 1, 9, ""},
    };
    for (const WidenCase& c : cases)
        EXPECT_EQ(Widen(c.text, c.position, c.width), c.expected) << c.text << " at " << c.position;
    // The version line: name at the left, date ending one cell before the border.
    EXPECT_EQ(Widen("QUADRELLO 92-10-01 ", 10, 72), VersionLine);
}

struct CentreCase {
    std::string text;
    int width;
    std::string expected;
};

// An odd space goes to the left: 10 characters in 71 leave 61 spaces, 31 before and 30 after. Text
// longer than the width loses its end, so the result has exactly the given width.
TEST(HelpText, CentreAddsSpacesAtBothEndsAndCutsTheSurplusOnTheRight) {
    const CentreCase cases[] = {
        {"0123456789", 71, std::string(31, ' ') + "0123456789" + std::string(30, ' ')},
        {"012345678", 71, std::string(31, ' ') + "012345678" + std::string(31, ' ')},
        {"", 71, std::string(71, ' ')},
        {"", 0, ""},
        {"abc", 3, "abc"},
        {"abc", 4, " abc"},
        {"abc", 5, " abc "},
        {"abcdef", 4, "abcd"},
    };
    for (const CentreCase& c : cases) EXPECT_EQ(Centre(c.text, c.width), c.expected) << '"' << c.text << '"';
}

// ---- The credits store ---------------------------------------------------------

// The credit texts of a credits file: what follows "line " on its lines.
std::vector<std::string> CreditTexts(const std::string& path) {
    std::vector<std::string> texts;
    std::ifstream in(path);
    std::string line;
    // The search from position 0 matches at the start of the line only, so comments and the key
    // line are passed over. Cutting 5 characters takes one space, and further spaces stay part of
    // the text. A file that cannot be opened gives an empty list, which the caller's size check
    // catches.
    while (std::getline(in, line))
        if (line.rfind("line ", 0) == 0) texts.push_back(line.substr(5));
    return texts;
}

TEST(Credits, TheLinesOfTheCreditsFileComeBackFromTheStore) {
    const std::vector<std::string> texts = CreditTexts(std::string(QUADR_SOURCE_DIR) + "/data/credits.txt");
    ASSERT_EQ(texts.size(), 3u);
    // CreditLine answers from the list that this call fills. Its numbers start at 1, hence n - 1
    // for the vector, and a number outside the list gives an empty text.
    PrepareCredits();
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(CreditLine(n), texts[static_cast<size_t>(n - 1)]);
    EXPECT_EQ(CreditLine(4), "");
    EXPECT_EQ(CreditLine(0), "");
    // The store itself is scrambled: none of the texts stands in it readably.
    const std::string stored(reinterpret_cast<const char*>(CreditsStore), 256);
    for (const std::string& t : texts) EXPECT_EQ(stored.find(t.substr(0, 6)), std::string::npos) << t;
    // The key array starts with the number of key bytes that follow.
    EXPECT_EQ(CreditsKey[0], 6);
}

TEST(Credits, AnyChangedByteLeavesTheListEmpty) {
    // The lowest bit, the highest bit and the whole byte. Exclusive-or with a value other than
    // zero always alters the byte, so no round tests an unchanged store.
    constexpr uint8_t Changes[] = {0x01, 0x80, 0xFF};
    for (int pos = 0; pos < 256; ++pos)
        for (uint8_t change : Changes) {
            uint8_t store[256];
            // A fresh copy each round, so that exactly one byte differs from the real store. The
            // check byte, at position 255, gets its turn too.
            std::memcpy(store, CreditsStore, sizeof store);
            store[pos] = static_cast<uint8_t>(store[pos] ^ change);
            PrepareCreditsFrom(store, CreditsKey);
            for (int n = 1; n <= 3; ++n) ASSERT_EQ(CreditLine(n), "") << "byte " << pos + 1 << " changed";
        }
    // The list outlives the test, so the real credits are put back; the check after it shows that
    // a refused store does not block a later good one.
    PrepareCredits();
    EXPECT_NE(CreditLine(1), "");
}

// Runs the credits generator on the given lines; returns its exit code, its message
// and the source it wrote.
int RunGenerator(const std::vector<std::string>& lines, std::string& message, std::string& source) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path();
    // The process number keeps test programs running at the same time apart. Calls within one
    // process share the names, so both files are removed before returning.
    const std::string stem = "quadr_credits_test_" + std::to_string(getpid());
    const std::string input = (dir / (stem + ".txt")).string();
    const std::string output = (dir / (stem + ".cpp")).string();
    {
        std::ofstream out(input);
        for (const std::string& l : lines) out << l << "\n";
    }
    // Standard error joins standard output, since the pipe carries only the latter and message
    // must hold the fault text.
    const std::string command =
        std::string(QUADR_BINARY_DIR) + "/quadr_gen credits " + input + " " + output + " 2>&1";
    message.clear();
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return -1;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe) != nullptr) message += buf;
    // pclose waits for the generator to end, so its output is complete when read below. If it
    // wrote no file, source becomes empty.
    const int status = pclose(pipe);
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    source = text.str();
    std::filesystem::remove(input);
    std::filesystem::remove(output);
    // A generator ended by a signal has no exit code and gives -1, which also differs from 0; a
    // caller expecting a refusal must look at the message as well.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The bytes of the array initialiser that follows the given name in a source.
std::vector<uint8_t> ArrayBytes(const std::string& source, const std::string& name) {
    std::vector<uint8_t> bytes;
    // The " = {" skips the extern declaration, which has the same name but no initialiser.
    size_t at = source.find(name + " = {");
    if (at == std::string::npos) return bytes;
    const size_t end = source.find("};", at);
    while ((at = source.find("0x", at)) != std::string::npos && at < end) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(source.substr(at + 2, 2), nullptr, 16)));
        // Steps over "0x" and its two digits, so each byte must be written with two.
        at += 4;
    }
    return bytes;
}

TEST(Credits, WhatTheGeneratorScramblesTheProgramUnscrambles) {
    const std::string longest(71, 'W');
    const std::vector<std::string> lines = {
        "# test credits", "", "key 01 02 04 08 10 20", "line " + longest, "line   two leading spaces", "line x",
    };
    std::string message, source;
    ASSERT_EQ(RunGenerator(lines, message, source), 0) << message;
    const std::vector<uint8_t> store = ArrayBytes(source, "CreditsStore[256]");
    const std::vector<uint8_t> key = ArrayBytes(source, "CreditsKey[7]");
    ASSERT_EQ(store.size(), 256u);
    ASSERT_EQ(key, (std::vector<uint8_t>{6, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20}));
    // Each declaration comes before its definition.
    EXPECT_LT(source.find("extern const uint8_t CreditsStore[256];"), source.find("CreditsStore[256] = {"));
    // Without an earlier extern declaration, a const array at namespace scope is local to its
    // source file in C++, and other files could not link to it.
    EXPECT_LT(source.find("extern const uint8_t CreditsKey[7];"), source.find("CreditsKey[7] = {"));
    // Byte 1 is the first length byte combined with key bytes 1 and 2.
    EXPECT_EQ(store[0], 71 ^ 0x01 ^ 0x02);
    // The check byte is the exclusive-or of the others as stored.
    uint8_t check = 0;
    for (int j = 0; j < 255; ++j) check ^= store[static_cast<size_t>(j)];
    EXPECT_EQ(store[255], check);
    // Reads the generated arrays back through the program's own code: the 71-character line is the
    // longest allowed, and one space after "line" separates while the other two belong to the
    // text.
    PrepareCreditsFrom(store.data(), key.data());
    EXPECT_EQ(CreditLine(1), longest);
    EXPECT_EQ(CreditLine(2), "  two leading spaces");
    EXPECT_EQ(CreditLine(3), "x");
    EXPECT_EQ(CreditLine(4), "");
    PrepareCredits();
}

struct FaultyCreditsCase {
    std::vector<std::string> lines;
    const char* message;  // expected part of the generator's message
};

// Line numbers in the messages count from 1. A missing key or a wrong number of credit lines shows
// only once the whole input is read, so those messages name no line.
TEST(Credits, GeneratorRefusesFaultyInputWithTheLineAtFault) {
    const std::string ok1 = "line one", ok2 = "line two", ok3 = "line three";
    const std::string key = "key 3C A5 5E 91 C7 2B";
    // Neighbouring key bytes must differ, with the sixth next to the first: equal ones cancel out,
    // as in 71 ^ 0x3C ^ 0x3C = 71, and would leave a stored byte plain.
    const FaultyCreditsCase cases[] = {
        {{ok1, ok2, ok3}, "no key"},
        {{"key 3C A5 5E 91 C7", ok1, ok2, ok3}, "line 1: the key needs 6 bytes, found 5"},
        {{"key 3C A5 5E 91 C7 2B 11", ok1, ok2, ok3}, "line 1: the key needs 6 bytes, found 7"},
        {{"key 3C A5 5E 91 C7 XY", ok1, ok2, ok3}, "line 1: key byte \"XY\""},
        {{"key 3C 3C 5E 91 C7 2B", ok1, ok2, ok3}, "line 1: key bytes 1 and 2 are equal"},
        {{"key 3C A5 5E 91 C7 3C", ok1, ok2, ok3}, "line 1: key bytes 6 and 1 are equal"},
        {{key, key, ok1, ok2, ok3}, "line 2: a second key"},
        {{key, ok1, ok2}, "expected 3 credit lines, found 2"},
        {{key, ok1, ok2, ok3, ok1}, "expected 3 credit lines, found 4"},
        {{key, ok1, "line ", ok3}, "line 3: a credit line needs 1 to 71 characters, found 0"},
        {{key, ok1, "line " + std::string(72, 'x'), ok3}, "line 3: a credit line needs 1 to 71 characters, found 72"},
        {{key, ok1, ok2, "line caf\xC3\xA9"}, "line 4: a credit line may hold printable ASCII characters only"},
        {{key, ok1, "credit two", ok3}, "line 3: expected \"key\" or \"line\""},
    };
    for (const FaultyCreditsCase& c : cases) {
        std::string message, source;
        EXPECT_NE(RunGenerator(c.lines, message, source), 0) << c.message;
        EXPECT_NE(message.find(c.message), std::string::npos) << "expected \"" << c.message << "\" in: " << message;
    }
}

}  // namespace
