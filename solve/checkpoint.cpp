// The checkpoint file's text, written and read. Values that may hold any byte (the
// problem's text, its name) are escaped onto their one line.
#include "solve/checkpoint.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "files/fileio.h"
#include "solve/fingerprint.h"

namespace {

// The longest checkpoint read: far more than any problem and done set make.
constexpr size_t MaxCheckpointBytes = size_t{64} << 20;
constexpr int ExitDataError = 65;
constexpr int ExitNoInput = 66;

// Gives -1 for anything but a hex digit, so callers must test the result before they combine two
// digits. Capitals are accepted although EscapeValue writes small letters.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes plain decimal digits alone: a sign, a blank or an empty text fails, and value is left as
// it was on failure. UINT64_MAX has 20 digits, so a longer text is refused at once, even if it is
// only padded with zeros.
bool ParseUnsigned(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // The test comes before the multiplication because an unsigned overflow would wrap
        // unnoticed. With n = 1844674407370955161 a digit 5 passes and gives exactly UINT64_MAX,
        // while a digit 6 lowers the bound to 1844674407370955160 and is refused.
        if (n > (UINT64_MAX - digit) / 10) return false;
        n = n * 10 + digit;
    }
    value = n;
    return true;
}

// Splits a value of numbers apart by blanks; false unless there are exactly n.
bool ParseNumbers(const std::string& text, size_t n, uint64_t* values) {
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t end = text.find(' ', at);
        const std::string word = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!ParseUnsigned(word, values[i])) return false;
        // A number before the last must be followed by a blank, and the last must end the text, so
        // "7 3 1" fails for n = 2. Two blanks in a row give an empty word, which ParseUnsigned
        // refuses. After a failure the first values may already be overwritten.
        if (i + 1 < n && end == std::string::npos) return false;
        if (i + 1 == n && end != std::string::npos) return false;
        at = end + 1;
    }
    return true;
}

}  // namespace

// The result holds no line break, which keeps a value on its one line for the line-by-line reading
// in ParseCheckpoint. Bytes from 0x80 up pass through unchanged, so UTF-8 text stays readable. The
// byte 0x1b, for example, becomes the four characters \x1b.
std::string EscapeValue(const std::string& text) {
    static const char* Hex = "0123456789abcdef";
    std::string out;
    for (unsigned char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else if (c < 0x20 || c == 0x7f) out += std::string("\\x") + Hex[c >> 4] + Hex[c & 15];
        else out += static_cast<char>(c);
    }
    return out;
}

// Accepts just the escapes that EscapeValue writes. On false, out holds the part decoded so far
// and must not be used.
bool UnescapeValue(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i == text.size()) return false;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'x': {
                // Here i stands on the x, so both digits exist only if i + 2 is still inside the
                // text. After them i moves by two, and the loop's own step passes the second
                // digit.
                if (i + 2 >= text.size()) return false;
                const int hi = HexValue(text[i + 1]), lo = HexValue(text[i + 2]);
                if (hi < 0 || lo < 0) return false;
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: return false;
        }
    }
    return true;
}

// Name and problem alone are escaped, so version, kind, fingerprint and options must hold no line
// break. ParseCheckpoint looks keys up by name, but the end line has to stay last, since its
// absence is how a shortened file is recognised.
std::string CheckpointText(const Checkpoint& c) {
    char seconds[64];
    std::snprintf(seconds, sizeof seconds, "%.3f", c.seconds);
    std::string t = std::string(CheckpointMagic) + " " + std::to_string(CheckpointFormat) + "\n";
    t += "version: " + c.version + "\n";
    t += "problem: " + c.fingerprint + "\n";
    t += "name: " + EscapeValue(c.name) + "\n";
    t += c.kind + ": " + EscapeValue(c.problem) + "\n";
    t += "options: " + c.options + "\n";
    t += "subtrees: " + std::to_string(c.subtrees) + "\n";
    t += "part: " + (c.parts == 0 ? std::string("none") : std::to_string(c.part) + "/" + std::to_string(c.parts)) + "\n";
    t += "done: " + SetText(c.done) + "\n";
    t += "coverings: " + std::to_string(c.coverings) + "\n";
    t += "classes: " + std::to_string(c.classes) + "\n";
    t += std::string("seconds: ") + seconds + "\n";
    // The presence of the "listed" line is itself the mark of a listing when the text is read
    // back, so a count must not write it.
    if (c.listing) {
        t += "listed: " + std::to_string(c.listed) + "\n";
        t += "next: " + std::to_string(c.next) + " " + std::to_string(c.nextWritten) + "\n";
    }
    t += "stdout: " +
         (c.outputFile ? std::to_string(c.outputDevice) + " " + std::to_string(c.outputInode) + " " +
                             std::to_string(c.outputLength)
                       : std::string("none")) +
         "\n";
    t += "end: checkpoint\n";
    return t;
}

// Checks the format line first, then gathers all the lines by key, then tests the values one after
// another. The fields of c are filled on the way, so after a non-empty answer c is only partly
// set.
std::string ParseCheckpoint(const std::string& text, const std::string& programVersion, Checkpoint& c) {
    c = Checkpoint{};
    const size_t firstEnd = text.find('\n');
    const std::string first = text.substr(0, firstEnd);
    const std::string magic = std::string(CheckpointMagic) + " ";
    if (first.compare(0, magic.size(), magic) != 0) return "not a quadr-solve checkpoint";
    if (first != magic + std::to_string(CheckpointFormat))
        return "a checkpoint of format \"" + PrintableText(first.substr(magic.size())) + "\"; this program reads format " +
               std::to_string(CheckpointFormat);
    std::map<std::string, std::string> values;
    // Without any line break the loop has nothing to read, and the missing end line is then
    // reported.
    size_t at = firstEnd == std::string::npos ? text.size() : firstEnd + 1;
    int line = 1;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) return "line " + std::to_string(line + 1) + " is cut off";
        const std::string l = text.substr(at, end - at);
        at = end + 1;
        ++line;
        const size_t colon = l.find(": ");
        const std::string key = colon == std::string::npos ? l : l.substr(0, colon);
        // A line such as "name:" whose trailing blank was lost still counts as a key with an empty
        // value. Otherwise the first ": " divides the line, so a value may contain that pair
        // itself.
        if (colon == std::string::npos && !(l.size() > 0 && l.back() == ':'))
            return "line " + std::to_string(line) + " is not \"key: value\"";
        const std::string value = colon == std::string::npos ? "" : l.substr(colon + 2);
        if (values.count(key.substr(0, key.find(':'))) != 0) return "line " + std::to_string(line) + " repeats its key";
        values[key.substr(0, key.find(':'))] = value;
    }
    // Indexing the map creates an empty entry for a missing key. Tests for presence therefore use
    // count, and must come before the same key is indexed.
    if (values["end"] != "checkpoint") return "it is cut off (no \"end: checkpoint\" line)";
    c.version = values["version"];
    if (c.version != programVersion)
        return "written by quadr-solve " + PrintableText(c.version) + ", not by this version " + programVersion;
    c.fingerprint = values["problem"];
    const bool poly = values.count("poly") != 0, record = values.count("record") != 0;
    if (poly == record) return "it holds no problem";
    c.kind = poly ? "poly" : "record";
    if (!UnescapeValue(values[c.kind], c.problem) || !UnescapeValue(values["name"], c.name))
        return "a value is not escaped right";
    c.options = values["options"];
    // The hash is taken over the unescaped problem, as it was when the run began. A change to
    // kind, problem or options shows up here; the name and the counts are not part of it.
    if (ProblemFingerprint(c.kind, c.problem, c.options) != c.fingerprint)
        return "its problem does not match its fingerprint";
    if (!ParseUnsigned(values["subtrees"], c.subtrees) || c.subtrees == 0) return "no \"subtrees:\" count";
    const std::string part = values["part"];
    if (part != "none") {
        const size_t slash = part.find('/');
        uint64_t k = 0, n = 0;
        if (slash == std::string::npos || !ParseUnsigned(part.substr(0, slash), k) ||
            !ParseUnsigned(part.substr(slash + 1), n) || k < 1 || k > n || n > 65536)
            return "\"part:\" is not K/N";
        c.part = static_cast<unsigned long>(k);
        c.parts = static_cast<unsigned long>(n);
    }
    if (values.count("done") == 0 || !ParseSet(values["done"], c.subtrees, c.done)) return "\"done:\" is not a set of subtrees";
    if (!ParseUnsigned(values["coverings"], c.coverings) || !ParseUnsigned(values["classes"], c.classes))
        return "no counts";
    char* rest = nullptr;
    const std::string secs = values["seconds"];
    c.seconds = std::strtod(secs.c_str(), &rest);
    // The whole value must be a number, so "1.5s" is refused at the s. The negated comparison also
    // turns away NaN, for which every ordering comparison is false.
    if (secs.empty() || rest == nullptr || *rest != '\0' || !(c.seconds >= 0)) return "\"seconds:\" is not a time";
    c.listing = values.count("listed") != 0;
    if (c.listing) {
        // The next subtree may equal the number of subtrees, which is what a finished search
        // stores. The written count may not exceed the listed total, because BeginLongRun
        // subtracts one from the other in unsigned arithmetic.
        uint64_t next[2];
        if (!ParseUnsigned(values["listed"], c.listed) || !ParseNumbers(values["next"], 2, next) || next[0] > c.subtrees ||
            next[1] > c.listed)
            return "\"listed:\" or \"next:\" is wrong";
        c.next = next[0];
        c.nextWritten = next[1];
    }
    const std::string out = values["stdout"];
    if (out != "none") {
        uint64_t v[3];
        if (!ParseNumbers(out, 3, v)) return "\"stdout:\" is wrong";
        c.outputFile = true;
        c.outputDevice = v[0];
        c.outputInode = v[1];
        c.outputLength = v[2];
    }
    return {};
}

std::string WriteCheckpoint(const std::string& path, const Checkpoint& checkpoint) {
    const std::string text = CheckpointText(checkpoint);
    const FileError error = SaveWholeFile(path, Bytes(text.begin(), text.end()));
    return Failed(error) ? RunErrorLine(error) : std::string();
}

int ReadCheckpoint(const std::string& path, const std::string& programVersion, Checkpoint& checkpoint,
                   std::string& message) {
    Bytes data;
    const FileError error = ReadFileBytes(path, MaxCheckpointBytes, data);
    if (Failed(error)) {
        message = PrintableText(path) + ": cannot be read: " + RunErrorLine(error);
        return ExitNoInput;
    }
    const std::string why = ParseCheckpoint(std::string(data.begin(), data.end()), programVersion, checkpoint);
    if (why.empty()) return 0;
    message = PrintableText(path) + ": not a checkpoint this program can resume: " + why;
    return ExitDataError;
}
