// On-screen clocks advanced by the timer tick: up to four hh:mm:ss texts, each
// counted in seconds of 19, 18, 18, 18, 18 ticks (91 ticks in 5 seconds) and written
// into its eight screen cells, characters only.
#pragma once

#include <cstdint>

constexpr int ClockSlotCount = 4;
constexpr int ClockTimeOfDay = 1;
constexpr int ClockElapsed = 2;

struct ClockSlot {
    uint8_t secondCounter;  // seconds left in the current 5-second cycle
    uint8_t tickCounter;    // ticks left in the current second
    int screenPos;          // index of the first cell in ScreenMem
    char text[8];           // hh:mm:ss
};

extern bool TimerHooked;
extern uint8_t ActiveClocks;  // bit k-1 set while slot k runs
extern ClockSlot ClockSlots[ClockSlotCount + 1];  // [0] unused

void HookTimer();
void UnhookTimer();
// Fills the slot (1-4; anything else means 1) and starts it.
void StartClock(int slot, const char* text8, int col, int row);
void StopClock(int slot);
// Writes a running clock's text into its cells again (after a window that covered
// them was taken down).
void ShowClock(int slot);
// The tick handler: runs the slot tick of every running clock.
void ClockTick();
// Advances an hh:mm:ss text by one second (23:59:59 becomes 00:00:00).
void AdvanceClockText(char* text8);
