// The context help screens: one page of text for each command, shown in a framed box
// over whatever is on the screen when F1 or Alt-H is pressed and taken away again by
// the next key; and the credit lines of the main page, kept scrambled in a store of
// their own and unscrambled once at start-up.
#include "shell/help.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>

#include "print/settings.h"
#include "screen/toolkit.h"
#include "solver/store.h"

namespace {

// ---- The help window ------------------------------------------------------------

// The box: single line, columns 4-77, rows 4-22; its interior (columns 5-76, rows
// 5-21) is the window the page is written in.
constexpr uint8_t HelpFrameType = 1;
constexpr uint8_t HelpLeft = 4, HelpTop = 4;
constexpr uint8_t HelpWidth = 72, HelpHeight = 17;
constexpr const char* HelpTitle = " H E L P \xC4";

// The version line on row 1: the name at the left, the date one cell before the border.
constexpr const char* VersionText = "QUADRELLO 92-10-01 ";
constexpr int VersionWidenAt = 10;

// The credit lines on rows 2-4 of the main page, centred in this width.
constexpr int CreditWidth = 71;
constexpr int FirstCreditRow = 2;
constexpr int CreditLineCount = 3;

// HelpContext values the help screen tells apart.
constexpr uint16_t NoHelp = 0;
constexpr uint16_t MainPage = 1;
constexpr uint16_t SearchPage = 2;
constexpr uint16_t SettingsPage = 11;
constexpr uint16_t LastPage = 11;

// One line of a page: the interior row it starts on and its text (code page 437).
struct HelpLine {
    int row;
    const char* text;
};

// clang-format off

// Page 1, the main loop: the rows below the credit lines. Rows 5-7 depend on whether
// there are solutions to browse.
constexpr HelpLine MainNoSolutions[] = {
    {5, "QUADRELLO covers arbitrary shapes with the standard set of five-square "},
    {6, "pieces. Constraints can be set according to the used pieces as well as "},
    {7, "their count. Integrated examples show the functionality of the program."},
};
constexpr HelpLine MainWithSolutions[] = {
    {5, "  The solutions can be showed using PageUp and PageDown keys. If the "},
    {6, "  shape doesn't fit the area, it can be moved using Up or Down key. "},
    {7, "  The white diamond shows the current position in solution's buffer."},
};
// Page 1, the main loop: the rule and the command keys.
constexpr HelpLine MainKeys[] = {
    {8,  "-----------------------------------------------------------------------"},
    {9,  "AltE - Edit  the current shape        CtlD - Show previous example     "},
    {10, "AltS - Save  the current data         AltD - Show next example         "},
    {11, "AltL - Load  a \".pdt\" file            AltM - Make it (solve)           "},
    {12, "AltB - Bin   load a \".bin\" file       AltF - Edit the save file name   "},
    {13, "AltA - Allow/prohibite pieces         AltC - Edit the comment          "},
    {14, "F10  - Reset except Allowed           AltN - Max.count of usable pieces"},
    {15, "AltI - Ignore \xAB of symmetric sol.     AltP - Print the shape & solution"},
    {16, "AltX - Exit"},
};

// Page 2, the search: the running elapsed clock shows through after the arrow of row 4.
constexpr HelpLine SearchLines[] = {
    {4,  "                 Elapsed time ->          "},
    {6,  "    You can break this process pressing CTRL/C at any time."},
    {8,  "         ESC breaks it just after the next solution. "},
    {10, " Recommended reading on the subject:"},
    {11, " S. W. Golomb: Polyominoes. New York: Charles Scribner's Sons, 1965."},
    {12, " Russian translation: Polimino. Moscow: Mir, 1975."},
    {13, " There is a lot of articles in Recreational Mathematics Magazine,"},
    {14, " New Scientist and American Mathematical Monthly."},
};

// Page 3, the Num dialog.
constexpr HelpLine NumLines[] = {
    {3, " You needn't fill the entire shape with pieces.  The NUM parameter "},
    {4, " defines how many pieces should be used... "},
};

// Page 4, the Bin command.
constexpr HelpLine BinLines[] = {
    {3, "The BIN option loads the description of the problem including solutions "},
    {5, "from the current directory.  The file should be created using PRINT/BIN "},
    {7, "option. "},
};

// Page 5, the Load command.
constexpr HelpLine LoadLines[] = {
    {3,  "The LOAD option loads the problem from the current directory. You can  "},
    {4,  "create the file with any simple text editor. "},
    {5,  "You can use characters "},
    {6,  " \":\"   - to prefix the count of usable pieces"},
    {7,  " \"~\"   - to prefix the names of disabled pieces "},
    {8,  " e.g.    :8 ~XW  means use only 8 pieces except of X and W"},
    {10, "Every other input line containig two or more different characters"},
    {11, "(except of spaces) will be treated as a comment. First 16 characters"},
    {12, "of the last comment line are accepted. The rest of the input lines "},
    {13, "describe the problem shape. Use options DATA and SAVE to create an"},
    {14, "example file and study it."},
};

// Page 6, the shape editor.
constexpr HelpLine EditorLines[] = {
    {3,  " Cursor keys move the cursor inside the rectangular edit area."},
    {5,  " SPACE -  toggle the current square of the edited shape "},
    {6,  " ENTER -  make a copy of the current line     F5 - X axis reflection"},
    {7,  " F10   -  clear the entire edit area          F6 - Y axis reflection"},
    {8,  " ESC   -  leave the edit area                 F7 - rotate 90\xF8"},
    {10, "               Pay attention to the sum of green squares ! "},
    {12, " Prefer tall shapes for minimizing the elapsed time. Put wide shapes   "},
    {13, " rotated by 90\xF8. Filling wide shapes is very time-consuming, the rota-"},
    {14, " tion may decrease the total amount of the time needed 10-50 times!"},
    {15, " Compare \"wide hex 9x8\" and \"tall hex 8x9\", both included in Data."},  // entries 10, 11
};

// Page 7, the print menu.
constexpr HelpLine PrintLines[] = {
    {3,  "The PRINT option shows how can you hard copy the solutions."},
    {5,  "ASCII  -  solutions created as ASCII file, every piece is marked by its"},
    {6,  "          character"},
    {7,  "BIN    -  the complete description of the problem including solutions  "},
    {8,  "          is stored to some special coded file with .BIN extension. "},
    {9,  "          You can load the .BIN files using the BIN option... "},
    {10, "EPSON  -  solutions created as graphic sequences for EPSON printers "},
    {11, "HPLJ2  -  solutions created as graphic sequences for HP LaserJet II "},
    {12, "          and compatibles."},
    {14, "CONFIG -  allows set the WIDTH and the LENGTH of the output page  "},
    {15, "          and some other parametres (e.g. graphic resolution). "},
};

// Page 8, the file-name editor.
constexpr HelpLine FileNameLines[] = {
    {3,  "Enter or edit the current filename. This filename will be used if you  "},
    {4,  "create the sample file or some of the hardcopy files using the PRINT   "},
    {5,  "option. The extension will be "},
    {7,  "  PDT   -  for SAVE        "},
    {8,  "  BIN   -  for PRINT/BIN   "},
    {9,  "  ASC   -  for PRINT/ASCII "},
    {10, "  EPS   -  for PRINT/EPSON "},
    {11, "  LJ2   -  for PRINT/HPLJ2 "},
};

// Page 9, the comment editor.
constexpr HelpLine CommentLines[] = {
    {3, "Enter or edit 16 character of the comment. Comment will be saved using "},
    {4, "either SAVE or PRINT/BIN option."},
    {6, " ESC    - restore the previous comment"},
    {7, " ENTER  - confirm the new comment"},
};

// Page 10, the piece permissions.
constexpr HelpLine AllowLines[] = {
    {3, "Green pieces are disabled, the white ones can be used."},
    {5, " ESC    - return to the main menu"},
    {6, " ENTER  - return to the main menu"},
    {7, " SPACE  - toggle the highlighted piece"},
    {8, " ARROWS - highlight the next/previous piece"},
    {9, " F10    - reset"},
};

// Page 11, the printer settings.
constexpr HelpLine SettingsLines[] = {
    {4,  " ESC     - return to the main menu"},
    {5,  " ENTER   - change the value of the highlighted option"},
    {6,  " UP,DOWN - highlight the next/previous option"},
    {8,  " ASCII output supposes 12 cpi / 8 lpi density without control codes."},
    {9,  " The values just set are permanently stored at the end of QUADR.EXE"},
    {10, " file. Where it cannot be rewritten, they are kept in your own file"},
    {11, " ~/.config/quadr/printer-settings (or $XDG_CONFIG_HOME/quadr/...)."},
};

// Page 11 of an installed program, which never rewrites its own file.
constexpr HelpLine InstalledSettingsLines[] = {
    {4,  " ESC     - return to the main menu"},
    {5,  " ENTER   - change the value of the highlighted option"},
    {6,  " UP,DOWN - highlight the next/previous option"},
    {8,  " ASCII output supposes 12 cpi / 8 lpi density without control codes."},
    {9,  " The values just set are permanently stored in your own settings"},
    {10, " file (the installed program file is never rewritten):"},
    {11, " ~/.config/quadr/printer-settings (or $XDG_CONFIG_HOME/quadr/...)."},
};
// clang-format on

// The pages by HelpContext value; page 1 also has the credit lines and rows 5-7.
constexpr std::span<const HelpLine> Pages[LastPage + 1] = {
    {},                                                  // 0: no page
    MainKeys,    SearchLines, NumLines,     BinLines,    // 1-4
    LoadLines,   EditorLines, PrintLines,   FileNameLines,  // 5-8
    CommentLines, AllowLines, SettingsLines,             // 9-11
};

// ---- The credits store ----------------------------------------------------------

constexpr size_t StoreSize = 256;
constexpr size_t ListBytes = 240;  // bytes 1-240 hold the list of texts
constexpr size_t CheckByte = 255;  // byte 256, counted from 0

// The prepared store: a copy of CreditsStore, unscrambled when its check byte holds.
uint8_t Credits[StoreSize];

// Writes the lines of a page, each from column 1 of its row.
void WriteLines(std::span<const HelpLine> lines) {
    for (const HelpLine& line : lines) {
        GotoXY(1, line.row);
        WriteText(line.text);
    }
}

// Writes a text on an interior row of the help window, characters only.
void WriteRowChars(int row, const std::string& text) { WriteAt(HelpLeft + 1, HelpTop + row, text); }

}  // namespace

// Copies the store, checks its check byte and unscrambles its list with the key.
void PrepareCreditsFrom(const uint8_t* store, const uint8_t* key) {
    std::memcpy(Credits, store, StoreSize);
    uint8_t check = 0;
    for (size_t j = 0; j < CheckByte; ++j) check ^= Credits[j];
    const size_t keyLength = key[0];
    if (check != Credits[CheckByte] || keyLength == 0) {
        Credits[0] = 0;
        return;
    }
    // Each byte is combined with two consecutive key bytes, the key used cyclically.
    size_t i = 1;
    for (size_t j = 0; j < ListBytes; ++j) {
        const size_t next = i + 1 > keyLength ? 1 : i + 1;
        Credits[j] = static_cast<uint8_t>(key[i] ^ Credits[j] ^ key[next]);
        i = next;
    }
}

// Prepares the program's own credits store.
void PrepareCredits() { PrepareCreditsFrom(CreditsStore, CreditsKey); }

// Walks the prepared list of length-prefixed texts to the n-th one.
std::string CreditLine(int n) {
    size_t at = 0;
    for (int k = 1; at < ListBytes && Credits[at] != 0; ++k) {
        const size_t length = Credits[at];
        if (k == n) {
            // A text cannot reach past the list's 240 bytes.
            const size_t end = std::min(at + 1 + length, ListBytes);
            return std::string(reinterpret_cast<const char*>(Credits + at + 1), end - at - 1);
        }
        at += 1 + length;
    }
    return {};
}

// Inserts copies of the character at position until the text is width long.
std::string Widen(const std::string& text, int position, int width) {
    if (position < 1 || position > static_cast<int>(text.size())) return text;
    std::string s = text;
    const size_t at = static_cast<size_t>(position - 1);
    const int missing = width - static_cast<int>(s.size());
    if (missing > 0) s.insert(at, static_cast<size_t>(missing), s[at]);
    return s;
}

// Pads both ends with a space at a time, then cuts the text to width.
std::string Centre(const std::string& text, int width) {
    if (width <= 0) return {};
    std::string s = text;
    while (static_cast<int>(s.size()) < width) s = ' ' + s + ' ';
    s.resize(static_cast<size_t>(width));
    return s;
}

// Saves the screen, draws the page of the current HelpContext, waits for any key
// and puts the screen back.
void ShowHelp() {
    if (HelpContext == NoHelp) return;
    if (!PushWindow()) return;
    DrawFrame(FrameSpec{HelpFrameType, HelpLeft, HelpTop, HelpWidth, HelpHeight, AttrBox, HelpTitle});
    SetCursorShape(CursorHidden);
    WriteRowChars(1, Widen(VersionText, VersionWidenAt, HelpWidth));
    if (HelpContext == MainPage) {
        for (int n = 1; n <= CreditLineCount; ++n)
            WriteRowChars(FirstCreditRow + n - 1, Centre(CreditLine(n), CreditWidth));
        WriteLines(SolutionCount == 0 ? std::span<const HelpLine>(MainNoSolutions)
                                      : std::span<const HelpLine>(MainWithSolutions));
    }
    if (HelpContext == SettingsPage && !SettingsInProgramFile) WriteLines(InstalledSettingsLines);
    else if (HelpContext <= LastPage) WriteLines(Pages[HelpContext]);
    // The search's page leaves an ordinary space in the key queue, a key that
    // nothing acts on.
    if (HelpContext == SearchPage) QueueKey(Key::Space);
    WaitKey();
    PopWindow();
}
