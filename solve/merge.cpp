// --merge: each part's output is JSON lines, the solutions first (each carrying its
// part and its number within the part), the summary last (with the part, the number
// of parts and the problem's fingerprint). The parts must be all of one search, each
// once.
#include "solve/merge.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "files/fileio.h"

namespace {

constexpr int ExitDataError = 65;
constexpr int ExitNoInput = 66;
// 2^34 bytes, 16 GiB: the limit handed to ReadFileBytes for each part file. Every file's text is
// held in memory until the merge is done.
constexpr size_t MaxPartBytes = size_t{1} << 34;

// What ReadPart gathers from one file. A part of 0 means that no line has named the part yet; real
// parts count from 1.
struct Part {
    std::string name;
    uint64_t part = 0, parts = 0;
    std::string problem;
    uint64_t solutions = 0, distinct = 0;
    bool hasDistinct = false;
    std::string stopped;  // empty: null
    double seconds = 0;
    // Each tail starts right after the digits of the old number and runs to the closing brace, so
    // the merge can put a new number before it and copy the rest unchanged.
    std::vector<std::string> solutionTails;  // each solution line after its number
};

// The value of a key of a flat JSON object line: the text of a number, of a string
// (without its quotes) or "null"; false when the key is missing.
bool Field(const std::string& line, const std::string& key, std::string& value) {
    // The quotes and the colon belong to the search text, so that looking for "part" does not stop
    // at "parts". The first match in the line counts.
    const std::string look = "\"" + key + "\":";
    const size_t at = line.find(look);
    if (at == std::string::npos) return false;
    size_t from = at + look.size();
    if (from < line.size() && line[from] == '"') {
        const size_t end = line.find('"', from + 1);
        if (end == std::string::npos) return false;
        value = line.substr(from + 1, end - from - 1);
        return true;
    }
    // A bare value runs up to the next comma or closing brace: from "parts":4,"problem" it takes
    // 4.
    size_t end = from;
    while (end < line.size() && line[end] != ',' && line[end] != '}') ++end;
    value = line.substr(from, end - from);
    return !value.empty();
}

// Takes digits alone, so a sign, a space, a decimal point or null is refused, and value is then
// left as it was.
bool Number(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    value = std::stoull(text);
    return true;
}

// Reads one file line by line into p and returns an empty string, or the reason why the text does
// not fit. p may be partly filled when a reason comes back.
std::string ReadPart(const std::string& name, const std::string& text, Part& p) {
    p.name = name;
    const std::string solutionHead = "{\"type\":\"solution\",\"part\":";
    bool summary = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // A last line without a newline is read as well; at then passes the end of the text and
        // the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (line.empty()) continue;
        // The summary has to be the last line that is not empty, which also refuses two outputs
        // joined in one file.
        if (summary) return "a line after the summary";
        if (line.starts_with(solutionHead)) {
            // {"type":"solution","part":K,"number":N,...
            const size_t comma = line.find(',', solutionHead.size());
            const std::string numberKey = ",\"number\":";
            if (comma == std::string::npos || line.compare(comma, numberKey.size(), numberKey) != 0)
                return "a solution without its number";
            uint64_t k = 0;
            if (!Number(line.substr(solutionHead.size(), comma - solutionHead.size()), k)) return "a solution without its part";
            // With "part":2,"number":17,"x" the comma found is the one after 2, and the tail
            // begins at the comma after 17. The old number is dropped, since it counts only within
            // its part.
            size_t tail = comma + numberKey.size();
            while (tail < line.size() && line[tail] >= '0' && line[tail] <= '9') ++tail;
            if (p.part != 0 && k != p.part) return "solutions of two parts";
            p.part = k;
            p.solutionTails.push_back(line.substr(tail));
            continue;
        }
        if (line.starts_with("{\"type\":\"solution\"")) return "solutions not of a part run (run each part with --part K/N)";
        if (!line.starts_with("{\"type\":\"summary\"")) return "a line that is not one of quadr-solve's JSON objects";
        summary = true;
        std::string v;
        uint64_t k = 0;
        if (!Field(line, "part", v) || !Number(v, k)) return "a summary without \"part\" (run each part with --part K/N)";
        if (p.part != 0 && k != p.part) return "solutions of another part than its summary";
        p.part = k;
        // The merge counts on 1 <= part <= parts when it looks for missing parts.
        if (!Field(line, "parts", v) || !Number(v, p.parts) || p.part < 1 || p.part > p.parts)
            return "a summary without \"parts\"";
        if (!Field(line, "problem", p.problem)) return "a summary without \"problem\"";
        if (!Field(line, "solutions", v) || !Number(v, p.solutions)) return "a summary without \"solutions\"";
        // "distinct" may be absent, but when present it must be a number. Whether it was there is
        // kept, since all parts have to agree on it.
        p.hasDistinct = Field(line, "distinct", v);
        if (p.hasDistinct && !Number(v, p.distinct)) return "a summary with a wrong \"distinct\"";
        if (Field(line, "stopped", v) && v != "null") p.stopped = v;
        if (Field(line, "seconds", v)) p.seconds = std::strtod(v.c_str(), nullptr);
    }
    // An empty file ends here too, as does one holding solutions alone: without the summary's
    // counts the totals would be wrong.
    if (!summary) return "no summary line (the part's run did not end)";
    return {};
}

}  // namespace

MergeResult MergePartTexts(const std::vector<std::string>& names, const std::vector<std::string>& texts, bool json) {
    MergeResult result;
    // Sized once and never grown afterwards, because byPart below keeps pointers to its elements.
    std::vector<Part> parts(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string why = ReadPart(names[i], texts[i], parts[i]);
        if (!why.empty()) {
            result.status = ExitDataError;
            result.message = PrintableText(names[i]) + ": not a part's JSON output: " + why;
            return result;
        }
    }
    // Needs at least one text, and a name for each. The first part is the measure for the others:
    // same problem, same number of parts, "distinct" in all or in none.
    const Part& first = parts.front();
    for (const Part& p : parts)
        if (p.problem != first.problem || p.parts != first.parts || p.hasDistinct != first.hasDistinct) {
            result.status = ExitDataError;
            result.message = PrintableText(p.name) + " is a part of another search than " + PrintableText(first.name);
            return result;
        }
    // Ordered by part number, so the order in which the files were given does not change the
    // output.
    std::map<uint64_t, const Part*> byPart;
    for (const Part& p : parts) {
        if (byPart.count(p.part) != 0) {
            result.status = ExitDataError;
            result.message = "part " + std::to_string(p.part) + " is given twice: " + PrintableText(byPart[p.part]->name) +
                             " and " + PrintableText(p.name);
            return result;
        }
        byPart[p.part] = &p;
    }
    std::string missing;
    for (uint64_t k = 1; k <= first.parts; ++k)
        if (byPart.count(k) == 0) {
            // Parts 1 and 3 of 4 give "2, 4". Past 200 characters the list is cut short, which
            // also ends the loop early for a huge number of parts.
            if (missing.size() > 200) {
                missing += ", ...";
                break;
            }
            missing += (missing.empty() ? "" : ", ") + std::to_string(k);
        }
    if (!missing.empty()) {
        result.status = ExitDataError;
        result.message = "the parts " + missing + " of " + std::to_string(first.parts) + " are missing";
        return result;
    }
    uint64_t solutions = 0, distinct = 0, number = 0;
    double seconds = 0;
    std::string stopped;
    // The totals come from the summaries, while the numbers run on over the listed solutions: with
    // three in part 1 and two in part 2, the latter become 4 and 5. The seconds are the sum over
    // the parts, not the time that passed, and the first reason for stopping in part order stands
    // for the whole.
    for (const auto& [k, p] : byPart) {
        solutions += p->solutions;
        distinct += p->distinct;
        seconds += p->seconds;
        if (stopped.empty()) stopped = p->stopped;
        if (json)
            for (const std::string& tail : p->solutionTails)
                result.output += "{\"type\":\"solution\",\"number\":" + std::to_string(++number) + tail + "\n";
    }
    char secs[64];
    std::snprintf(secs, sizeof secs, "%.3f", seconds);
    if (json) {
        result.output += "{\"type\":\"summary\",\"solutions\":" + std::to_string(solutions);
        if (first.hasDistinct) result.output += ",\"distinct\":" + std::to_string(distinct);
        result.output += ",\"stopped\":" + (stopped.empty() ? std::string("null") : "\"" + stopped + "\"");
        result.output += std::string(",\"seconds\":") + secs + ",\"parts\":" + std::to_string(first.parts) + "}\n";
    } else {
        // The plain text marks only these two reasons as partial; the JSON summary gives whichever
        // reason was found.
        const std::string note = stopped == "interrupt" || stopped == "terminate" ? " (partial: " + stopped + ")" : "";
        result.output += "solutions: " + std::to_string(solutions) + note + "\n";
        if (first.hasDistinct) result.output += "distinct: " + std::to_string(distinct) + note + "\n";
    }
    return result;
}

// Reads all files before merging, and writes to standard output only when the merge succeeded, so
// an error leaves no half result there.
int MergeParts(const SolveOptions& options) {
    std::vector<std::string> texts;
    for (const std::string& name : options.mergePaths) {
        Bytes data;
        const FileError error = ReadFileBytes(name, MaxPartBytes, data);
        if (Failed(error)) {
            std::fprintf(stderr, "quadr-solve: %s: cannot be read: %s\n", PrintableText(name).c_str(), RunErrorLine(error).c_str());
            return ExitNoInput;
        }
        texts.emplace_back(data.begin(), data.end());
    }
    const MergeResult result = MergePartTexts(options.mergePaths, texts, options.json);
    if (result.status != 0) {
        std::fprintf(stderr, "quadr-solve: --merge: %s\n", result.message.c_str());
        return result.status;
    }
    std::fwrite(result.output.data(), 1, result.output.size(), stdout);
    // Flushed here so that output still in the buffer that cannot be written gives exit status 101
    // instead of 0.
    return std::fflush(stdout) == 0 ? 0 : 101;
}
