// The choice between rows and columns: a sample of subtrees walked both ways.
#include "solver/fast/directions.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "solver/fast/schedule.h"

namespace fast {

namespace {

// Takes a covering of a sample walk and forgets it.
bool CountEmit(Walker&) { return true; }

// A sample's walk in one direction stops once it has tried SampleCap times the
// placements (and SampleSlack more) of the same subtree walked the other way to the
// end: that direction has lost the sample by then. The losing walks were most of the
// choice's time, and on some shapes most of the search's.
// The two ways of a sample are separate jobs, which threads may walk at once.
constexpr uint64_t SampleCap = 4, SampleSlack = 256, SamplePollEvery = 256;
struct SampleLimit {
    const std::atomic<uint64_t>* other;  // the other way's placements + 1 once it is walked, else 0
    bool reached;
    PollProc poll;  // the poll of the thread that walks the sample
};
// A helper's poll during the samples, whose placements are not the search's.
bool HelperPoll(Walker&, int) { return WorkerGoing(); }
bool SamplePoll(Walker& w, int depth) {
    auto& limit = *static_cast<SampleLimit*>(w.sink);
    const uint64_t other = limit.other->load(std::memory_order_relaxed);
    if (other != 0 && w.nodes >= SampleCap * (other - 1) + SampleSlack) {
        limit.reached = true;
        return false;
    }
    return limit.poll(w, depth);
}

}  // namespace

// Searches evenly spread subtrees of the literal order (its first SampleDepth
// placements) by rows and by columns and sets byColumns when columns took less time;
// false when the search was stopped meanwhile.
bool ChooseDirection(const Order<1>& rows, const Order<1>& cols, int threads, bool& byColumns) {
    Subtrees.clear();
    uint64_t cutNodes = 0;  // not counted as the search's: the samples are walked again
    if (!AddPrefixes(rows, nullptr, 0, SampleDepth, cutNodes)) return false;
    // The samples, each searched both ways, on the threads when there are several.
    std::vector<size_t> picked;
    const size_t step = std::max<size_t>(1, Subtrees.size() / Samples);
    for (size_t i = step / 2; i < Subtrees.size(); i += step) picked.push_back(i);
    std::atomic<int64_t> spent[2] = {0, 0};
    std::atomic<size_t> next{0};
    std::atomic<bool> stopped{false};
    const size_t jobs = 2 * picked.size();
    std::vector<std::atomic<uint64_t>> walked(jobs);  // [job]: its placements + 1 once walked to the end
    auto sampleOne = [&](size_t job, bool onMain) {
        const int columns = static_cast<int>(job % 2);
        SampleLimit limit{&walked[job ^ 1], false, onMain ? MainPoll : HelperPoll};
        Walker sample{};
        sample.nextPoll = sample.pollEvery = SamplePollEvery;
        sample.emit = CountEmit;
        sample.poll = SamplePoll;
        sample.sink = &limit;
        const Subtree& t = Subtrees[picked[job / 2]];
        const auto start = Clock::now();
        const bool whole = columns != 0 ? WalkColumns(cols, t, sample) : WalkTask(rows, t, sample);
        spent[columns] += std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        if (whole) walked[job].store(sample.nodes + 1, std::memory_order_relaxed);
        else if (!limit.reached) stopped = true;
    };
    auto helper = [&] {
        for (size_t job; (job = next.fetch_add(1)) < jobs && !stopped.load();) sampleOne(job, false);
    };
    // The main thread samples alone at first; helpers join once the hand-over time has passed.
    WorkCancelled = false;
    // In a process whose threads are not started yet, RampFirst of them start, and
    // they double every the hand-over time while samples are left: the samples are few,
    // and starting a thread costs the main thread.
    bool shared = threads == 1;
    int helpers = 0;
    Clock::time_point grown;
    for (size_t job; (job = next.fetch_add(1)) < jobs && !stopped.load();) {
        sampleOne(job, true);
        const auto now = Clock::now();
        if (!shared && now - WalkStarted >= Running.problem->handOver) {
            shared = true;
            helpers = StartPool(PoolSize() > 0 ? threads - 1 : std::min(threads - 1, RampFirst), helper);
            grown = now;
        } else if (shared && helpers > 0 && helpers < threads - 1 && now - grown >= Running.problem->handOver) {
            const int more = AddRuns(std::min(helpers, threads - 1 - helpers));
            helpers = more > 0 ? helpers + more : threads - 1;
            grown = now;
        }
    }
    JoinPool(stopped.load());
    Subtrees.clear();
    if (stopped.load()) return false;
    if (spent[0] + spent[1] > 0) byColumns = spent[1] < spent[0];
    return true;
}

}  // namespace fast
