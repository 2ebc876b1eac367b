// The screen toolkit: frames and titles, the window stack, the key reader and queue.
#include <gtest/gtest.h>

#include <cstring>

#include "screen/platform/headless.h"
#include "screen/toolkit.h"
#include "tests/support.h"

namespace {

class Toolkit : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetToolkit();
        std::memset(ScreenMem, 0, sizeof ScreenMem);
    }
};

// The top border of a box: how many horizontal lines stand before and after the title.
struct TitleCase {
    int width;
    std::string title;
    int before;  // -1: the title is not drawn
};

TEST_F(Toolkit, FrameTitleIsCentredInTheTopBorder) {
    const TitleCase cases[] = {
        {72, std::string(" H E L P ") + '\xC4', 30},
        {10, "ABCD", 2},
        {10, "ABCDEFGHIJK", -1},  // one longer than the inner width
        {8, " PDT ", 1},
    };
    for (const TitleCase& c : cases) {
        FrameSpec f{1, 4, 4, static_cast<uint8_t>(c.width), 3, AttrBox, c.title};
        DrawFrame(f);
        const std::string top = ScreenText(4, 4, c.width + 2);
        EXPECT_EQ(static_cast<uint8_t>(top.front()), 0xDA);
        EXPECT_EQ(static_cast<uint8_t>(top.back()), 0xBF);
        if (c.before < 0) {
            EXPECT_EQ(top.substr(1, static_cast<size_t>(c.width)), std::string(static_cast<size_t>(c.width), '\xC4'));
        } else {
            EXPECT_EQ(top.substr(1, static_cast<size_t>(c.before)), std::string(static_cast<size_t>(c.before), '\xC4'));
            EXPECT_EQ(top.substr(static_cast<size_t>(1 + c.before), c.title.size()), c.title);
        }
    }
    // The help box: 30 lines, the 10-character title (its last character a line), 32 lines.
    FrameSpec help{1, 4, 4, 72, 17, AttrBox, std::string(" H E L P ") + '\xC4'};
    DrawFrame(help);
    EXPECT_EQ(ScreenText(5, 4, 72), std::string(30, '\xC4') + " H E L P " + std::string(33, '\xC4'));
}

TEST_F(Toolkit, FrameDrawsBordersAndMakesTheInteriorTheWindow) {
    FrameSpec f{2, 10, 5, 4, 2, AttrBox, ""};
    DrawFrame(f);
    EXPECT_EQ(ScreenText(10, 5, 6), "\xC9\xCD\xCD\xCD\xCD\xBB");
    EXPECT_EQ(ScreenText(10, 6, 6), "\xBA    \xBA");
    EXPECT_EQ(ScreenText(10, 8, 6), "\xC8\xCD\xCD\xCD\xCD\xBC");
    EXPECT_EQ(ScreenMem[(6 - 1) * 80 + 10].attr, AttrTable[AttrBox]);
    EXPECT_EQ(CurrentWindow.left, 10);  // interior column 11, counted from 0
    EXPECT_EQ(CurrentWindow.top, 5);
    EXPECT_EQ(CurrentWindow.right, 13);
    EXPECT_EQ(CurrentWindow.bottom, 6);
    EXPECT_EQ(WhereX(), 1);
    EXPECT_EQ(WhereY(), 1);
    // Type 3 draws nothing.
    const std::string before = ScreenText(1, 20, 80);
    DrawFrame(FrameSpec{3, 1, 20, 10, 1, AttrBox, ""});
    EXPECT_EQ(ScreenText(1, 20, 80), before);
}

TEST_F(Toolkit, PopRestoresEverythingPushSaved) {
    WriteAttrAt(1, 1, "before", AttrNormal);
    SetWindow(5, 5, 20, 10);
    GotoXY(3, 2);
    UseAttr(AttrEdit);
    SetCursorShape(0x0607);
    const uint8_t* frameBefore = CurrentFrame;
    ASSERT_TRUE(PushWindow());
    DrawFrame(FrameSpec{frameBefore == FrameSingle ? uint8_t{2} : uint8_t{1}, 1, 1, 30, 10, AttrBox, "T"});
    WriteText("scribble");
    SetCursorShape(CursorHidden);
    UseAttr(AttrBox);
    PopWindow();
    EXPECT_EQ(ScreenText(1, 1, 6), "before");
    EXPECT_EQ(ScreenMem[0].attr, AttrTable[AttrNormal]);
    EXPECT_EQ(CurrentWindow.left, 4);
    EXPECT_EQ(CurrentWindow.bottom, 9);
    EXPECT_EQ(WhereX(), 3);
    EXPECT_EQ(WhereY(), 2);
    EXPECT_EQ(TextAttr, AttrTable[AttrEdit]);
    EXPECT_EQ(GetCursorShape(), 0x0607);
    EXPECT_EQ(CurrentFrame, frameBefore);
    EXPECT_EQ(WindowDepth(), 0);
    PopWindow();  // an empty stack: nothing happens
    EXPECT_EQ(ScreenText(1, 1, 6), "before");
}

TEST_F(Toolkit, WriteAtWithCountZeroChangesNothing) {
    WriteAttrAt(1, 3, "abc", AttrNormal);
    const uint8_t x = 'x';
    WriteAt(1, 3, 0, &x);
    EXPECT_EQ(ScreenText(1, 3, 3), "abc");
    XorAttrAt(1, 3, 3, AttrBright);
    XorAttrAt(1, 3, 3, AttrBright);
    EXPECT_EQ(ScreenMem[2 * 80].attr, AttrTable[AttrNormal]);
}

TEST_F(Toolkit, TextWrapsAndScrollsInsideTheWindow) {
    SetWindow(1, 1, 4, 2);
    UseAttr(AttrNormal);
    WriteText("abcdefghij");  // fills two rows, scrolls once
    EXPECT_EQ(ScreenText(1, 1, 4), "efgh");
    EXPECT_EQ(ScreenText(1, 2, 4), "ij  ");
    EXPECT_EQ(ScreenText(5, 1, 1), std::string(1, '\0'));  // outside the window: untouched
    GotoXY(1, 1);
    InsLine();
    EXPECT_EQ(ScreenText(1, 1, 4), "    ");
    EXPECT_EQ(ScreenText(1, 2, 4), "efgh");
}

// Keyboard reports and the key codes they become.
struct KeyCase {
    BiosKey in;
    uint8_t code;
    bool special;
};

TEST_F(Toolkit, KeysBecomeTheProgramsCodes) {
    const KeyCase cases[] = {
        {{4, 32}, 4, true},     // Ctrl-D
        {{0, 18}, 146, true},   // Alt-E
        {{0, 83}, 211, true},   // Del
        {{0, 59}, 187, true},   // F1
        {{0, 112}, 240, true},  // Alt-F9
        {{0, 133}, 133, true},  // F11: scan codes above 127 stay as they are
        {{'a', 30}, 'a', false},
        {{13, 28}, 13, true},
        {{127, 14}, 127, true},
    };
    for (const KeyCase& c : cases) {
        HeadlessPushKey(c.in);
        EXPECT_EQ(GetKey(), c.code);
        EXPECT_EQ(SpecialKey, c.special) << int(c.code);
    }
    // A scan code of 0 means the next report holds the scan code.
    HeadlessPushKey({0, 0});
    HeadlessPushKey({72, 0});
    EXPECT_EQ(GetKey(), 200);
}

TEST_F(Toolkit, QueuedKeysComeFirstAndBypassTheHotKeys) {
    static int helpShown;
    helpShown = 0;
    HelpHook = [] { ++helpShown; };
    HotKeys.set(187);
    QueueKeys(std::string("\0\x92 ", 3));
    QueueKey(0);
    QueueKey(187);
    HeadlessPushKey({'z', 0});
    EXPECT_EQ(GetKey(), 146);
    EXPECT_TRUE(SpecialKey);
    EXPECT_EQ(GetKey(), 32);
    EXPECT_FALSE(SpecialKey);
    EXPECT_EQ(GetKey(), 187);  // from the queue: not a hot key
    EXPECT_EQ(helpShown, 0);
    EXPECT_EQ(GetKey(), 'z');
    // From the keyboard, a hot key calls the hook and reads as 255.
    HeadlessPushKey({0, 59});
    EXPECT_EQ(GetKey(), 255);
    EXPECT_TRUE(SpecialKey);
    EXPECT_EQ(helpShown, 1);
    // Without a hook F1 is an ordinary special key.
    HelpHook = nullptr;
    HeadlessPushKey({0, 59});
    EXPECT_EQ(GetKey(), 187);
}

TEST_F(Toolkit, PadToCutsAndFills) {
    EXPECT_EQ(PadTo("ABCDEFGHIJKL", 8), "ABCDEFGH");
    EXPECT_EQ(PadTo("", 3), "   ");
    EXPECT_EQ(PadTo("ab", 4), "ab  ");
}

}  // namespace
