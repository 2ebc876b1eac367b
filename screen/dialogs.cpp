// The two reusable dialogs of the toolkit: the line editor, which edits a field of
// screen cells in place and reads its result back from them, and the pick list, a
// framed, scrollable list of fixed-width items that returns the number of the item
// chosen and can edit an item in place, by keys or by the mouse.
#include <vector>

#include "screen/toolkit.h"

std::string EditResult;
uint8_t LastKey;
bool InsertMode = true;

namespace {

constexpr uint8_t ArrowUp = 0x18;
constexpr uint8_t ArrowDown = 0x19;

inline ScreenCell& Cell(int col, int row) { return ScreenMem[(row - 1) * ScreenCols + (col - 1)]; }

// Capital of a letter a-z; every other code unchanged.
uint8_t Capital(uint8_t k) { return k >= 'a' && k <= 'z' ? static_cast<uint8_t>(k - 'a' + 'A') : k; }

// The text with its trailing spaces dropped.
std::string TrimRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The count characters of the screen from (col, row) to the right.
std::string ScreenText(int col, int row, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(Cell(col + i, row).ch);
    return s;
}

}  // namespace

// Edits the field in place; the screen cells are the text being edited.
void EditLine(int col, int row, int length, const std::bitset<256>& terminators, bool upperCase,
              uint8_t attrIndex) {
    const WindowRect savedWindow = CurrentWindow;
    const int savedX = WhereX();
    const int savedY = WhereY();
    const uint16_t savedShape = GetCursorShape();
    SetCursorShape(EditCursorShape);

    // The field's row becomes the window, so that cursor column p is field position p.
    const int absCol = CurrentWindow.left + col;
    const int absRow = CurrentWindow.top + row;
    SetWindow(absCol, absRow, absCol + length - 1, absRow);

    std::vector<uint8_t> savedAttrs(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) savedAttrs[static_cast<size_t>(i)] = Cell(absCol + i, absRow).attr;
    SetAttrAt(absCol, absRow, length, attrIndex);

    // Field position p (1-based) is screen column absCol + p - 1.
    auto at = [&](int p) -> ScreenCell& { return Cell(absCol + p - 1, absRow); };
    int p = 1;
    uint8_t k = 0;
    const bool savedTextExpected = TextExpected;
    TextExpected = true;
    for (;;) {
        GotoXY(p, 1);
        k = GetKey();
        if (upperCase) k = Capital(k);
        if (SpecialKey) {
            if (terminators[k] || k == Key::Esc) break;
            switch (k) {
                case Key::Left:
                    if (p > 1) --p;
                    break;
                case Key::Right:
                    if (p < length) ++p;
                    break;
                case Key::Backspace:
                    // Left then Del, except on the last cell holding a character, which
                    // is deleted where the cursor stands.
                    if (p > 1) {
                        if (p < length || at(p).ch == ' ') {
                            QueueKey(0);
                            QueueKey(Key::Left);
                        }
                        QueueKey(0);
                        QueueKey(Key::Del);
                    }
                    break;
                case Key::Del:
                    for (int i = p; i < length; ++i) at(i).ch = at(i + 1).ch;
                    at(length).ch = ' ';
                    break;
                case Key::Ins: InsertMode = !InsertMode; break;
                case Key::Home: p = 1; break;
                case Key::End: p = length; break;
                default: break;
            }
        } else {
            if (InsertMode)
                for (int i = length; i > p; --i) at(i).ch = at(i - 1).ch;
            at(p).ch = k;
            if (p < length) ++p;
        }
    }

    TextExpected = savedTextExpected;
    LastKey = k;
    SetCursorShape(savedShape);
    CurrentWindow = savedWindow;
    GotoXY(savedX, savedY);
    EditResult = TrimRight(ScreenText(absCol, absRow, length));
    for (int i = 0; i < length; ++i) Cell(absCol + i, absRow).attr = savedAttrs[static_cast<size_t>(i)];
}

namespace {

// The state of one running pick list.
struct PickState {
    const PickListSpec* spec;
    FrameSpec frame;  // the caller's frame with the inner height cut to the rows shown
    int width;        // item width
    int count;        // items
    int visible;      // rows shown
    int top, bottom;  // the items on the first and the last row
    int row;          // the highlighted row, 1-based within the interior
    int clicked;      // the item the last click fell on, 0 for none
};

// The characters of item i (1-based) in the caller's array.
uint8_t* ItemChars(const PickState& s, int i) {
    const bool lengthBytes = (s.spec->flags & PickLengthBytes) != 0;
    const int stride = s.width + (lengthBytes ? 1 : 0);
    return s.spec->items + (i - 1) * stride + (lengthBytes ? 1 : 0);
}

// Puts item i's characters on interior row r.
void DrawItem(const PickState& s, int i, int r) { WriteAt(s.frame.left + 1, s.frame.top + r, s.width, ItemChars(s, i)); }

// Draws the items top to bottom, one per row.
void DrawItems(const PickState& s) {
    for (int i = s.top; i <= s.bottom; ++i) DrawItem(s, i, i - s.top + 1);
}

// Recomputes the last item shown from the first and draws every row.
void RedrawAll(PickState& s) {
    s.bottom = Min(static_cast<uint16_t>(s.count), static_cast<uint16_t>(s.top + s.visible - 1));
    DrawItems(s);
}

// The arrows on the right border while the list is longer than the box.
void DrawScrollMarks(const PickState& s) {
    if (s.count <= s.visible) return;
    const int col = s.frame.left + s.width + 1;
    const uint8_t up = s.top > 1 ? ArrowUp : CurrentFrame[0];
    const uint8_t down = s.bottom < s.count ? ArrowDown : CurrentFrame[0];
    WriteAt(col, s.frame.top + 1, 1, &up);
    WriteAt(col, s.frame.top + s.visible, 1, &down);
}

// Edits the highlighted item in place and writes the edited text back into the array.
void EditItem(const PickState& s) {
    SetAttrAt(s.frame.left + 1, s.frame.top + s.row, s.width, s.spec->highlightAttr);
    std::bitset<256> enterOnly;
    enterOnly.set(Key::Enter);
    EditLine(1, s.row, s.width, enterOnly, (s.spec->flags & PickKeepCase) == 0, s.spec->editAttr);
    const std::string edited = ScreenText(s.frame.left + 1, s.frame.top + s.row, s.width);
    uint8_t* item = ItemChars(s, s.top + s.row - 1);
    for (int i = 0; i < s.width; ++i) item[i] = static_cast<uint8_t>(edited[static_cast<size_t>(i)]);
}

// The key a mouse event stands for in the list: the wheel moves the highlight, a
// click outside the box is Esc, a second click on the highlighted item Enter. Any
// other click on an item highlights it; one on a scroll mark highlights the row it
// stands on and stands for the arrow key that scrolls the list on from there.
uint8_t MouseKey(PickState& s) {
    const int left = s.frame.left, top = s.frame.top;
    const int right = left + s.width + 1;
    const uint8_t k = MouseBoxKey(left, top, right, top + s.visible + 1);
    if (k != 0 || LastMouse.action != MouseAction::Click) return k;
    const int r = LastMouse.row - top;
    if (r < 1 || r > s.visible || LastMouse.col == left) return 0;
    if (LastMouse.col == right) {
        if (s.count <= s.visible) return 0;
        if (r == 1 && s.top > 1) {
            s.row = 1;
            return Key::Up;
        }
        if (r == s.visible && s.bottom < s.count) {
            s.row = s.visible;
            return Key::Down;
        }
        return 0;
    }
    const int hit = s.top + r - 1;
    const uint8_t enter = MouseItemKey(hit, s.top + s.row - 1, s.clicked);
    s.row = r;
    return enter;
}

}  // namespace

// Runs the list until Enter, Esc or Del and returns the highlighted item's number.
int PickList(const PickListSpec& spec) {
    PickState s{};
    s.spec = &spec;
    s.frame = spec.frame;
    s.width = spec.frame.width;
    s.count = spec.count;
    s.visible = Min(spec.frame.height, spec.count);
    s.frame.height = static_cast<uint8_t>(s.visible);

    const bool saveScreen = (spec.flags & PickSaveScreen) != 0;
    uint16_t savedShape = 0;
    if (saveScreen) {
        // Without memory to save the screen the list is not shown; callers see it
        // ended by Esc on no item, and so change nothing.
        if (!PushWindow()) {
            LastKey = Key::Esc;
            EditResult.clear();
            return 0;
        }
    } else {
        savedShape = GetCursorShape();
    }
    SetCursorShape(CursorHidden);
    DrawFrame(s.frame);

    int initial = spec.initial == 0 || spec.initial > spec.count ? spec.count : spec.initial;
    s.top = 1;
    s.bottom = s.visible;
    while (initial > s.bottom) {
        ++s.top;
        ++s.bottom;
    }
    s.row = initial - s.top + 1;
    DrawItems(s);

    int result = 0;
    const int rowCol = s.frame.left + 1;
    for (;;) {
        DrawScrollMarks(s);
        SetAttrAt(rowCol, s.frame.top + s.row, s.width, spec.highlightAttr);
        result = s.top + s.row - 1;
        uint8_t k = GetKey();
        SetAttrAt(rowCol, s.frame.top + s.row, s.width, s.frame.attr);
        if (SpecialKey && k == Key::Mouse) k = MouseKey(s);
        LastKey = (spec.flags & PickKeepCase) != 0 ? k : Capital(k);
        if (!SpecialKey) continue;

        bool accept = false;
        bool edited = false;
        switch (k) {
            case Key::Up:
                if (s.row > 1) {
                    --s.row;
                } else if (s.top > 1) {
                    GotoXY(1, 1);
                    InsLine();
                    --s.top;
                    --s.bottom;
                    DrawItem(s, s.top, 1);
                }
                break;
            case Key::Down:
                if (s.row < s.visible) {
                    ++s.row;
                } else if (s.bottom < s.count) {
                    GotoXY(1, s.visible);
                    WriteLn();
                    ++s.top;
                    ++s.bottom;
                    DrawItem(s, s.bottom, s.visible);
                }
                break;
            case Key::PgUp:
                if (s.row > 1) {
                    s.row = 1;
                } else if (s.top > 1) {
                    s.top = s.visible >= s.top ? 1 : s.top - s.visible;
                    RedrawAll(s);
                }
                break;
            case Key::PgDn:
                if (s.row < s.visible) {
                    s.row = s.visible;
                } else if (s.bottom < s.count) {
                    s.bottom = Min(static_cast<uint16_t>(s.count), static_cast<uint16_t>(s.bottom + s.visible));
                    s.top = s.bottom - s.visible + 1;
                    RedrawAll(s);
                }
                break;
            case Key::Home:
                s.row = 1;
                s.top = 1;
                RedrawAll(s);
                break;
            case Key::End:
                s.row = s.visible;
                if (s.count > s.visible) s.top = s.count - s.visible + 1;
                RedrawAll(s);
                break;
            case Key::Enter:
                if ((spec.flags & PickEditOnEnter) != 0 || ((spec.flags & PickEditFirstRow) != 0 && s.row == 1)) {
                    EditItem(s);
                    edited = true;
                } else {
                    accept = true;
                }
                break;
            case Key::Esc:
            case Key::Del: accept = true; break;
            default: break;
        }
        if (edited) break;
        if (accept) {
            const uint8_t* item = ItemChars(s, result);
            EditResult = TrimRight(std::string(item, item + s.width));
            break;
        }
    }
    if (saveScreen) PopWindow();
    else SetCursorShape(savedShape);
    return result;
}
