// The commands of the problem's parameters besides its shape: the permissions dialog
// on the piece palette, the Num limit picked from a list, and the file name and the
// comment edited in place in their status fields.
#include "shell/palette.h"
#include "shell/params.h"

#include "model/params.h"
#include "model/pieces.h"
#include "screen/cp437.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"

uint8_t AllowCursor;

namespace {

// The Num list: twelve items of a length byte and two characters, below "Num".
constexpr int NumItemWidth = 2;
constexpr uint8_t NumListLeft = 28, NumListTop = 5;

// True while at least one piece may be used.
bool AnyPieceAllowed() {
    for (const PieceEntry& p : PieceTable)
        if (p.blocked == 0) return true;
    return false;
}

// The key a mouse event stands for in the permissions dialog: a click on a piece
// highlights it and is Space on it, a click elsewhere is Esc, the wheel is Up or Down.
uint8_t AllowMouseKey() {
    if (LastMouse.action != MouseAction::Click) return MouseBoxKey(1, 1, ScreenCols, ScreenRows);
    const int piece = PalettePieceAt(LastMouse.col, LastMouse.row);
    if (piece < 0) return Key::Esc;
    AllowCursor = static_cast<uint8_t>(piece);
    return Key::Space;
}

// Enter and Esc, the keys that end the field editors.
std::bitset<256> EnterOrEsc() {
    std::bitset<256> keys;
    keys.set(Key::Enter);
    keys.set(Key::Esc);
    return keys;
}

}  // namespace

// Moves the highlight over the palette and flips permissions until Enter or Esc with
// at least one piece allowed.
void RunAllowDialog() {
    for (;;) {
        HighlightLetters = std::string(1, PieceTable[AllowCursor].letter);
        DrawPalette();
        uint8_t k = GetKey();
        bool special = SpecialKey;
        if (special && k == Key::Mouse) {
            k = AllowMouseKey();
            special = k != Key::Space;  // the ordinary key Space
        }
        if (!special) {
            if (k == Key::Space) PieceTable[AllowCursor].blocked = PieceTable[AllowCursor].blocked != 0 ? 0 : 1;
            continue;
        }
        switch (k) {
            case Key::Left:
            case Key::Up: AllowCursor = static_cast<uint8_t>((AllowCursor + PieceCount - 1) % PieceCount); break;
            case Key::Right:
            case Key::Down: AllowCursor = static_cast<uint8_t>((AllowCursor + 1) % PieceCount); break;
            case Key::F10:
                for (PieceEntry& p : PieceTable) p.blocked = 0;
                break;
            case Key::Enter:
            case Key::Esc:
                if (AnyPieceAllowed()) {
                    HighlightLetters.clear();
                    DrawPalette();
                    return;
                }
                break;
            default: break;
        }
    }
}

// Picks the Num limit from the list " 1" to "12"; Esc keeps the highlighted value too.
void RunNumDialog() {
    uint8_t items[MaxNumLimit * (NumItemWidth + 1)];
    for (int i = 0; i < MaxNumLimit; ++i) {
        const int n = i + 1;
        uint8_t* item = items + i * (NumItemWidth + 1);
        item[0] = NumItemWidth;
        item[1] = static_cast<uint8_t>(n < 10 ? ' ' : '0' + n / 10);
        item[2] = static_cast<uint8_t>('0' + n % 10);
    }
    PickListSpec spec{static_cast<uint8_t>(PickSaveScreen | PickLengthBytes),
                      NumLimit,
                      MaxNumLimit,
                      FrameSpec{1, NumListLeft, NumListTop, NumItemWidth, MaxNumLimit, AttrBox, ""},
                      AttrEdit,
                      AttrEdit,
                      items};
    const int picked = PickList(spec);
    if (picked >= 1 && picked <= MaxNumLimit) NumLimit = static_cast<uint8_t>(picked);
    ShowSquares();
}

// Edits the file name in its field in capitals; an extension typed is dropped. The
// characters typed become the UTF-8 name of the file.
void EditFileName() {
    SetWindow(1, 1, ScreenCols, ScreenRows);
    ShowFileName();
    EditLine(FileNameCol, FileNameRow, FileNameWidth, EnterOrEsc(), true, AttrNormal);
    if (LastKey != Key::Esc) FileName = Cp437ToUtf8(EditResult);
    const size_t point = FileName.find('.');
    if (point != std::string::npos) FileName.resize(point);
    ShowFileName();
}

// Edits the comment in its field; Esc restores the previous comment.
void EditComment() {
    SetWindow(1, 1, ScreenCols, ScreenRows);
    ShowComment();
    EditLine(CommentCol, CommentRow, CommentWidth, EnterOrEsc(), false, AttrNormal);
    if (LastKey != Key::Esc) Comment = EditResult;
    ShowComment();
}
