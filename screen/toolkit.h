// The screen toolkit: direct output into the screen cells with attributes taken from
// a table, a stack of saved screens, framed boxes, the terminal-style text output of
// a current window, and key input with the program's key codes, a queue through
// which the program feeds keys to itself and the help hot keys; mouse events come
// among the keys, and each dialog turns them into the keys they stand for.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/platform.h"

// ---- Attributes ----------------------------------------------------------------

// 16 attribute bytes addressed by index 1-16; entries 1-5 are the colours in use.
constexpr int AttrTableSize = 16;
extern uint8_t AttrTable[AttrTableSize + 1];  // [0] unused

// Attribute indexes of the colours in use once start-up has set them.
constexpr uint8_t AttrEdit = 1;       // 1Ah light green on blue: highlighted rows, edit fields
constexpr uint8_t AttrGreen = 2;      // 20h black on green
constexpr uint8_t AttrNormal = 3;     // 6Eh yellow on brown: the main screen
constexpr uint8_t AttrBox = 4;        // 71h blue on light grey: menu highlight, boxes, help
constexpr uint8_t AttrBright = 5;     // 6Fh white on brown: position column, indicator

// ---- Video state ---------------------------------------------------------------

extern bool ColourDisplay;       // false in the monochrome layout
extern uint16_t EditCursorShape; // the line editor's cursor: 0208h colour, 0204h mono
extern uint8_t TextAttr;         // the current text attribute

// Reads the video mode and chooses the colour or the monochrome layout.
void InitVideo();

// ---- Direct output (1-based absolute columns and rows; no bounds checks) ---------

// Puts count characters from (col, row) to the right, attributes unchanged.
void WriteAt(int col, int row, int count, const uint8_t* chars);
void WriteAt(int col, int row, std::string_view text);
// As WriteAt, and sets those cells' attribute to AttrTable[attrIndex].
void WriteAttrAt(int col, int row, int count, const uint8_t* chars, uint8_t attrIndex);
void WriteAttrAt(int col, int row, std::string_view text, uint8_t attrIndex);
// Puts 80 characters into the whole row with the current text attribute.
void WriteRow(int row, const uint8_t* chars80);
// Sets the attribute of count cells, characters unchanged.
void SetAttrAt(int col, int row, int count, uint8_t attrIndex);
// Exclusive-ors the attribute of count cells with AttrTable[attrIndex].
void XorAttrAt(int col, int row, int count, uint8_t attrIndex);
// Current text attribute := AttrTable[attrIndex].
void UseAttr(uint8_t attrIndex);
// The text cut or filled with spaces on the right to exactly width characters.
std::string PadTo(std::string_view text, int width);
uint16_t GetCursorShape();
void SetCursorShape(uint16_t shape);
inline uint16_t Min(uint16_t a, uint16_t b) { return a < b ? a : b; }
inline uint16_t Max(uint16_t a, uint16_t b) { return a > b ? a : b; }

// ---- The current window and text output through it -----------------------------

// The current window: corners counted from 0 (column, row), inclusive.
struct WindowRect {
    uint8_t left, top, right, bottom;
};
extern WindowRect CurrentWindow;

// Makes the rectangle (1-based absolute, inclusive) the current window; the cursor
// goes to its top-left.
void SetWindow(int left, int top, int right, int bottom);
// Moves the cursor within the current window (1-based within it).
void GotoXY(int col, int row);
int WhereX();
int WhereY();
// Clears the current window with the current text attribute; cursor to its top-left.
void ClrScr();
// Inserts a blank line at the cursor row, pushing the rows below down within the window.
void InsLine();
// Writes text at the cursor with the current attribute, wrapping after the window's
// last column and scrolling the window up at its bottom.
void WriteText(std::string_view text);
// Cursor to column 1 of the next row, scrolling the window at its bottom.
void WriteLn();

// ---- Window stack and frames -----------------------------------------------------

// The frame character sets, in the order vertical, horizontal, top-left, top-right,
// bottom-left, bottom-right.
using FrameChars = uint8_t[6];
extern const FrameChars FrameBlank, FrameSingle, FrameDouble;
extern const uint8_t* CurrentFrame;

struct FrameSpec {
    uint8_t type;  // 0 blank, 1 single line, 2 double line
    uint8_t left, top;
    uint8_t width, height;  // inner size
    uint8_t attr;           // AttrTable index
    std::string title;      // code page 437 bytes; empty for none
};

// Saves the screen and the output state; false, with nothing saved, when memory fails.
bool PushWindow();
// Restores the top saved screen and drops it; nothing when the stack is empty.
void PopWindow();
// The number of saved screens on the stack.
int WindowDepth();
// Draws the box, makes its interior the current window, cursor at its top-left.
void DrawFrame(const FrameSpec& frame);

// ---- Keys ----------------------------------------------------------------------

// Key codes: ordinary characters keep their code; control characters too, with
// SpecialKey set; extended keys are 128 + scan code with SpecialKey set.
namespace Key {
constexpr uint8_t CtrlC = 3, CtrlD = 4, Backspace = 8, CtrlEnter = 10, Enter = 13, Esc = 27, Space = 32;
constexpr uint8_t AltQ = 144, AltW = 145, AltE = 146, AltR = 147, AltT = 148, AltY = 149, AltU = 150,
                  AltI = 151, AltO = 152, AltP = 153, AltA = 158, AltS = 159, AltD = 160, AltF = 161,
                  AltG = 162, AltH = 163, AltJ = 164, AltK = 165, AltL = 166, AltZ = 172, AltX = 173,
                  AltC = 174, AltV = 175, AltB = 176, AltN = 177, AltM = 178;
constexpr uint8_t F1 = 187, F2 = 188, F3 = 189, F4 = 190, F5 = 191, F6 = 192, F7 = 193, F8 = 194,
                  F9 = 195, F10 = 196;
constexpr uint8_t Home = 199, Up = 200, PgUp = 201, Left = 203, Right = 205, End = 207, Down = 208,
                  PgDn = 209, Ins = 210, Del = 211, AltF9 = 240;
constexpr uint8_t AfterHelp = 255;  // what GetKey returns after the help screen closed
constexpr uint8_t Mouse = 128 + ScanMouse;  // a mouse event, told by LastMouse
}  // namespace Key

extern bool SpecialKey;
// True while a line editor takes typed text: a key that is both a character and an
// Alt key (see BiosKey) is then the character, else the Alt key.
extern bool TextExpected;

// 256 bytes with one-byte read and write positions; a 0 byte means the next byte is a
// special key code.
struct KeyQueueRecord {
    uint8_t bytes[256];
    uint8_t readPos, writePos;
};
extern KeyQueueRecord KeyQueue;
extern std::bitset<256> HotKeys;
extern void (*HelpHook)();
extern uint16_t HelpContext;

// Reads one key from the keyboard; neither the queue nor the hot keys are involved.
uint8_t ReadKeyRaw();
// The key reader used everywhere: the queue first, else the keyboard with hot keys.
uint8_t GetKey();
void QueueKey(uint8_t b);
void QueueKeys(std::string_view bytes);
// Waits for one key (or a click) with ReadKeyRaw and discards it.
void WaitKey();

// ---- The mouse -------------------------------------------------------------------

// The mouse event of the last Key::Mouse read.
extern MouseEvent LastMouse;

// True when the last mouse event lies in the rectangle (1-based absolute, inclusive).
bool MouseWithin(int left, int top, int right, int bottom);
// The key a mouse event stands for in a dialog whose box covers the rectangle: the
// wheel is Up or Down, a click outside the box Esc; 0 for anything else (a click in
// the box is the dialog's to place).
uint8_t MouseBoxKey(int left, int top, int right, int bottom);
// A click on item hit of a list whose highlighted item is current, lastClicked
// being the item the list's previous click fell on: Enter when this is a second
// click on the highlighted item, else 0 (and the caller highlights hit).
uint8_t MouseItemKey(int hit, int current, int& lastClicked);

// ---- Line editor and pick list ----------------------------------------------------

extern std::string EditResult;
extern uint8_t LastKey;
extern bool InsertMode;

// Edits a field of length cells at (col, row) within the current window, starting
// from the characters the screen shows there. Ends on a key of terminators or Esc.
void EditLine(int col, int row, int length, const std::bitset<256>& terminators, bool upperCase,
              uint8_t attrIndex);

// Pick-list flags.
constexpr uint8_t PickKeepCase = 1;
constexpr uint8_t PickEditOnEnter = 2;
constexpr uint8_t PickSaveScreen = 4;
constexpr uint8_t PickLengthBytes = 8;
constexpr uint8_t PickEditFirstRow = 16;

struct PickListSpec {
    uint8_t flags;
    uint8_t initial;  // 1-based; 0 means the last item
    uint8_t count;    // 1-255
    FrameSpec frame;  // inner width = item width, inner height = rows shown at most
    uint8_t editAttr;
    uint8_t highlightAttr;
    uint8_t* items;   // count items of width characters (with flag 8 each after a length byte)
};

// Shows the list and returns the 1-based number of the item highlighted when it ended.
int PickList(const PickListSpec& spec);
