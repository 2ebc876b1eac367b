// Test harness: runs the whole program headless in a child process, drives it key by
// key (and by mouse events) and reads back its screen, exit code, console line and
// files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "screen/platform.h"

// Keys as the keyboard reports them.
namespace Keys {
BiosKey Ch(char c);            // an ordinary character
BiosKey Alt(char letter);      // Alt + letter
BiosKey F(int n);              // F1-F10
BiosKey Ext(uint8_t scan);     // any extended key
extern const BiosKey Enter, CtrlEnter, Esc, Space, Backspace, Tab, CtrlC, CtrlD, Up, Down, Left, Right,
    Home, End, PgUp, PgDn, Ins, Del, AltF9;
}  // namespace Keys

// One step of a script: a key, ticks of the timer, a mouse event on the screen cell
// (col, row), or the break key (Ctrl-\ or a terminating signal on a terminal), which
// acts at the program's next look at the keyboard or the tick, even in the middle of a
// command.
struct Step {
    enum class Kind { Key, Ticks, Mouse, Break } kind;
    BiosKey key;
    uint32_t ticks;
    MouseEvent mouse;
    Step(BiosKey k) : kind(Kind::Key), key(k), ticks(0), mouse{} {}  // NOLINT: keys convert implicitly
    static Step Ticks(uint32_t n) {
        Step s(BiosKey{0, 0});
        s.kind = Kind::Ticks;
        s.ticks = n;
        return s;
    }
    static Step Mouse(MouseAction action, int col, int row) {
        Step s(BiosKey{0, 0});
        s.kind = Kind::Mouse;
        s.mouse = {action, col, row};
        return s;
    }
    static Step Click(int col, int row) { return Mouse(MouseAction::Click, col, row); }
    static Step Drag(int col, int row) { return Mouse(MouseAction::Drag, col, row); }
    static Step WheelUp(int col, int row) { return Mouse(MouseAction::WheelUp, col, row); }
    static Step WheelDown(int col, int row) { return Mouse(MouseAction::WheelDown, col, row); }
    static Step Break() {
        Step s(BiosKey{0, 0});
        s.kind = Kind::Break;
        return s;
    }
};

struct SessionOptions {
    std::string dir;        // working directory of the program; a fresh temporary one if empty
    std::string ownPath;    // what the program takes for its own executable file
    // The problem file named on the command line, if any.
    std::string problemFile;
    bool displaySupported = true;
    int hours = 12, minutes = 0, seconds = 0;  // the time of day it reads
    long fileSizeLimit = 0;  // the largest file it may write (RLIMIT_FSIZE); 0 for none
    // The search engine, when a test chooses it: the literal search, or the fast one
    // on so many threads, which take their subtrees from the first moment. 0 threads:
    // the program's own choice.
    bool literalSearch = false;
    int threads = 0;
};

// The program running in a child process. Every call that sends keys returns once the
// program waits for the next key or has ended.
class Session {
  public:
    explicit Session(const SessionOptions& options = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Sends the steps in one go and waits until the program wants more or ends.
    Session& Send(std::initializer_list<Step> steps);
    Session& Send(const std::vector<Step>& steps);
    Session& Press(BiosKey key) { return Send({key}); }
    Session& Type(const std::string& text);
    Session& Tick(uint32_t n) { return Send({Step::Ticks(n)}); }
    Session& Click(int col, int row) { return Send({Step::Click(col, row)}); }
    // The break key (Ctrl-\ or a terminating signal on a terminal).
    Session& Break();

    // The screen as last seen: characters (code page 437) and attributes, 1-based.
    uint8_t Char(int col, int row) const;
    uint8_t Attr(int col, int row) const;
    std::string Text(int col, int row, int count) const;
    std::string Row(int row) const { return Text(1, row, ScreenCols); }
    // The whole screen as 25 lines of UTF-8, the program's font shapes.
    std::string Dump() const;
    uint16_t CursorShape() const { return cursorShape_; }
    int CursorCol() const { return cursorCol_; }
    int CursorRow() const { return cursorRow_; }
    unsigned Tones() const { return tones_; }
    uint32_t Ticks() const { return ticks_; }

    bool Exited() const { return exited_; }
    int ExitCode() const { return exitCode_; }
    const std::string& Console() const { return console_; }
    const std::string& Dir() const { return dir_; }
    // Reads a file of the working directory (empty when missing) and tells whether it exists.
    std::string ReadFile(const std::string& name) const;
    bool FileExists(const std::string& name) const;
    void WriteFile(const std::string& name, const std::string& bytes) const;

  private:
    void Receive();
    int pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string dir_;
    bool ownDir_ = false;
    ScreenCell screen_[ScreenRows * ScreenCols] = {};
    uint16_t cursorShape_ = 0;
    int cursorCol_ = 0, cursorRow_ = 0;
    unsigned tones_ = 0;
    uint32_t ticks_ = 0;
    bool exited_ = false;
    int exitCode_ = -1;
    std::string console_;
};

// A fresh empty temporary directory.
std::string MakeTempDir();

// The menu item whose name the main screen draws in the highlight colour (empty for
// none; the names run together should there be more), from the items' places on the
// screen as a user sees them.
std::string HighlightedMenuItem(const Session& s);
