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
// The share's blocks of neighbouring subtrees: about this many in a part.
constexpr uint64_t ShareBlocks = 64;
// A block with none done takes the ratio of this many nearest blocks with some.
constexpr size_t NearBlocks = 8;
// A block's own ratio of measured to estimated work counts as if this share of its
// estimated size were done at the ratio of all done so far, so that its first few
// subtrees done do not swing it.
constexpr double BlockPrior = 0.25;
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

ShareModel MakeShareModel(uint64_t begin, uint64_t end, const std::vector<double>* weights) {
    ShareModel m;
    m.begin = begin;
    m.end = std::max(begin, end);
    const uint64_t n = m.end - m.begin;
    m.blockSize = std::max<uint64_t>(1, (n + ShareBlocks - 1) / ShareBlocks);
    const size_t blocks = static_cast<size_t>((n + m.blockSize - 1) / m.blockSize);
    m.weight.assign(blocks, 0);
    m.doneWeight.assign(blocks, 0);
    m.measuredWeight.assign(blocks, 0);
    m.work.assign(blocks, 0);
    for (uint64_t i = m.begin; i < m.end; ++i)
        m.weight[static_cast<size_t>((i - m.begin) / m.blockSize)] +=
            weights != nullptr && i < weights->size() ? (*weights)[static_cast<size_t>(i)] : 1.0;
    return m;
}

void ShareDone(ShareModel& m, uint64_t subtree, double weight, double work) {
    if (subtree < m.begin || subtree >= m.end) return;
    const size_t b = static_cast<size_t>((subtree - m.begin) / m.blockSize);
    m.doneWeight[b] += weight;
    if (work >= 0) {
        m.measuredWeight[b] += weight;
        m.work[b] += work;
    }
}

double ShareNow(ShareModel& m) {
    const size_t blocks = m.weight.size();
    double allWeight = 0, allDone = 0, allMeasured = 0, allWork = 0;
    for (size_t b = 0; b < blocks; ++b) {
        allWeight += m.weight[b];
        allDone += m.doneWeight[b];
        allMeasured += m.measuredWeight[b];
        allWork += m.work[b];
    }
    double raw = allWeight > 0 ? allDone / allWeight : 0;
    if (allMeasured > 0 && allWork > 0) {
        const double overall = allWork / allMeasured;
        // Each block's ratio, then for the blocks without one that of the nearest
        // NearBlocks blocks with one taken together (the nearer first, the one before
        // on a tie): a trend is followed, a single block's swing is not.
        std::vector<double> filled(blocks, overall);
        for (size_t b = 0; b < blocks; ++b)
            if (m.measuredWeight[b] > 0) {
                const double prior = BlockPrior * m.weight[b];
                filled[b] = (m.work[b] + overall * prior) / (m.measuredWeight[b] + prior);
            }
        for (size_t b = 0; b < blocks; ++b) {
            if (m.measuredWeight[b] > 0) continue;
            double work = 0, weight = 0;
            size_t found = 0;
            for (size_t d = 1; d < blocks && found < NearBlocks; ++d) {
                if (b >= d && m.measuredWeight[b - d] > 0) {
                    work += m.work[b - d];
                    weight += m.measuredWeight[b - d];
                    ++found;
                }
                if (found < NearBlocks && b + d < blocks && m.measuredWeight[b + d] > 0) {
                    work += m.work[b + d];
                    weight += m.measuredWeight[b + d];
                    ++found;
                }
            }
            if (weight > 0) filled[b] = work / weight;
        }
        double done = 0, left = 0;
        for (size_t b = 0; b < blocks; ++b) {
            done += m.work[b] + (m.doneWeight[b] - m.measuredWeight[b]) * filled[b];
            left += std::max(0.0, m.weight[b] - m.doneWeight[b]) * filled[b];
        }
        if (done + left > 0) raw = done / (done + left);
    }
    raw = std::clamp(raw, 0.0, 1.0);
    const double share = std::max(raw, m.peak - MaxShareBack);
    m.peak = std::max(m.peak, share);
    return share;
}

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
    // The share shown never goes back: the refined share (ShareNow) falls at most a
    // little under its highest, so that the line stands still for a moment at most.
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
