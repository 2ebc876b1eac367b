// The tick schedule of the terminal layer: tick k comes due k x 5000/91 ms after
// start-up, so that 91 ticks take exactly 5 seconds, as on the PC timer.
#pragma once

#include <cstdint>

constexpr int64_t TickNsPerSecond = 1000000000;
constexpr int64_t TicksPerCycle = 91;
constexpr int64_t TickCycleNs = 5 * TickNsPerSecond;

// The time from start-up at which tick number k (counting from 1) comes due, in
// nanoseconds; exact for every 32-bit k.
constexpr int64_t TickDueNs(uint32_t k) {
    const int64_t cycles = k / TicksPerCycle;
    const int64_t rest = k % TicksPerCycle;
    return cycles * TickCycleNs + rest * TickCycleNs / TicksPerCycle;
}
