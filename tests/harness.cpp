// The session harness: the program runs in a forked child on the headless platform;
// keys and ticks go to it through one pipe, and every time it waits for a key (or
// ends) it sends its screen and state back through another.
#include "tests/harness.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "screen/cp437.h"
#include "screen/platform/headless.h"
#include "shell/shell.h"
#include "shell/makesearch.h"
#include "solver/engine.h"

namespace Keys {
// Typed characters carry scan code 0, and Ext does the reverse, so a key with a named scan code,
// such as Enter, has to come from the constants below.
BiosKey Ch(char c) { return {static_cast<uint8_t>(c), 0}; }
BiosKey Ext(uint8_t scan) { return {0, scan}; }
// Holds for F1 to F10, whose scan codes are consecutive: F(1) gives 59 and F(10) gives 68.
BiosKey F(int n) { return {0, static_cast<uint8_t>(58 + n)}; }
BiosKey Alt(char letter) {
    // The keyboard's scan codes of the letters A to Z.
    static constexpr uint8_t Scan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                         49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
    // Both cases lead to the same key: Alt('x') becomes 'X', index 23, scan code 45. Anything but
    // a letter would index outside the table.
    const char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
    return {0, Scan[up - 'A']};
}
const BiosKey Enter = {13, 28}, CtrlEnter = {10, 28}, Esc = {27, 1}, Space = {' ', 57}, Backspace = {8, 14},
              Tab = {9, 15}, CtrlC = {3, 46}, CtrlD = {4, 32}, Up = {0, 72}, Down = {0, 80}, Left = {0, 75},
              Right = {0, 77}, Home = {0, 71}, End = {0, 79}, PgUp = {0, 73}, PgDn = {0, 81}, Ins = {0, 82},
              Del = {0, 83}, AltF9 = {0, 112};
}  // namespace Keys

namespace {

// ---- The child's side -------------------------------------------------------------

int ChildIn = -1;
int ChildOut = -1;
// Bytes read from the pipe but not yet turned into events; it may end in the middle of a message.
std::string ChildBuffer;

// A pipe may take only part of the data at once, so the loop goes on from where the last write
// stopped and retries after an interrupting signal. Both sides use it.
void WriteAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) _exit(98);
        p += n;
        size -= static_cast<size_t>(n);
    }
}

// Appends the value's raw bytes. Parent and child are one program split by fork, so byte order and
// sizes agree without conversion; Get must read the same types in the same order.
template <typename T>
void Put(std::string& out, T value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Sends one message: kind ('W' waiting, 'X' ended), exit code, console length and text, screen,
// cursor, tones, ticks and total size. Receive takes the fields in this order and computes the
// length of the tail itself, so a change here needs the same change there.
void SendState(char kind, int code, const char* line) {
    const HeadlessState& s = HeadlessInfo();
    std::string msg(1, kind);
    Put<int32_t>(msg, code);
    const std::string console = line != nullptr ? line : "";
    Put<uint32_t>(msg, static_cast<uint32_t>(console.size()));
    msg += console;
    msg.append(reinterpret_cast<const char*>(ScreenMem), sizeof ScreenMem);
    Put<uint16_t>(msg, s.cursorShape);
    Put<int32_t>(msg, s.cursorCol);
    Put<int32_t>(msg, s.cursorRow);
    Put<uint32_t>(msg, s.tones);
    Put<uint32_t>(msg, s.ticks);
    // The total counts the kind byte and this field's own four bytes, which lets Receive notice
    // when the two sides disagree about the layout.
    Put<uint32_t>(msg, static_cast<uint32_t>(msg.size() + sizeof(uint32_t)));
    WriteAll(ChildOut, msg.data(), msg.size());
}

// Turns the complete messages of the buffer into queued events.
void ParseEvents() {
    // The index moves only past whole messages. A 'K' with just one of its two data bytes present
    // stops the loop and stays in the buffer until more arrives.
    size_t i = 0;
    for (;;) {
        if (i >= ChildBuffer.size()) break;
        const char kind = ChildBuffer[i];
        if (kind == 'K') {
            if (i + 3 > ChildBuffer.size()) break;
            HeadlessPushKey({static_cast<uint8_t>(ChildBuffer[i + 1]), static_cast<uint8_t>(ChildBuffer[i + 2])});
            i += 3;
        } else if (kind == 'T') {
            if (i + 5 > ChildBuffer.size()) break;
            uint32_t n;
            std::memcpy(&n, ChildBuffer.data() + i + 1, sizeof n);
            HeadlessPushTicks(n);
            i += 5;
        } else if (kind == 'B') {
            HeadlessPushBreak();
            i += 1;
        } else if (kind == 'M') {
            if (i + 4 > ChildBuffer.size()) break;
            const auto action = static_cast<MouseAction>(ChildBuffer[i + 1]);
            HeadlessPushMouse({action, static_cast<uint8_t>(ChildBuffer[i + 2]), static_cast<uint8_t>(ChildBuffer[i + 3])});
            i += 4;
        } else {
            _exit(97);
        }
    }
    ChildBuffer.erase(0, i);
}

// Without waiting, a poll with zero timeout returns false when nothing is there, so the read below
// cannot block. A single read may end inside a message, so true does not promise a new event.
bool ReadMore(bool wait) {
    char buf[4096];
    if (!wait) {
        pollfd p = {ChildIn, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0) return false;
    }
    const ssize_t n = read(ChildIn, buf, sizeof buf);
    if (n <= 0) _exit(96);  // the test went away
    ChildBuffer.append(buf, static_cast<size_t>(n));
    ParseEvents();
    return true;
}

// The state goes out once for each wait, and this is what Receive is blocked on in the test. The
// loop is needed because a read may bring only part of a message and leave the queue empty.
void ChildStarve() {
    SendState('W', 0, nullptr);
    while (HeadlessQueueEmpty()) ReadMore(true);
}

// Takes in what the test has sent meanwhile. The search asks very often; a system
// call every time would slow it down a hundredfold, so only every so many calls look.
void ChildPoll() {
    constexpr unsigned PollEvery = 1024;
    static unsigned calls = 0;
    if (++calls % PollEvery != 0) return;
    while (ReadMore(false)) {
    }
}

// The program's exit code travels in the message, while the process itself ends with 0. Using
// _exit skips the exit handlers and static destructors inherited from the test process.
void ChildExit(int code, const char* line) {
    SendState('X', code, line);
    _exit(0);
}

// Runs after the fork, so the directory, limit and search settings touch only the child. The
// handlers must be in place before ProgramMain, which would otherwise have no way to reach the
// test.
[[noreturn]] void RunChild(const SessionOptions& o, const std::string& dir) {
    if (chdir(dir.c_str()) != 0) _exit(95);
    if (o.fileSizeLimit > 0) {
        const rlimit limit = {static_cast<rlim_t>(o.fileSizeLimit), static_cast<rlim_t>(o.fileSizeLimit)};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(94);
    }
    // With a thread count of 0 the search keeps its defaults, and literalSearch is then ignored
    // too.
    if (o.threads > 0) {
        MakeSearch.literal = o.literalSearch;
        MakeSearch.threads = o.threads;
        MakeSearch.handOver = std::chrono::microseconds(0);
    }
    HeadlessSetDisplaySupported(o.displaySupported);
    HeadlessSetTimeOfDay(o.hours, o.minutes, o.seconds);
    HeadlessSetOwnPath(o.ownPath);
    HeadlessSetStarveHandler(ChildStarve);
    HeadlessSetPollHandler(ChildPoll);
    HeadlessSetExitHandler(ChildExit);
    ProgramMain(o.problemFile);
}

// ---- The parent's side ----------------------------------------------------------

constexpr int ReplyTimeoutMs = 120000;

// The time limit applies to each wait for data, not to the whole read. End of file, an error or a
// timeout gives false, and the buffer may then be partly filled.
bool ReadExact(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        pollfd pf = {fd, POLLIN, 0};
        const int r = poll(&pf, 1, ReplyTimeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Copies with memcpy because the position follows a text of any length and may be unaligned. The
// caller must make sure that enough bytes are left.
template <typename T>
T Get(const std::string& in, size_t& pos) {
    T v;
    std::memcpy(&v, in.data() + pos, sizeof v);
    pos += sizeof v;
    return v;
}

}  // namespace

namespace {

// Every test process keeps the user's settings files in a folder of its own, so that
// no test reads or writes the settings of whoever runs the tests.
class OwnConfigFolder : public ::testing::Environment {
  public:
    // The test framework calls this before the first test, and forked sessions inherit the
    // variable.
    void SetUp() override {
        folder_ = MakeTempDir();
        setenv("XDG_CONFIG_HOME", folder_.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

  private:
    std::string folder_;
};
::testing::Environment* const ConfigFolderEnvironment = ::testing::AddGlobalTestEnvironment(new OwnConfigFolder);

}  // namespace

// The caller has to remove the directory. mkdtemp replaces the six X characters in place, so it
// needs the string's own writable buffer.
std::string MakeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quadr-test-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) std::abort();
    return tmpl;
}

// Returns once the program first waits for a key or ends, so a test can look at the screen
// straight away. A directory given in the options is kept afterwards, which lets several sessions
// share its files.
Session::Session(const SessionOptions& options) {
    dir_ = options.dir;
    if (dir_.empty()) {
        dir_ = MakeTempDir();
        ownDir_ = true;
    }
    int down[2], up[2];
    if (pipe(down) != 0 || pipe(up) != 0) std::abort();
    // Output still buffered at the fork would be copied into the child and could appear twice.
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Each side closes the ends it does not use. If the child kept the writing end of its own
        // input, it would never see end of file when the test goes away.
        close(down[1]);
        close(up[0]);
        ChildIn = down[0];
        ChildOut = up[1];
        RunChild(options, dir_);
    }
    close(down[0]);
    close(up[1]);
    toChild_ = down[1];
    fromChild_ = up[0];
    signal(SIGPIPE, SIG_IGN);
    Receive();
}

// The child is killed and waited for before the directory is removed, so it can no longer write
// there.
Session::~Session() {
    if (toChild_ >= 0) close(toChild_);
    if (fromChild_ >= 0) close(fromChild_);
    if (pid_ > 0) {
        if (!exited_) kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (ownDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

void Session::Receive() {
    if (exited_) return;
    char kind;
    uint32_t size = 0;
    std::string msg;
    bool ok = ReadExact(fromChild_, &kind, 1);
    if (ok) {
        // Header: code and console length, then the fixed tail.
        std::string head(8, '\0');
        ok = ReadExact(fromChild_, head.data(), head.size());
        if (ok) {
            size_t pos = 4;
            const auto len = Get<uint32_t>(head, pos);
            // The fixed part after the console text is the screen, 2 bytes of cursor shape and
            // five 4-byte fields: column, row, tones, ticks and total size.
            const size_t rest = len + sizeof ScreenMem + 2 + 4 + 4 + 4 + 4 + 4;
            msg = head + std::string(rest, '\0');
            ok = ReadExact(fromChild_, msg.data() + head.size(), rest);
            size = static_cast<uint32_t>(msg.size() + 1);
        }
    }
    // Marking the session as ended keeps later calls of Receive from waiting through the time
    // limit again.
    if (!ok) {
        ADD_FAILURE() << "the program stopped answering (died or hung)";
        exited_ = true;
        exitCode_ = -1;
        kill(pid_, SIGKILL);
        return;
    }
    size_t pos = 0;
    const auto code = Get<int32_t>(msg, pos);
    const auto len = Get<uint32_t>(msg, pos);
    const std::string console = msg.substr(pos, len);
    pos += len;
    std::memcpy(screen_, msg.data() + pos, sizeof screen_);
    pos += sizeof screen_;
    cursorShape_ = Get<uint16_t>(msg, pos);
    cursorCol_ = Get<int32_t>(msg, pos);
    cursorRow_ = Get<int32_t>(msg, pos);
    tones_ = Get<uint32_t>(msg, pos);
    ticks_ = Get<uint32_t>(msg, pos);
    if (Get<uint32_t>(msg, pos) != size) ADD_FAILURE() << "garbled message from the program";
    if (kind == 'X') {
        exited_ = true;
        exitCode_ = code;
        console_ = console;
    }
}

// All steps go out in one write, so the child can queue them together instead of answering after
// each key. An empty list sends nothing, so no new state would come and Receive would run into its
// time limit.
Session& Session::Send(const std::vector<Step>& steps) {
    if (exited_) {
        ADD_FAILURE() << "keys sent to a program that has ended";
        return *this;
    }
    std::string msg;
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::Kind::Key:
                msg += 'K';
                msg += static_cast<char>(s.key.ch);
                msg += static_cast<char>(s.key.scan);
                break;
            case Step::Kind::Ticks:
                msg += 'T';
                // ParseEvents expects exactly four bytes here, so the field has to stay 32 bits
                // wide.
                msg.append(reinterpret_cast<const char*>(&s.ticks), sizeof s.ticks);
                break;
            case Step::Kind::Mouse:
                msg += 'M';
                msg += static_cast<char>(s.mouse.action);
                msg += static_cast<char>(s.mouse.col);
                msg += static_cast<char>(s.mouse.row);
                break;
            case Step::Kind::Break:
                msg += 'B';
                break;
        }
    }
    WriteAll(toChild_, msg.data(), msg.size());
    Receive();
    return *this;
}

Session& Session::Send(std::initializer_list<Step> steps) { return Send(std::vector<Step>(steps)); }

// Every byte becomes a key of its own, so characters outside ASCII must be given in the program's
// own character codes, not as UTF-8.
Session& Session::Type(const std::string& text) {
    std::vector<Step> steps;
    for (char c : text) steps.emplace_back(Keys::Ch(c));
    return Send(steps);
}

Session& Session::Break() {
    const char b = 'B';
    WriteAll(toChild_, &b, 1);
    Receive();
    return *this;
}

// Columns and rows count from 1: Char(1, 1) is cell 0 and Char(3, 2) is cell ScreenCols + 2. The
// range is not checked.
uint8_t Session::Char(int col, int row) const { return screen_[(row - 1) * ScreenCols + col - 1].ch; }
uint8_t Session::Attr(int col, int row) const { return screen_[(row - 1) * ScreenCols + col - 1].attr; }

// Cells are stored row after row, so a count that passes the last column goes on at the start of
// the next row.
std::string Session::Text(int col, int row, int count) const {
    std::string s;
    for (int i = 0; i < count; ++i) s += static_cast<char>(Char(col + i, row));
    return s;
}

std::string Session::Dump() const {
    std::string out;
    char buf[4];
    for (int row = 1; row <= ScreenRows; ++row) {
        for (int col = 1; col <= ScreenCols; ++col)
            out.append(buf, static_cast<size_t>(EncodeUtf8(ProgramFontToUnicode[Char(col, row)], buf)));
        out += '\n';
    }
    return out;
}

// A missing file gives an empty string, just as an empty file does; FileExists tells them apart.
std::string Session::ReadFile(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool Session::FileExists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }

// Replaces any earlier contents. The stream closes on return, so the running program can read the
// bytes at its next step.
void Session::WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream out(dir_ + "/" + name, std::ios::binary);
    out << bytes;
}
