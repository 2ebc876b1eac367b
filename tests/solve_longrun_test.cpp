// The long-search layer driving an engine of its own kind: a listing stopped in the
// middle of a subtree, resumed, checkpointed again while it passes over the coverings
// written before, and resumed once more, numbers and prints every covering once and in
// order; a count in parts adds up; the checkpoint names the subtrees done.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "solve/checkpoint.h"
#include "solve/longrun.h"

namespace {

// An engine of subtrees with known coverings (subtree * 1000 + its number in the
// subtree); it stops after stopAfter coverings, and after pauseAfter coverings it
// waits past the checkpoint interval and polls.
struct FakeEngine {
    std::vector<int> coverings;  // per subtree
    uint64_t stopAfter = 0, pauseAfter = 0;
};

constexpr double CheckpointSeconds = 0.1;

EngineRun RunFake(void* context, const SubtreeSet& set, const SubtreeSink& sink) {
    const FakeEngine& e = *static_cast<FakeEngine*>(context);
    EngineRun run;
    uint64_t calls = 0;
    for (const SubtreeRange& r : set)
        for (uint64_t i = r.begin; i < r.end; ++i) {
            for (int j = 0; j < e.coverings[i]; ++j) {
                const uint64_t record = i * 1000 + static_cast<uint64_t>(j);
                ++run.coverings;
                if (sink.covering != nullptr && !sink.covering(sink.context, i, &record)) {
                    run.stop = EngineStop::Stopped;
                    return run;
                }
                ++calls;
                if (calls == e.pauseAfter) {
                    std::this_thread::sleep_for(std::chrono::duration<double>(CheckpointSeconds * 2));
                    sink.poll(sink.context, run.coverings, 0);
                }
                if (calls == e.stopAfter) {
                    run.stop = EngineStop::Stopped;
                    return run;
                }
            }
            sink.done(sink.context, SubtreeDone{i, static_cast<uint64_t>(e.coverings[i]), 0});
        }
    return run;
}

struct Printed {
    std::vector<std::pair<uint64_t, uint64_t>> lines;  // number, covering
};

void Print(void* context, const void* covering, uint64_t number) {
    static_cast<Printed*>(context)->lines.push_back({number, *static_cast<const uint64_t*>(covering)});
}

struct Fixture {
    std::string path;
    FakeEngine engine;
    SplitEngine plug;
    std::vector<double> weights;
    Fixture() {
        char name[] = "/tmp/quadr-longrun-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        path = name;
        engine.coverings = {3, 0, 5, 4, 0, 0, 7, 2, 6, 1};
        weights.assign(engine.coverings.size(), 1.0);
        plug.context = &engine;
        plug.subtrees = engine.coverings.size();
        plug.weights = &weights;
        plug.run = RunFake;
    }
    ~Fixture() { std::remove(path.c_str()); }

    // One run, resumed from the checkpoint file when resume; the checkpoint after it.
    LongRunResult Run(SolveOptions& options, bool resume, Printed& printed, Checkpoint& after) {
        LongRunSetup setup;
        setup.options = &options;
        setup.kind = "poly";
        setup.problem = "pieces: 5\n";
        setup.name = "fake.poly";
        setup.listing = options.json;
        Checkpoint before;
        std::string message;
        if (resume) {
            EXPECT_EQ(ReadCheckpoint(path, "0.0.0", before, message), 65);  // another version: refused
            EXPECT_NE(message.find(path), std::string::npos) << message;
            // The version this program writes is the one in the file.
            std::FILE* f = std::fopen(path.c_str(), "r");
            char line[256] = {};
            while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr)
                if (std::string(line).starts_with("version: ")) break;
            if (f != nullptr) std::fclose(f);
            std::string version = std::string(line).substr(9);
            version.pop_back();
            EXPECT_EQ(ReadCheckpoint(path, version, before, message), 0) << message;
            before.outputFile = false;  // standard output here is not the listing's
        }
        LongRun run;
        EXPECT_EQ(BeginLongRun(run, setup, resume ? &before : nullptr, message), 0) << message;
        const LongRunResult result = RunLongSearch(run, plug, CoveringPrinter{&printed, Print});
        after = run.state;
        return result;
    }
};

TEST(LongRun, AListingStoppedAndResumedTwiceListsEachCoveringOnceInOrder) {
    Fixture f;
    SolveOptions options;
    options.json = true;
    options.checkpointPath = f.path;
    options.checkpointEvery = CheckpointSeconds;
    uint64_t total = 0;
    for (int n : f.engine.coverings) total += static_cast<uint64_t>(n);

    // Stopped in the middle of subtree 2 (after its second covering).
    Printed out;
    Checkpoint state;
    f.engine.stopAfter = 5;
    LongRunResult r = f.Run(options, false, out, state);
    EXPECT_EQ(r.engineStop, EngineStop::Stopped);
    EXPECT_EQ(state.listed, 5u);
    EXPECT_EQ(state.next, 2u);
    EXPECT_EQ(state.nextWritten, 2u);
    EXPECT_EQ(SetText(state.done), "0-1");
    // Resumed: checkpointed while it passes over the written coverings, stopped in subtree 6.
    f.engine.pauseAfter = 1;
    f.engine.stopAfter = 12;
    r = f.Run(options, true, out, state);
    EXPECT_EQ(state.next, 6u);
    EXPECT_EQ(state.nextWritten, 3u);
    out.lines.resize(state.listed);  // the output as the checkpoint has it
    // Resumed to the end.
    f.engine.pauseAfter = 0;
    f.engine.stopAfter = 0;
    r = f.Run(options, true, out, state);
    EXPECT_EQ(r.engineStop, EngineStop::Finished);
    EXPECT_EQ(r.coverings, total);
    EXPECT_EQ(r.listed, total);
    EXPECT_EQ(SetText(state.done), "0-9");
    ASSERT_EQ(out.lines.size(), total);
    uint64_t number = 0;
    for (size_t s = 0; s < f.engine.coverings.size(); ++s)
        for (int j = 0; j < f.engine.coverings[s]; ++j) {
            ++number;
            EXPECT_EQ(out.lines[number - 1], std::make_pair(number, s * 1000 + static_cast<uint64_t>(j))) << number;
        }
}

TEST(LongRun, ACountInPartsAddsUpAndEachCheckpointNamesItsPart) {
    Fixture f;
    uint64_t sum = 0, total = 0;
    for (int n : f.engine.coverings) total += static_cast<uint64_t>(n);
    for (unsigned long k = 1; k <= 4; ++k) {
        SolveOptions options;
        options.count = true;
        options.part = k;
        options.parts = 4;
        options.checkpointPath = f.path;
        Printed out;
        Checkpoint state;
        const LongRunResult r = f.Run(options, false, out, state);
        sum += r.coverings;
        EXPECT_TRUE(out.lines.empty());
        EXPECT_EQ(state.part, k);
        EXPECT_EQ(state.coverings, r.coverings);
        // Resuming a finished part searches nothing and gives the same count.
        Printed again;
        Checkpoint after;
        EXPECT_EQ(f.Run(options, true, again, after).coverings, r.coverings);
    }
    EXPECT_EQ(sum, total);
}

}  // namespace
