// Fuzz target for the terminal key decoder. The input is decoded twice:
//  - as bytes from the terminal, cut into reads of a length its first byte chooses
//    and decoded the way the terminal layer does (waiting for the rest of a
//    sequence, a full buffer decided as it stands, the rest of a cut sequence
//    dropped, everything decided at the end), every event checked for soundness;
//  - as the makings of SGR mouse reports (a code, a column and a row byte each),
//    sent between ordinary letters: each report must come out as exactly its mouse
//    event or as nothing, and every letter as itself, so that no byte of a report
//    turns into a key.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "screen/platform/keydecode.h"

namespace {

// As in the terminal layer: what one read can hold.
constexpr int InputBufferSize = 512;

// Ends the run with a finding.
[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "key decoder: %s\n", what);
    std::abort();
}

// An event no decoding may produce: a key that reads as the mouse marker or as
// nothing, a mouse event off every terminal.
void CheckEvent(const KeyEvent& event) {
    if (event.kind == KeyEventKind::Key) {
        if (event.key.ch == 0 && event.key.scan == ScanMouse) Finding("a key that reads as a mouse event");
        if (event.key.ch == 0 && event.key.scan == 0) Finding("a key of no code");
    }
    if (event.kind == KeyEventKind::Mouse) {
        const int action = static_cast<int>(event.mouse.action);
        if (action < 0 || action > static_cast<int>(MouseAction::WheelDown)) Finding("an unknown mouse action");
        if (event.mouse.col < 1 || event.mouse.row < 1) Finding("a mouse event off the terminal");
    }
}

// Decodes the buffer as the terminal layer does; returns the bytes used.
int DecodeBuffer(const uint8_t* bytes, int len, bool final, bool& skippingTail, std::vector<KeyEvent>& events) {
    int pos = 0;
    while (pos < len) {
        if (skippingTail) {
            bool ended = false;
            const int used = SequenceTail(bytes + pos, len - pos, ended);
            if (used < 0 || used > len - pos) Finding("a tail beyond the bytes");
            pos += used;
            skippingTail = !ended;
            continue;
        }
        const bool full = pos == 0 && len == InputBufferSize;
        KeyEvent event{};
        const int used = DecodeKey(bytes + pos, len - pos, final || full, event);
        if (used < 0 || used > len - pos) Finding("more bytes used than there are");
        if (used == 0) {
            if (final || full) Finding("nothing decided at the end");
            break;
        }
        CheckEvent(event);
        if (event.kind == KeyEventKind::Cut) skippingTail = true;
        events.push_back(event);
        pos += used;
    }
    return pos;
}

// The input as the terminal's bytes, read in pieces.
void FuzzReads(const uint8_t* data, size_t size) {
    if (size == 0) return;
    const size_t piece = 1 + data[0] % 64;
    uint8_t buffer[InputBufferSize];
    int length = 0;
    bool skippingTail = false;
    std::vector<KeyEvent> events;
    for (size_t at = 1; at < size;) {
        const size_t count = std::min({piece, size - at, static_cast<size_t>(InputBufferSize - length)});
        std::memcpy(buffer + length, data + at, count);
        length += static_cast<int>(count);
        at += count;
        const int used = DecodeBuffer(buffer, length, false, skippingTail, events);
        for (int i = used; i < length; ++i) buffer[i - used] = buffer[i];
        length -= used;
    }
    if (length > 0 && DecodeBuffer(buffer, length, true, skippingTail, events) != length)
        Finding("bytes left after the end");
}

// The event a report of the code at (col, row) must give: a mouse event for a press,
// motion with a button held or the up and down wheel; nothing for anything else.
bool ExpectedMouse(int code, int col, int row, MouseEvent& mouse) {
    const int button = code & 3;
    if ((code & 128) != 0) return false;
    if ((code & 64) != 0) {
        if (button > 1) return false;
        mouse = {button == 0 ? MouseAction::WheelUp : MouseAction::WheelDown, col, row};
        return true;
    }
    if (button == 3) return false;
    mouse = {(code & 32) != 0 ? MouseAction::Drag : MouseAction::Click, col, row};
    return true;
}

// Mouse reports made of the input's bytes, each followed by a letter.
void FuzzReports(const uint8_t* data, size_t size) {
    std::string stream;
    std::vector<KeyEvent> expected;
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const int code = data[i];
        const int col = 1 + data[i + 1] * 4;
        const int row = 1 + data[i + 2];
        const bool release = (data[i + 1] & 1) != 0;
        stream += "\x1b[<" + std::to_string(code) + ";" + std::to_string(col) + ";" + std::to_string(row) +
                  (release ? "m" : "M");
        MouseEvent mouse{};
        if (!release && ExpectedMouse(code, col, row, mouse)) expected.push_back({KeyEventKind::Mouse, {0, 0}, mouse});
        const auto letter = static_cast<uint8_t>('a' + i % 26);
        stream += static_cast<char>(letter);
        expected.push_back({KeyEventKind::Key, {letter, 0}, {}});
    }
    bool skippingTail = false;
    std::vector<KeyEvent> events;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.data());
    DecodeBuffer(bytes, static_cast<int>(stream.size()), true, skippingTail, events);
    size_t next = 0;
    for (const KeyEvent& e : events) {
        if (e.kind == KeyEventKind::Ignored) continue;
        if (next >= expected.size()) Finding("more events than reports and letters");
        const KeyEvent& want = expected[next++];
        if (e.kind != want.kind) Finding("a report decoded as something else");
        if (e.kind == KeyEventKind::Key && (e.key.ch != want.key.ch || e.key.scan != want.key.scan))
            Finding("a letter changed");
        if (e.kind == KeyEventKind::Mouse &&
            (e.mouse.action != want.mouse.action || e.mouse.col != want.mouse.col || e.mouse.row != want.mouse.row))
            Finding("a mouse event changed");
    }
    if (next != expected.size()) Finding("a report or a letter lost");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReads(data, size);
    FuzzReports(data, size);
    return 0;
}
