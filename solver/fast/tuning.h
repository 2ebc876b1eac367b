// The fast search's tuning: how often it polls, how it cuts the search into subtrees,
// how much it buffers and keeps, how long it waits.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace fast {

constexpr uint64_t PollInterval = 1 << 14;  // placements between polls
constexpr size_t StreamBound = 1 << 15;     // coverings a streamed subtree buffers ahead
constexpr size_t StreamBatch = 64;          // coverings a worker hands over at once while they are reported
// Subtrees per thread and their most placements. A complete cover's subtrees differ
// widely in size, so it gets many small ones and the threads stay busy to the end; a
// partial cover streams many coverings through the main thread, which fewer, larger
// subtrees keep cheaper.
constexpr int SubtreesPerThread[2] = {24, 40};  // partial, complete
constexpr int MaxSubtreeDepth[2] = {3, 4};
// In a process whose threads are yet to start, the search is cut into
// ColdSubtreesPerThread subtrees per thread at first, enough to judge the work left,
// and the subtrees not yet searched are cut finer only at the hand-over: a search
// that ends first does not pay for the finer cut.
constexpr int ColdSubtreesPerThread = 4;
// A subtree over images is a placement of the chosen piece and, once the search is
// handed over and when that gives fewer than ImageSubtreesPerThread for each thread, the
// next placements in scan order, up to ImageTaskExtra of them: each subtree costs its
// walk's start, its sort and its hand-over, so a search that ends alone is not cut.
constexpr int ImageTaskExtra = 3;
constexpr int ImageSubtreesPerThread = 30;
// The longest the main thread waits for news of a subtree at a time, and in all for
// the last subtrees awake; also how long the end of a job is waited for awake.
constexpr auto MainWait = std::chrono::milliseconds(2);
// A search of this many pieces may well outlast the hand-over: the threads kept from
// an earlier search wake while its tables are built.
constexpr int PrimeFrom = 8;
using Clock = std::chrono::steady_clock;
constexpr int SampleDepth = 3;  // the subtrees that choose between rows and columns
constexpr size_t Samples = 32;  // how many of them
// Dead ends kept: positions after at least DeadFrom placements with at least DeadLeft
// to go, whose walk tried at least DeadNodes placements; 2^DeadSlotBits for a search
// on one thread, 2^DeadSharedBits shared by the threads of a search on several. The
// shared table is further away, in another core's cache or the common one, so it is
// asked only with DeadLeftShared placements to go, where a hit saves more.
constexpr int DeadFrom = 2, DeadLeft = 2, DeadLeftShared = 5;
constexpr uint64_t DeadNodes = 8;
constexpr int DeadSlotBits = 14, DeadSharedBits = 16;
// In a process whose large shared table is new, a search that at the hand-over
// looks to take one thread less than SmallTableLeft times the hand-over time more
// shares one of 2^DeadSharedFirstBits entries until it has run SharedWidenAfter
// times the hand-over time on several threads.
constexpr int DeadSharedFirstBits = 14;
constexpr int SmallTableLeft = 16;
constexpr int SharedWidenAfter = 4;
// A search of an order whose sets are made on first use (a shape at most NarrowLines
// across) is short and meets few positions: its own table is smaller, so that a new
// process faults fewer of its pages in.
constexpr int DeadNarrowSlotBits = 12;
constexpr int MaxLeftOver = 4;  // squares left free that a column search allows

}  // namespace fast
