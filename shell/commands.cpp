// The command table of the main loop: which key runs which command, and the order of
// the calls that make up each command.
#include "shell/commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/bin.h"
#include "files/dump.h"
#include "files/pdt.h"
#include "shell/palette.h"
#include "shell/params.h"
#include "shell/picker.h"
#include "model/board.h"
#include "shell/editor.h"
#include "model/examples.h"
#include "model/params.h"
#include "model/pieces.h"
#include "print/print.h"
#include "screen/clock.h"
#include "screen/toolkit.h"
#include "shell/mainscreen.h"
#include "shell/printmenu.h"
#include "shell/shell.h"
#include "shell/makesearch.h"
#include "solver/store.h"
#include "solver/symmetry.h"
#include "shell/view.h"

namespace {

// Menu item numbers.
constexpr uint8_t ItemEdit = 1, ItemSave = 2, ItemLoad = 3, ItemBin = 4, ItemAllow = 5, ItemNum = 6,
                  ItemData = 8, ItemFile = 10, ItemPrint = 11, ItemComment = 12;

// Help pages of the commands.
constexpr uint16_t HelpMake = 2, HelpNum = 3, HelpBin = 4, HelpLoad = 5, HelpEdit = 6, HelpPrint = 7,
                   HelpFile = 8, HelpComment = 9, HelpAllow = 10;

// The tallest shape the solution view shows whole: 17 rows.
constexpr int ViewRows = 17;

// The screen areas that show solutions: the solution view with the position column
// beside it, and the working board.
constexpr int SolutionViewLeft = 2, SolutionViewRight = 35, SolutionViewTop = 6, SolutionViewBottom = 22;
constexpr int BoardLeft = 48, BoardRight = 79, BoardTop = 2, BoardBottom = 24;

// The files that Load and Bin list.
constexpr const char* PdtPattern = "*.pdt";
constexpr const char* BinPattern = "*.bin";

// The solutions go, the board and both views are cleared: the start of every command
// that replaces the problem.
void ClearProblemViews() {
    ClearBoard();
    ClearViews();
    ClearRunFields();
    ShowPosition(0);
}

bool TallSolutionShown() { return SolutionCount > 0 && ShapeBox.maxRow - ShapeBox.minRow > ViewRows - 1; }

void CmdEdit() {
    MenuIndex = ItemEdit;
    HelpContext = HelpEdit;
    FreeSolutions();
    SolutionCount = 0;
    ShowPosition(0);
    ShowCount();
    Uncover();
    RunShapeEditor();
    Normalise();
    ClearViews();
    ClearRunFields();
    DrawPlainBoard();
}

void CmdSave() {
    MenuIndex = ItemSave;
    if (ShapeBox.squareCount > 0) EndIfFailed(SaveProblemFile());
}

// The working problem makes way for a file's: its solutions go, the board and the views are cleared.
void ClearForFile() {
    FreeSolutions();
    ClearProblemViews();
}

// Load up to the reading of a file: its menu item and help page, then the working problem cleared.
void BeginLoad() {
    MenuIndex = ItemLoad;
    HelpContext = HelpLoad;
    ClearForFile();
}

// Load after the chosen file has been read: the shape and its fields drawn.
void ShowLoadedProblem() {
    DrawPlainBoard();
    ShowFileName();
    ShowComment();
}

// Esc in the list, or a folder without text problem files, keeps the working problem,
// its solutions, the file name and the screen: a key pressed by mistake loses nothing.
void CmdLoad() {
    MenuIndex = ItemLoad;
    HelpContext = HelpLoad;
    if (!PickFile(PdtPattern, " PDT ", PdtPickPosition)) return;
    ClearForFile();
    EndIfFailed(ReadProblemFile());
    ShowLoadedProblem();
}

// Bin up to the reading of a file, as Load.
void BeginBin() {
    MenuIndex = ItemBin;
    HelpContext = HelpBin;
    ClearForFile();
}

// Bin after the chosen file has been read: the shape, its fields and the last solution drawn.
void ShowLoadedSolutions() {
    DrawPlainBoard();
    ShowComment();
    SolutionCount = SolutionList.nodeCount;
    ShowSquares();
    ShowCount();
    ScrollOffset = 0;
    BrowseLast();
}

// As Load: nothing is lost unless a file has been picked.
void CmdBin() {
    MenuIndex = ItemBin;
    HelpContext = HelpBin;
    if (!PickFile(BinPattern, " BIN ", BinPickPosition)) return;
    ClearForFile();
    ShowFileName();
    EndIfFailed(ReadBinFile());
    ShowLoadedSolutions();
}

// Alt-F9: the example database dump.
void CmdDump() { EndIfFailed(DumpExamples()); }

void CmdAllow() {
    MenuIndex = ItemAllow;
    HelpContext = HelpAllow;
    RunAllowDialog();
}

void CmdNum() {
    MenuIndex = ItemNum;
    HelpContext = HelpNum;
    RunNumDialog();
}

void CmdMake() {
    MenuIndex = ItemData;
    Uncover();
    ShowPosition(0);
    BlankSolutionLine();
    // The pieces the shape needs, lowered to the Num limit and then to the allowed count.
    const uint16_t pieces = Min(Min(ShapeBox.squareCount / 5, NumLimit), AllowedCount);
    ShowSquares();
    if (pieces == 0) return;
    TargetCount = static_cast<uint8_t>(pieces);
    PiecesPerSolution = static_cast<uint8_t>(pieces);
    FreeSolutions();
    HelpContext = HelpMake;
    ScrollOffset = 0;
    StartElapsedClock();
    CoverSearch();
    StopClock(ClockElapsed);
    RestoreFlags();
    Uncover();
    DrawPlainBoard();
    DrawPalette();
    ShowPosition(SolutionCount);
    CurrentSolutionNumber = SolutionCount;
    BrowseLast();
}

void StepData(bool next) {
    MenuIndex = ItemData;
    FreeSolutions();
    ClearProblemViews();
    StepExample(next);
    DrawPlainBoard();
    FileName = "$quadr$";
    ShowFileName();
    ShowComment();
    CurrentSolutionNumber = 0;
}

void CmdNextExample() { StepData(true); }
void CmdPreviousExample() { StepData(false); }

void CmdFileName() {
    MenuIndex = ItemFile;
    HelpContext = HelpFile;
    EditFileName();
}

void CmdPrint() {
    MenuIndex = ItemPrint;
    HelpContext = HelpPrint;
    PrintCommand();
    ToneHigh();
}

void CmdComment() {
    MenuIndex = ItemComment;
    HelpContext = HelpComment;
    EditComment();
}

void CmdIgnoreSymmetric() {
    if (SolutionCount != 0) return;
    IgnoreSymmetric = !IgnoreSymmetric;
    Normalise();
    ShowSymmetry(IgnoreSymmetric);
}

void CmdReset() { ResetProblem(false); }

void CmdLeft() { MenuIndex = MenuIndex == 1 ? MenuItemCount : static_cast<uint8_t>(MenuIndex - 1); }

void CmdRight() { MenuIndex = MenuIndex == MenuItemCount ? 1 : static_cast<uint8_t>(MenuIndex + 1); }

void CmdUp() {
    if (TallSolutionShown()) {
        if (ScrollOffset > 0) --ScrollOffset;
        ShowSolutionView(false);
        return;
    }
    switch (MenuIndex) {
        case 12: MenuIndex = 10; break;
        case 11: MenuIndex = 9; break;
        case 10: MenuIndex = 1; break;
        default: MenuIndex = 12; break;
    }
}

void CmdDown() {
    if (TallSolutionShown()) {
        if (ShapeBox.minRow + ScrollOffset + ViewRows <= ShapeBox.maxRow) ++ScrollOffset;
        ShowSolutionView(false);
        return;
    }
    if (MenuIndex <= 3) MenuIndex = 10;
    else if (MenuIndex <= 9) MenuIndex = 11;
    else if (MenuIndex == 12) MenuIndex = 1;
    else MenuIndex = 12;
}

// Enter acts as the highlighted item's hot key, fed back through the key queue.
void CmdEnter() {
    QueueKey(0);
    QueueKey(MenuTable[MenuIndex].hotKey);
}

// Ctrl-Enter on "Data" steps back, as Ctrl-D does.
void CmdCtrlEnter() {
    if (MenuIndex != ItemData) return;
    QueueKey(0);
    QueueKey(Key::CtrlD);
}

// The mouse on the main screen: a click on a menu item highlights it and runs it as
// Enter there does; the wheel over the solutions is PgUp and PgDn, or Up and Down
// where those scroll a tall solution.
void CmdMouse() {
    if (LastMouse.action == MouseAction::Click) {
        for (uint8_t i = 1; i <= MenuItemCount; ++i) {
            const MenuItem& m = MenuTable[i];
            const int length = static_cast<int>(std::string_view(m.name).size());
            if (!MouseWithin(m.col, m.row, m.col + length - 1, m.row)) continue;
            MenuIndex = i;
            CmdEnter();
            return;
        }
        return;
    }
    const bool wheel = LastMouse.action == MouseAction::WheelUp || LastMouse.action == MouseAction::WheelDown;
    if (!wheel || !(MouseWithin(SolutionViewLeft, SolutionViewTop, SolutionViewRight, SolutionViewBottom) ||
                    MouseWithin(BoardLeft, BoardTop, BoardRight, BoardBottom)))
        return;
    const bool up = LastMouse.action == MouseAction::WheelUp;
    if (TallSolutionShown()) {
        if (up) CmdUp();
        else CmdDown();
    } else if (up) {
        BrowsePrevious();
    } else {
        BrowseNext();
    }
}

struct Command {
    uint8_t key;
    void (*run)();
};

// clang-format off
constexpr Command CommandTable[] = {
    {Key::AltE,      CmdEdit},
    {Key::AltS,      CmdSave},
    {Key::AltL,      CmdLoad},
    {Key::AltB,      CmdBin},
    {Key::AltA,      CmdAllow},
    {Key::AltN,      CmdNum},
    {Key::AltM,      CmdMake},
    {Key::CtrlD,     CmdPreviousExample},
    {Key::AltD,      CmdNextExample},
    {Key::AltF,      CmdFileName},
    {Key::AltP,      CmdPrint},
    {Key::AltC,      CmdComment},
    {Key::AltI,      CmdIgnoreSymmetric},
    {Key::F10,       CmdReset},
    {Key::Home,      BrowseFirst},
    {Key::End,       BrowseLast},
    {Key::PgUp,      BrowsePrevious},
    {Key::PgDn,      BrowseNext},
    {Key::Left,      CmdLeft},
    {Key::Right,     CmdRight},
    {Key::Up,        CmdUp},
    {Key::Down,      CmdDown},
    {Key::Enter,     CmdEnter},
    {Key::CtrlEnter, CmdCtrlEnter},
    {Key::AltF9,     CmdDump},
    {Key::Mouse,     CmdMouse},
};
// clang-format on

// The problem file named on the command line, as read before start-up.
enum class StartKind : uint8_t { None, Pdt, Bin };
StartKind StartFileKind = StartKind::None;
std::string StartFileName;  // its name within its folder
PdtProblem StartPdt;
BinContents StartBin;

}  // namespace

void RunCommand(uint8_t key) {
    for (const Command& c : CommandTable)
        if (c.key == key) {
            c.run();
            return;
        }
}

void ReadStartFile(const std::string& path) {
    const size_t slash = path.rfind('/');
    StartFileName = slash == std::string::npos ? path : path.substr(slash + 1);
    if (HasExtension(path, ".pdt")) {
        StartFileKind = StartKind::Pdt;
        const FileError error = ReadPdtFile(path, StartPdt);
        // Load ends on a file of too many shape lines without a word; named on the
        // command line, before the screen is taken, the file and its fault are said.
        if (Failed(error) && error.number == ExitTooManyShapeLines)
            PlatformExit(error.number, ("quadr: " + PrintableText(path) + ": more than 23 shape lines").c_str());
        EndIfFailed(error);
    } else {
        StartFileKind = StartKind::Bin;
        EndIfFailed(ReadBinContents(path, StartBin));
    }
    // The program works in the file's folder, as if it had been started there and the
    // file picked from the list.
    if (slash == std::string::npos) return;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    if (chdir(folder.c_str()) != 0)
        RunError(IoErrorNumber(errno, false), "cannot enter " + folder + ": " + std::strerror(errno));
}

void OpenStartFile() {
    switch (StartFileKind) {
        case StartKind::None: return;
        case StartKind::Pdt:
            BeginLoad();
            ChooseFile(StartFileName, PdtPattern, PdtPickPosition);
            StorePdtProblem(StartPdt);
            ShowLoadedProblem();
            break;
        case StartKind::Bin:
            BeginBin();
            ChooseFile(StartFileName, BinPattern, BinPickPosition);
            ShowFileName();
            StoreBinContents(StartBin);
            ShowLoadedSolutions();
            break;
    }
    // As the main loop does after every command.
    HelpContext = 1;
}
