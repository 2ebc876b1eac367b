// Controls of the headless platform: a scripted key and mouse source, a virtual tick that the
// caller advances, and the records of what the program asked of the platform. Used by
// the tests and by the batch solver.
#pragma once

#include <cstdint>
#include <string>

#include "screen/platform.h"

// Queues a key, or a number of ticks to run before the next queued key is read.
void HeadlessPushKey(BiosKey key);
void HeadlessPushTicks(uint32_t ticks);
// Queues the break key (what Ctrl-\\ or a terminating signal is on a terminal).
void HeadlessPushBreak();
// Queues a mouse event among the keys.
void HeadlessPushMouse(MouseEvent mouse);
// True when no key or tick is queued.
bool HeadlessQueueEmpty();

// Called when the program waits for a key and nothing is queued; it may queue more.
// Without one, the program ends with a message (a test ran out of keys).
void HeadlessSetStarveHandler(void (*handler)());
// Called whenever the program asks whether a key is waiting or reads the tick, so
// that a driver can queue what has arrived meanwhile.
void HeadlessSetPollHandler(void (*handler)());
// Called by PlatformExit instead of ending the process when set.
void HeadlessSetExitHandler(void (*handler)(int code, const char* line));

// What the program sees of its display.
void HeadlessSetDisplaySupported(bool supported);
void HeadlessSetTimeOfDay(int hours, int minutes, int seconds);
void HeadlessSetOwnPath(const std::string& path);

// What the program did.
struct HeadlessState {
    uint32_t ticks;
    unsigned tones;
    uint16_t cursorShape;
    int cursorCol, cursorRow;
    uint8_t fontBlock;
    bool fontLoaded;
    bool tickHandlerSet;
};
const HeadlessState& HeadlessInfo();
