// The progress line: drawn in place with a carriage return on a terminal, as whole
// lines elsewhere.
#include "solve/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <sys/ioctl.h>
#include <unistd.h>

#include "print/pages.h"

namespace {

// On a terminal the line is redrawn this often.
constexpr double TerminalSeconds = 0.25;
constexpr double MinuteSeconds = 60, HourSeconds = 3600, DaySeconds = 86400;
constexpr int DefaultColumns = 80;  // a terminal that does not say its width

// The columns of the terminal on stderr. A line drawn in place is cut to leave
// EchoRoom of them free: a line that wraps, or the "^C" the terminal echoes after it
// wrapping, is not wiped by the carriage return and the erase after it.
constexpr int EchoRoom = 3;
int TerminalColumns() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return DefaultColumns;
}

}  // namespace

std::string DurationText(double seconds) {
    if (!(seconds >= 0)) seconds = 0;
    const double s = std::floor(seconds + 0.5);
    auto n = [](double v) { return std::to_string(static_cast<unsigned long long>(v)); };
    if (s < MinuteSeconds) return n(s) + " s";
    if (s < HourSeconds) return n(std::floor(s / MinuteSeconds)) + " min " + n(std::fmod(s, MinuteSeconds)) + " s";
    if (s < DaySeconds) return n(std::floor(s / HourSeconds)) + " h " + n(std::floor(std::fmod(s, HourSeconds) / MinuteSeconds)) + " min";
    return n(std::floor(s / DaySeconds)) + " days " + n(std::floor(std::fmod(s, DaySeconds) / HourSeconds)) + " h";
}

std::string ProgressText(double share, uint64_t coverings, bool withClasses, uint64_t classes, double seconds, double left) {
    std::string text = "quadr-solve: ";
    if (share >= 0) {
        char number[32];
        std::snprintf(number, sizeof number, "%.1f %% done, ", std::min(100.0, share * 100));
        text += number;
    }
    text += GroupedNumber(coverings) + " coverings, ";
    if (withClasses) text += GroupedNumber(classes) + " distinct, ";
    text += DurationText(seconds);
    if (left >= 0) text += ", about " + DurationText(left) + " left";
    return text;
}

ProgressLine MakeProgressLine(bool stderrTerminal, unsigned long interval) {
    ProgressLine line;
    line.terminal = stderrTerminal;
    line.enabled = stderrTerminal || interval > 0;
    line.everySeconds = stderrTerminal ? TerminalSeconds : static_cast<double>(interval);
    line.start = ProgressLine::Clock::now();
    line.next = line.start + std::chrono::duration_cast<ProgressLine::Clock::duration>(
                                 std::chrono::duration<double>(stderrTerminal ? line.delaySeconds : line.everySeconds));
    return line;
}

void ShowProgress(ProgressLine& line, double share, uint64_t coverings, bool withClasses, uint64_t classes,
                  double secondsBefore) {
    if (!line.enabled) return;
    const auto now = ProgressLine::Clock::now();
    if (now < line.next) return;
    line.next = now + std::chrono::duration_cast<ProgressLine::Clock::duration>(std::chrono::duration<double>(line.everySeconds));
    // The share never goes back: the subtrees done only ever add to it.
    share = std::max(share, line.lastShare);
    line.lastShare = share;
    const double seconds = std::chrono::duration<double>(now - line.start).count();
    // The time left at the pace of this run so far.
    double left = -1;
    if (share > line.baseShare && share < 1) left = seconds * (1 - share) / (share - line.baseShare);
    else if (share >= 1) left = 0;
    const std::string text = ProgressText(share, coverings, withClasses, classes, secondsBefore + seconds, left);
    if (line.terminal) {
        const size_t room = static_cast<size_t>(std::max(1, TerminalColumns() - EchoRoom));
        std::fprintf(stderr, "\r%s\033[K", text.substr(0, room).c_str());
        line.shown = true;
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
    }
    std::fflush(stderr);
}

void ClearProgress(ProgressLine& line) {
    if (line.shown) std::fputs("\r\033[K", stderr);
    line.shown = false;
}
