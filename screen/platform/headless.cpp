// The headless platform: screen memory without a display, keys from a script, a tick
// that advances only when told to. Everything the program asks for is recorded.
#include "screen/platform/headless.h"

#include <cstdio>
#include <cstdlib>
#include <deque>

namespace {

// One scripted event: a key (a mouse event is the key ScanMouse with its event),
// ticks to run before the next key, or the break key.
enum class EventKind { Key, Ticks, Break };
// The kind decides which fields count: Key uses key and mouse, Ticks uses ticks, and Break uses
// none of them.
struct Event {
    EventKind kind;
    BiosKey key;
    uint32_t ticks;
    MouseEvent mouse;
};

std::deque<Event> Events;
// The values are positional, so they must stay in the field order of HeadlessState.
HeadlessState State = {0, 0, 0x0607, 1, 1, FontBlockStandard, false, false};
bool DisplaySupported = true;
int TimeOfDay[3] = {12, 0, 0};
std::string OwnPath;
void (*TickHandler)() = nullptr;
void (*StarveHandler)() = nullptr;
void (*PollHandler)() = nullptr;
void (*ExitHandler)(int, const char*) = nullptr;
void (*BreakHandler)() = nullptr;
MouseEvent LastMouse = {MouseAction::Click, 0, 0};

// Runs the ticks and the break queued before the next key.
void RunDueTicks() {
    // Polling comes before the queue is looked at, so events the handler pushes are already seen
    // by this call.
    if (PollHandler != nullptr) PollHandler();
    while (!Events.empty() && Events.front().kind != EventKind::Key) {
        // The event is copied and removed before any handler runs: a handler may push events or
        // call back into this function, and must not find the same event again.
        const Event e = Events.front();
        Events.pop_front();
        if (e.kind == EventKind::Break) {
            if (BreakHandler != nullptr) BreakHandler();
            continue;
        }
        for (uint32_t i = 0; i < e.ticks; ++i) {
            // The count rises before the handler is called: with State.ticks at 5 and 3 ticks
            // queued, the handler sees 6, 7 and 8.
            ++State.ticks;
            if (TickHandler != nullptr) TickHandler();
        }
    }
}

}  // namespace

void HeadlessPushKey(BiosKey key) { Events.push_back({EventKind::Key, key, 0, {}}); }
void HeadlessPushTicks(uint32_t ticks) { Events.push_back({EventKind::Ticks, {0, 0}, ticks, {}}); }
void HeadlessPushBreak() { Events.push_back({EventKind::Break, {0, 0}, 0, {}}); }
// Queued as a Key event, so it stops RunDueTicks and keeps its place among the keys.
void HeadlessPushMouse(MouseEvent mouse) { Events.push_back({EventKind::Key, {0, ScanMouse}, 0, mouse}); }
bool HeadlessQueueEmpty() { return Events.empty(); }
void HeadlessSetStarveHandler(void (*handler)()) { StarveHandler = handler; }
void HeadlessSetPollHandler(void (*handler)()) { PollHandler = handler; }
void HeadlessSetExitHandler(void (*handler)(int, const char*)) { ExitHandler = handler; }
void HeadlessSetDisplaySupported(bool supported) { DisplaySupported = supported; }
void HeadlessSetTimeOfDay(int hours, int minutes, int seconds) {
    TimeOfDay[0] = hours;
    TimeOfDay[1] = minutes;
    TimeOfDay[2] = seconds;
}
void HeadlessSetOwnPath(const std::string& path) { OwnPath = path; }
// The reference is to the live state, so its values change as the program goes on.
const HeadlessState& HeadlessInfo() { return State; }

bool PlatformInit() { return DisplaySupported; }
int PlatformVideoMode() { return VideoModeColourText; }
bool PlatformDisplaySupported() { return DisplaySupported; }

void PlatformSetCursorPos(int col, int row) {
    State.cursorCol = col;
    State.cursorRow = row;
}
void PlatformSetCursorShape(uint16_t shape) { State.cursorShape = shape; }
uint16_t PlatformGetCursorShape() { return State.cursorShape; }

void PlatformLoadFont(const uint8_t*) { State.fontLoaded = true; }
void PlatformSelectFontBlock(uint8_t spec) { State.fontBlock = spec; }

BiosKey PlatformReadKey() {
    for (;;) {
        RunDueTicks();
        if (!Events.empty()) {
            const BiosKey k = Events.front().key;
            // Replaced on every read, so PlatformMouse describes only the key just returned; a
            // plain key brings an empty mouse event.
            LastMouse = Events.front().mouse;
            Events.pop_front();
            return k;
        }
        if (StarveHandler == nullptr) {
            std::fprintf(stderr, "headless platform: the program waits for a key and none is left\n");
            std::exit(99);
        }
        // The loop then starts over. A handler that queues only ticks has them run and is called
        // again, so it must in the end queue a key or leave the process.
        StarveHandler();
    }
}

MouseEvent PlatformMouse() { return LastMouse; }

bool PlatformKeyWaiting() {
    RunDueTicks();
    // RunDueTicks stops only at a key or an empty queue, so anything left means a key is at the
    // front.
    return !Events.empty();
}

uint32_t PlatformTickCount() {
    // Asking for the time is what makes it pass: ticks queued before the next key run now, while
    // those behind it wait until that key is read.
    RunDueTicks();
    return State.ticks;
}

void PlatformSetTickHandler(void (*handler)()) {
    TickHandler = handler;
    State.tickHandlerSet = handler != nullptr;
}

void PlatformSetBreakHandler(void (*handler)()) { BreakHandler = handler; }

void PlatformTone(unsigned, unsigned) { ++State.tones; }

void PlatformTimeOfDay(int& hours, int& minutes, int& seconds) {
    hours = TimeOfDay[0];
    minutes = TimeOfDay[1];
    seconds = TimeOfDay[2];
}

void PlatformFlush() {}

void PlatformExit(int code, const char* consoleLine) {
    // If the handler returns, the line is still printed and the process ends.
    if (ExitHandler != nullptr) ExitHandler(code, consoleLine);
    if (consoleLine != nullptr && *consoleLine != '\0') std::fprintf(stderr, "%s\n", consoleLine);
    std::exit(code);
}

// The pointer holds only until HeadlessSetOwnPath changes the string.
const char* PlatformOwnPath() { return OwnPath.c_str(); }
