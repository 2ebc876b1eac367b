// The library's call: one search at a time, the problem and sink kept for the engines
// while it runs, and the reports every engine makes to the sink.
#include "solver/run.h"

#include <mutex>

#include "solver/fastsearch.h"
#include "solver/literal.h"
#include "model/pieces.h"

SearchRun Running;

namespace {

// Held for the whole of a search: the worker threads and their tables serve one
// search at a time.
std::mutex OneSearchAtATime;

// The view with the counts so far.
SearchView Counted(const SearchView& view) {
    SearchView counted = view;
    counted.accepted = Running.result.count;
    counted.classes = Running.result.classes;
    return counted;
}

}  // namespace

bool PollSink(const SearchView& view) {
    if (Running.sink->poll == nullptr) return true;
    switch (Running.sink->poll(Running.sink->context, Counted(view))) {
    case SearchPoll::StopNow:
        Running.result.stop = SearchStop::Asked;
        return false;
    case SearchPoll::StopAfterNext:
        Running.stopAfterNext = true;
        return true;
    case SearchPoll::Continue:
        break;
    }
    return true;
}

bool TakeCovering(const uint16_t* words, int n, const SearchView& view) {
    SearchResult& result = Running.result;
    ++result.count;
    const SearchProblem& problem = *Running.problem;
    if (problem.countOnly && problem.classJudge != nullptr) result.classes += problem.classJudge(words, n) ? 1 : 0;
    const SearchSink& sink = *Running.sink;
    if (sink.covering != nullptr && !sink.covering(sink.context, words, n, Counted(view))) {
        result.stop = SearchStop::Asked;
        return false;
    }
    if (problem.limit != 0 && result.count >= problem.limit) {
        result.stop = SearchStop::Limit;
        return false;
    }
    if (Running.stopAfterNext) {
        result.stop = SearchStop::AfterNext;
        return false;
    }
    return true;
}

bool CodesInFilterOrder(uint8_t atA, uint8_t atB) {
    // A free square ranks after every piece.
    const auto rank = [](uint8_t code) {
        const int index = PieceIndexOf(static_cast<char>(code));
        return index < 0 ? PieceCount : index;
    };
    return rank(atA) <= rank(atB);
}

bool FilterAcceptsCodes(const SearchProblem& problem, uint8_t atA, uint8_t atB) {
    return !problem.filter || problem.symmetryCount == 0 || CodesInFilterOrder(atA, atB);
}

bool FilterAccepts(uint8_t atA, uint8_t atB) { return FilterAcceptsCodes(*Running.problem, atA, atB); }

SearchResult SearchCoverings(const SearchProblem& problem, const SearchSink& sink) {
    std::lock_guard<std::mutex> hold(OneSearchAtATime);
    if (problem.pieces <= 0) return {};
    Running = SearchRun{&problem, &sink, SearchResult{}, false};
    SearchView end{};
    const bool whole = problem.literal ? LiteralSearch(end) : FastSearch(end);
    if (whole) Running.result.stop = SearchStop::Whole;
    const SearchResult result = Running.result;
    if (sink.end != nullptr) sink.end(sink.context, result, Counted(end));
    Running = SearchRun{};
    return result;
}
