// The on-screen clocks and the tick handler that advances them.
#include "screen/clock.h"

#include <cstring>

#include "screen/platform.h"

// Keeps up to four screen clocks running from the platform's tick. StartClock fills a slot and
// sets its bit in ActiveClocks; once HookTimer has installed ClockTick, each tick counts down the
// running slots, and a slot whose second is over steps its text and rewrites its cells in
// ScreenMem.
bool TimerHooked = false;
uint8_t ActiveClocks = 0;
ClockSlot ClockSlots[ClockSlotCount + 1];

namespace {

constexpr uint8_t SecondsPerCycle = 5;
constexpr uint8_t LongSecondTicks = 19;  // the first second of every 5-second cycle
constexpr uint8_t ShortSecondTicks = 18;

int SlotNumber(int slot) { return slot >= 1 && slot <= ClockSlotCount ? slot : 1; }

// Raises the digit pair at text[tens], text[tens + 1] by one; true when it went past
// its limit and wrapped to "00".
bool StepPair(char* text, int tens, char tensLimit, char unitsLimit) {
    char& units = text[tens + 1];
    if (units < unitsLimit) {
        ++units;
        return false;
    }
    units = '0';
    if (text[tens] < tensLimit) {
        ++text[tens];
        return false;
    }
    text[tens] = '0';
    return true;
}

void SlotTick(ClockSlot& slot) {
    // The counter is unsigned, so it must be reloaded with a nonzero value; from 0 it would wrap
    // to 255.
    if (--slot.tickCounter != 0) return;
    AdvanceClockText(slot.text);
    for (int i = 0; i < 8; ++i) ScreenMem[slot.screenPos + i].ch = static_cast<uint8_t>(slot.text[i]);
    slot.tickCounter = ShortSecondTicks;
    // After the fifth second this replaces the 18 just set with 19, so the next cycle again opens
    // with its long second.
    if (--slot.secondCounter == 0) {
        slot.secondCounter = SecondsPerCycle;
        slot.tickCounter = LongSecondTicks;
    }
}

}  // namespace

void AdvanceClockText(char* text) {
    // A pair that wraps carries into the next: 12:59:59 clears seconds, then minutes, and goes on
    // to make the hour 13.
    if (!StepPair(text, 6, '5', '9')) return;
    if (!StepPair(text, 3, '5', '9')) return;
    // Hours: the units digit runs to 3 under a tens digit of 2, else to 9.
    char& units = text[1];
    const char unitsLimit = text[0] == '2' ? '3' : '9';
    if (units < unitsLimit) {
        ++units;
        return;
    }
    units = '0';
    text[0] = text[0] < '2' ? static_cast<char>(text[0] + 1) : '0';
}

void ClockTick() {
    for (int k = 1; k <= ClockSlotCount; ++k)
        if (ActiveClocks & (1u << (k - 1))) SlotTick(ClockSlots[k]);
}

void HookTimer() {
    if (TimerHooked) return;
    TimerHooked = true;
    PlatformSetTickHandler(ClockTick);
}

void UnhookTimer() {
    if (!TimerHooked) return;
    TimerHooked = false;
    PlatformSetTickHandler(nullptr);
}

// Draws nothing itself: the text first appears when ShowClock is called or the first second ends.
// text8 needs eight readable characters; no terminator is copied.
void StartClock(int slot, const char* text8, int col, int row) {
    const int k = SlotNumber(slot);
    ClockSlot& s = ClockSlots[k];
    s.secondCounter = SecondsPerCycle;
    s.tickCounter = LongSecondTicks;
    s.screenPos = (row - 1) * ScreenCols + (col - 1);
    std::memcpy(s.text, text8, 8);
    ActiveClocks = static_cast<uint8_t>(ActiveClocks | (1u << (k - 1)));
}

void ShowClock(int slot) {
    const ClockSlot& s = ClockSlots[SlotNumber(slot)];
    if ((ActiveClocks & (1u << (SlotNumber(slot) - 1))) == 0) return;
    for (int i = 0; i < 8; ++i) ScreenMem[s.screenPos + i].ch = static_cast<uint8_t>(s.text[i]);
}

void StopClock(int slot) {
    // Only the bit is cleared; the slot's text and the characters on screen stay.
    ActiveClocks = static_cast<uint8_t>(ActiveClocks & ~(1u << (SlotNumber(slot) - 1)));
}
