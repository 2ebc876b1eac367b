// Start-up, the main command loop, the orderly way out and the reset to the empty
// problem.
#include "shell/shell.h"

#include <cerrno>
#include <new>

#include "files/fileio.h"
#include "model/board.h"
#include "model/examples.h"
#include "model/params.h"
#include "model/pieces.h"
#include "print/settings.h"
#include "screen/clock.h"
#include "screen/font.h"
#include "screen/toolkit.h"
#include "shell/commands.h"
#include "shell/help.h"
#include "shell/mainscreen.h"
#include "solver/engine.h"
#include "solver/store.h"
#include "solver/symmetry.h"
#include "solver/view.h"

// clang-format off
const MenuItem MenuTable[MenuItemCount + 1] = {
    {0,  0,  0,         ""},
    {3,  2,  Key::AltE, "Edit"},
    {8,  2,  Key::AltS, "Save"},
    {13, 2,  Key::AltL, "Load"},
    {18, 2,  Key::AltB, "Bin"},
    {22, 2,  Key::AltA, "Allow"},
    {28, 2,  Key::AltN, "Num"},
    {32, 2,  Key::AltM, "Make"},
    {37, 2,  Key::AltD, "Data"},
    {42, 2,  Key::AltX, "eXit"},
    {3,  4,  Key::AltF, "File"},
    {21, 4,  Key::AltP, "Print"},
    {3,  24, Key::AltC, "Comment"},
};
// clang-format on

uint8_t MenuIndex = 1;

namespace {

// The colours of the main screen, set into attribute entries 1-5 at start-up.
constexpr uint8_t ScreenColours[6] = {0, 0x1A, 0x20, 0x6E, 0x71, 0x6F};

constexpr const char* NoDisplayMessage = "FOR VGA CARDS ONLY !!!\a";

// Undoes what start-up did, after stopping the workers of a search that may be
// running (the exit frees what they read): a file being saved dropped (the old one
// stays whole), every saved screen popped down to the one saved at start, the tick
// unhooked, the standard font shown again.
void UndoStartUp() {
    StopSearchWorkers();
    AbandonOpenSave();
    while (WindowDepth() > 0) PopWindow();
    UnhookTimer();
    SelectFontBlock(FontBlockStandard);
}

void OnBreak() { Shutdown(ExitBreak); }

void OnOutOfMemory() {
    LeaveIfSearchWorker();
    RunError(ErrNoMemory, "out of memory");
}

void DrawMenuItem(uint8_t attrIndex) {
    const MenuItem& m = MenuTable[MenuIndex];
    WriteAttrAt(m.col, m.row, m.name, attrIndex);
}

// Start-up: the display prepared, the screen saved, the tables and the main screen
// set up, the empty problem.
void StartUp() {
    IgnoreFileSizeSignal();
    PlatformInit();
    InitVideo();
    PrepareCredits();
    if (!PushWindow()) PlatformExit(ExitBreak, nullptr);
    PlatformSetBreakHandler(OnBreak);
    for (int i = 1; i <= 5; ++i) AttrTable[i] = ScreenColours[i];
    if (PlatformVideoMode() == VideoModeMonochrome) Shutdown(ExitNoDisplay);
    if (!PlatformDisplaySupported()) {
        PopWindow();
        PlatformExit(ExitNoDisplay, NoDisplayMessage);
    }
    HotKeys.reset();
    HotKeys.set(Key::F1);
    HotKeys.set(Key::AltH);
    HelpHook = ShowHelp;
    SetCursorShape(CursorHidden);
    HelpContext = 1;
    LoadCellFont();
    InitExamples();
    FreeSolutions();
    ReadSettings();
    InitPalette();
    HookTimer();
    DrawMainScreen();
    ResetProblem(true);
}

// The main loop: one key at a time, the highlighted item drawn while it waits.
void MainLoop() {
    StartTimeOfDayClock();
    for (;;) {
        DrawMenuItem(AttrBox);
        uint8_t key = GetKey();
        if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
        DrawMenuItem(AttrNormal);
        if (!SpecialKey) continue;
        if (key == Key::AltX) return;
        RunCommand(key);
        HelpContext = 1;
    }
}

}  // namespace

void ProgramMain(const std::string& problemFile) {
    std::set_new_handler(OnOutOfMemory);
    if (!problemFile.empty()) ReadStartFile(problemFile);
    StartUp();
    OpenStartFile();
    MainLoop();
    FreeSolutions();
    Shutdown(ExitOk);
}

void Shutdown(int code) {
    UndoStartUp();
    // Printer settings that could not be stored are said once, as the program ends.
    PlatformExit(code, SettingsNotStored().c_str());
}

void RunError(int number, const std::string& what) {
    UndoStartUp();
    // The names in the message are shown with their control characters escaped.
    const std::string line = "Runtime error " + std::to_string(number) + ": " + PrintableText(what);
    PlatformExit(number, line.c_str());
}

int IoErrorNumber(int err, bool writing) {
    switch (err) {
        case ENOENT: return ErrFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP: return ErrPathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ETXTBSY:
        case EEXIST: return ErrAccessDenied;
        default: return writing ? ErrWrite : ErrRead;
    }
}

void ResetProblem(bool resetPermissions) {
    AllowedCount = PieceCount;
    NumLimit = 12;
    FileName.clear();
    Comment.clear();
    SolutionCount = 0;
    ScrollOffset = 0;
    IgnoreSymmetric = true;
    SymmetryCount = 0;
    ShowSymmetry(IgnoreSymmetric);
    ShowPosition(0);
    if (resetPermissions) ResetPermissions();
    ClearBoard();
    ClearViews();
    BlankSolutionLine();
    ShowCount();
    ShowComment();
    ShowFileName();
    ShowPrintType();
    DrawPalette();
    FreeSolutions();
}

void ToneHigh() { PlatformTone(4000, 20); }
void ToneLow() { PlatformTone(2000, 20); }
