// The screen toolkit: attribute table, direct output into the screen cells, the
// window stack, frames and key input.
#include "screen/toolkit.h"

#include <cstdlib>
#include <cstring>

// Draws by storing character and attribute pairs in one array of cells, and turns keyboard and
// mouse input into one-byte key codes. InitVideo must fill AttrTable before output functions look
// up attribute indexes in it. PushWindow and PopWindow bracket a dialog: the first copies the
// cells, cursor, window, frame and attribute onto a linked stack, DrawFrame paints a box and makes
// its interior the window, and the second puts the saved state back. A key reaches the caller as a
// return value plus the shared flag SpecialKey, which the next read overwrites.
ScreenCell ScreenMem[ScreenRows * ScreenCols];

// ---- Attributes and video state ---------------------------------------------------

namespace {

// clang-format off
constexpr uint8_t ColourAttrs[AttrTableSize + 1] = {
    0, 0x71, 0x0E, 0x5B, 0x0B, 0x2F, 0x4E, 0x5B, 0x7A, 0x6B, 0x79, 0x5A, 0x7C, 0x73, 0x7F, 0x75, 0x7F};
constexpr uint8_t MonoAttrs[AttrTableSize + 1] = {
    0, 0x01, 0x02, 0x03, 0x70, 0x71, 0x70, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x7F};
// clang-format on

constexpr uint16_t ColourEditCursor = 0x0208;
constexpr uint16_t MonoEditCursor = 0x0204;

// Maps 1-based coordinates to the row-by-row array: (1, 1) is element 0 and (1, 2) is element
// ScreenCols. A column past the right edge lands in the next row, so callers must keep their
// counts within the row.
inline ScreenCell& Cell(int col, int row) { return ScreenMem[(row - 1) * ScreenCols + (col - 1)]; }

}  // namespace

uint8_t AttrTable[AttrTableSize + 1];
bool ColourDisplay = true;
uint16_t EditCursorShape = ColourEditCursor;
uint8_t TextAttr = 0x07;

void InitVideo() {
    ColourDisplay = PlatformVideoMode() != VideoModeMonochrome;
    EditCursorShape = ColourDisplay ? ColourEditCursor : MonoEditCursor;
    std::memcpy(AttrTable, ColourDisplay ? ColourAttrs : MonoAttrs, sizeof AttrTable);
}

// ---- Direct output ------------------------------------------------------------------

void WriteAt(int col, int row, int count, const uint8_t* chars) {
    for (int i = 0; i < count; ++i) Cell(col + i, row).ch = chars[i];
}

void WriteAt(int col, int row, std::string_view text) {
    WriteAt(col, row, static_cast<int>(text.size()), reinterpret_cast<const uint8_t*>(text.data()));
}

void WriteAttrAt(int col, int row, int count, const uint8_t* chars, uint8_t attrIndex) {
    for (int i = 0; i < count; ++i) Cell(col + i, row) = {chars[i], AttrTable[attrIndex]};
}

void WriteAttrAt(int col, int row, std::string_view text, uint8_t attrIndex) {
    WriteAttrAt(col, row, static_cast<int>(text.size()), reinterpret_cast<const uint8_t*>(text.data()),
                attrIndex);
}

void WriteRow(int row, const uint8_t* chars80) {
    for (int i = 0; i < ScreenCols; ++i) Cell(1 + i, row) = {chars80[i], TextAttr};
}

void SetAttrAt(int col, int row, int count, uint8_t attrIndex) {
    for (int i = 0; i < count; ++i) Cell(col + i, row).attr = AttrTable[attrIndex];
}

// A second call with the same arguments restores the cells, as long as neither they nor the table
// entry changed in between.
void XorAttrAt(int col, int row, int count, uint8_t attrIndex) {
    for (int i = 0; i < count; ++i) Cell(col + i, row).attr ^= AttrTable[attrIndex];
}

void UseAttr(uint8_t attrIndex) { TextAttr = AttrTable[attrIndex]; }

std::string PadTo(std::string_view text, int width) {
    // Text shorter than width is copied whole and filled up by resize. Width must not be negative,
    // since the cast would turn it into a huge size.
    std::string s(text.substr(0, static_cast<size_t>(width)));
    s.resize(static_cast<size_t>(width), ' ');
    return s;
}

uint16_t GetCursorShape() { return PlatformGetCursorShape(); }
void SetCursorShape(uint16_t shape) { PlatformSetCursorShape(shape); }

// ---- Window stack and frames -----------------------------------------------------

const FrameChars FrameBlank = {' ', ' ', ' ', ' ', ' ', ' '};
const FrameChars FrameSingle = {0xB3, 0xC4, 0xDA, 0xBF, 0xC0, 0xD9};
const FrameChars FrameDouble = {0xBA, 0xCD, 0xC9, 0xBB, 0xC8, 0xBC};
const uint8_t* CurrentFrame = FrameSingle;

namespace {

struct WindowRecord {
    uint8_t cursorCol, cursorRow;  // within the window, 1-based
    uint8_t textAttr;
    uint16_t cursorShape;
    WindowRect window;
    ScreenCell* screen;
    const uint8_t* frame;
    WindowRecord* below;
};

WindowRecord* WindowStack = nullptr;
int StackDepth = 0;

}  // namespace

bool PushWindow() {
    // Taken with malloc, which reports a failure instead of ending the program.
    auto* rec = static_cast<WindowRecord*>(std::malloc(sizeof(WindowRecord)));
    if (rec == nullptr) return false;
    // Both blocks are taken before any shared state changes, so either failure leaves the stack
    // and its depth as they were.
    rec->screen = static_cast<ScreenCell*>(std::malloc(sizeof ScreenMem));
    if (rec->screen == nullptr) {
        std::free(rec);
        return false;
    }
    rec->cursorShape = GetCursorShape();
    rec->textAttr = TextAttr;
    rec->window = CurrentWindow;
    rec->cursorCol = static_cast<uint8_t>(WhereX());
    rec->cursorRow = static_cast<uint8_t>(WhereY());
    rec->frame = CurrentFrame;
    std::memcpy(rec->screen, ScreenMem, sizeof ScreenMem);
    rec->below = WindowStack;
    WindowStack = rec;
    ++StackDepth;
    return true;
}

void PopWindow() {
    WindowRecord* rec = WindowStack;
    if (rec == nullptr) return;
    std::memcpy(ScreenMem, rec->screen, sizeof ScreenMem);
    CurrentWindow = rec->window;
    CurrentFrame = rec->frame;
    // CurrentWindow has to be back first: GotoXY checks the position against it and places the
    // hardware cursor relative to it.
    GotoXY(rec->cursorCol, rec->cursorRow);
    SetCursorShape(rec->cursorShape);
    TextAttr = rec->textAttr;
    WindowStack = rec->below;
    --StackDepth;
    std::free(rec->screen);
    std::free(rec);
}

int WindowDepth() { return StackDepth; }

void DrawFrame(const FrameSpec& frame) {
    const uint8_t* set = frame.type == 0   ? FrameBlank
                         : frame.type == 1 ? FrameSingle
                         : frame.type == 2 ? FrameDouble
                                           : nullptr;
    if (set == nullptr) return;
    CurrentFrame = set;
    SetWindow(1, 1, ScreenCols, ScreenRows);
    TextAttr = AttrTable[frame.attr];
    const int w = frame.width;
    const int h = frame.height;
    // Holds one row of the box, both side characters included, so the inner width may be at most
    // ScreenCols.
    uint8_t line[ScreenCols + 2];
    // Bottom border first, then the top border with the title in it.
    line[0] = set[4];
    std::memset(line + 1, set[1], static_cast<size_t>(w));
    line[w + 1] = set[5];
    WriteAttrAt(frame.left, frame.top + h + 1, w + 2, line, frame.attr);
    const int t = static_cast<int>(frame.title.size());
    if (t >= 1 && t <= w) {
        // Title position counted from 1 with the corner as position 1.
        const int at = (w - t + 1) / 2 + 1;
        // With w = 9 and t = 4, at is 6 / 2 + 1 = 4, so the title fills line[3] to line[6], with
        // two border characters before it and three after.
        std::memcpy(line + at - 1, frame.title.data(), static_cast<size_t>(t));
    }
    line[0] = set[2];
    line[w + 1] = set[3];
    WriteAttrAt(frame.left, frame.top, w + 2, line, frame.attr);
    line[0] = set[0];
    std::memset(line + 1, ' ', static_cast<size_t>(w));
    line[w + 1] = set[0];
    for (int r = 1; r <= h; ++r) WriteAttrAt(frame.left, frame.top + r, w + 2, line, frame.attr);
    SetWindow(frame.left + 1, frame.top + 1, frame.left + w, frame.top + h);
}

// ---- Keys ------------------------------------------------------------------------

bool SpecialKey;
bool TextExpected;
KeyQueueRecord KeyQueue;
std::bitset<256> HotKeys;
void (*HelpHook)() = nullptr;
uint16_t HelpContext;

namespace {

constexpr uint8_t ExtendedBase = 128;
constexpr uint8_t LastShiftedScan = 127;
// Characters from here up may come with the scan code of an Alt key.
constexpr uint8_t FirstEightBitChar = 0x80;

// The one-byte positions wrap from 255 to 0 by themselves, matching the 256-byte buffer. Equal
// positions mean an empty queue, so at most 255 bytes may wait unread.
uint8_t TakeQueued() { return KeyQueue.bytes[KeyQueue.readPos++]; }

}  // namespace

uint8_t ReadKeyRaw() {
    BiosKey k = PlatformReadKey();
    // Clearing the character sends the key down the scan-code path below, making it the Alt key.
    if (k.ch >= FirstEightBitChar && k.scan != 0 && !TextExpected) k.ch = 0;
    if (k.ch == 0) {
        uint8_t scan = k.scan;
        while (scan == 0) scan = PlatformReadKey().ch;
        if (scan == ScanMouse) LastMouse = PlatformMouse();
        SpecialKey = true;
        // Scan code 59 becomes 187, which is F1; codes above 127 would overflow the byte and are
        // returned unchanged.
        return scan <= LastShiftedScan ? static_cast<uint8_t>(scan + ExtendedBase) : scan;
    }
    SpecialKey = k.ch <= 31 || k.ch == 127;
    return k.ch;
}

uint8_t GetKey() {
    if (KeyQueue.readPos == KeyQueue.writePos) {
        const uint8_t k = ReadKeyRaw();
        // SpecialKey is tested because a typed character can have the same code as a hot key: 187
        // may be F1 or a character.
        if (SpecialKey && HotKeys[k] && HelpHook != nullptr) {
            HelpHook();
            // Set again because the flag is shared and the hook may have changed it by reading
            // keys.
            SpecialKey = true;
            return Key::AfterHelp;
        }
        return k;
    }
    const uint8_t b = TakeQueued();
    if (b == 0) {
        SpecialKey = true;
        // Whoever queues a 0 must queue the key code right after it: this second byte is taken
        // without checking whether the queue is empty. Queued keys also bypass the hot-key test
        // above.
        return TakeQueued();
    }
    SpecialKey = false;
    return b;
}

void QueueKey(uint8_t b) { KeyQueue.bytes[KeyQueue.writePos++] = b; }

void QueueKeys(std::string_view bytes) {
    for (char c : bytes) QueueKey(static_cast<uint8_t>(c));
}

void WaitKey() {
    // A drag or a turn of the wheel is no key press; a click is.
    while (ReadKeyRaw() == Key::Mouse && SpecialKey && LastMouse.action != MouseAction::Click) {
    }
}

// ---- The mouse -------------------------------------------------------------------

MouseEvent LastMouse;

bool MouseWithin(int left, int top, int right, int bottom) {
    return LastMouse.col >= left && LastMouse.col <= right && LastMouse.row >= top && LastMouse.row <= bottom;
}

uint8_t MouseBoxKey(int left, int top, int right, int bottom) {
    switch (LastMouse.action) {
        case MouseAction::WheelUp: return Key::Up;
        case MouseAction::WheelDown: return Key::Down;
        case MouseAction::Click: return MouseWithin(left, top, right, bottom) ? 0 : Key::Esc;
        case MouseAction::Drag: return 0;
    }
    return 0;
}

uint8_t MouseItemKey(int hit, int current, int& lastClicked) {
    // With item 3 highlighted, a click on 5 returns 0 and stores 5; once the caller has
    // highlighted 5, another click there returns Enter. Because current is compared too, a click
    // on 5 after the highlight has moved elsewhere counts as a first click again. The comparison
    // must come before lastClicked is overwritten.
    const bool second = hit == current && hit == lastClicked;
    lastClicked = hit;
    return second ? Key::Enter : 0;
}
