// The on-screen clocks: the text advance and the 19-18-18-18-18 tick cadence.
#include <gtest/gtest.h>

#include <cstring>

#include "screen/clock.h"
#include "screen/platform/headless.h"
#include "tests/support.h"

namespace {

TEST(Clock, TextAdvancesBySecondsMinutesAndHours) {
    const std::pair<const char*, const char*> cases[] = {
        {"00:00:00", "00:00:01"}, {"00:00:09", "00:00:10"}, {"00:09:59", "00:10:00"},
        {"09:59:59", "10:00:00"}, {"19:59:59", "20:00:00"}, {"23:59:59", "00:00:00"},
        {"12:34:56", "12:34:57"},
    };
    for (const auto& [from, to] : cases) {
        char text[9];
        // Nine bytes take in the closing NUL, so the array is a writable string that the next call
        // can change in place.
        std::memcpy(text, from, 9);
        AdvanceClockText(text);
        EXPECT_STREQ(text, to) << from;
    }
}

TEST(Clock, SecondsLast19Then18Ticks) {
    HookTimer();
    HookTimer();  // twice is harmless
    StartClock(2, "00:00:00", 38, 8);
    // Five seconds take 19 + 4 x 18 = 91 ticks. The steps stop one tick short of the first change
    // (18, then 19), one short of the second (36, then 37), and at 91 ticks for the fifth. The
    // sixth second then needs 19 again, as the cycle starts over.
    const std::pair<uint32_t, const char*> steps[] = {
        {18, "        "}, {1, "00:00:01"}, {17, "00:00:01"}, {1, "00:00:02"}, {54, "00:00:05"}, {19, "00:00:06"},
    };
    // Blanked after StartClock, so the first step shows that nothing is drawn before the 19th
    // tick.
    for (int i = 0; i < 8; ++i) ScreenMem[7 * 80 + 37 + i].ch = ' ';
    for (const auto& [ticks, text] : steps) {
        HeadlessPushTicks(ticks);
        PlatformTickCount();
        EXPECT_EQ(ScreenText(38, 8, 8), text) << "after " << ticks << " more ticks";
    }
    StopClock(2);
    HeadlessPushTicks(100);
    PlatformTickCount();
    EXPECT_EQ(ScreenText(38, 8, 8), "00:00:06");  // a stopped clock keeps its last text
    UnhookTimer();
    UnhookTimer();
    EXPECT_FALSE(HeadlessInfo().tickHandlerSet);
}

TEST(Clock, SlotNumbersOutsideOneToFourMeanSlotOne) {
    // ActiveClocks holds one bit per slot: slot 1 gives 1 and slot 3 gives 4.
    ActiveClocks = 0;
    StartClock(0, "01:02:03", 1, 1);
    EXPECT_EQ(ActiveClocks, 1);
    StopClock(5);
    EXPECT_EQ(ActiveClocks, 0);
    StartClock(3, "01:02:03", 1, 1);
    EXPECT_EQ(ActiveClocks, 4);
    StopClock(3);
}

}  // namespace
