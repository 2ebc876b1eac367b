// The progress line of a search on stderr: the share done, the coverings so far, the
// time so far and the time left. On a terminal it is kept in place; elsewhere (with
// --progress) it is one line every few seconds, for logs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

struct ProgressLine {
    using Clock = std::chrono::steady_clock;
    bool terminal = false;  // in place, redrawn often
    bool enabled = false;
    double everySeconds = 5;  // between two lines, when not on a terminal
    double delaySeconds = 1;  // before the first one
    bool shown = false;       // on a terminal: a line stands there to be cleared
    Clock::time_point start, next;
    double lastShare = 0;
    double baseShare = 0;  // the share done before this run (a resume): the pace is of this run's share
};

// The line's text: share from 0 to 1 (negative: not known yet), left in seconds
// (negative: not known), classes shown when withClasses.
std::string ProgressText(double share, uint64_t coverings, bool withClasses, uint64_t classes, double seconds, double left);

// "12 s", "4 min 5 s", "3 h 20 min", "2 days 4 h".
std::string DurationText(double seconds);

// The line set up: on a terminal when stderr is one, else when asked (interval > 0).
ProgressLine MakeProgressLine(bool stderrTerminal, unsigned long interval);

// Shows the line when it is due (share never lower than the one last shown).
void ShowProgress(ProgressLine& line, double share, uint64_t coverings, bool withClasses, uint64_t classes,
                  double secondsBefore);

// Takes an in-place line away before the closing lines.
void ClearProgress(ProgressLine& line);
