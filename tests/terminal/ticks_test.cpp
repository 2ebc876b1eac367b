// The terminal layer's tick schedule: 91 ticks in 5 seconds, evenly spaced.
#include "screen/platform/ticks.h"

#include <gtest/gtest.h>

namespace {

// Ticks come due at k x 5000/91 ms: 91 of them take exactly 5 seconds.
TEST(TickScheduleTest, NinetyOneTicksInFiveSeconds) {
    EXPECT_EQ(TickDueNs(0), 0);
    EXPECT_EQ(TickDueNs(1), 54945054);
    EXPECT_EQ(TickDueNs(91), 5000000000);
    EXPECT_EQ(TickDueNs(182), 10000000000);
    EXPECT_EQ(TickDueNs(18), 989010989);  // 18 ticks are just under a second
    EXPECT_EQ(TickDueNs(19), 1043956043);
}

// Every tick comes after the one before, about 54.9 ms later, up to the largest count.
TEST(TickScheduleTest, EvenSpacingWithoutOverflow) {
    const uint32_t starts[] = {0u, 1000u, 1u << 20, 0xFFFFFF00u};  // the last reaches 0xFFFFFFC8
    for (const uint32_t start : starts) {
        for (uint32_t n = 0; n < 200; ++n) {
            const uint32_t k = start + n;
            const int64_t gap = TickDueNs(k + 1) - TickDueNs(k);
            EXPECT_GE(gap, 54945054) << k;
            EXPECT_LE(gap, 54945055) << k;
        }
    }
    EXPECT_EQ(TickDueNs(0xFFFFFFFFu), (0xFFFFFFFFLL / 91) * 5000000000LL + (0xFFFFFFFFLL % 91) * 5000000000LL / 91);
}

}  // namespace
