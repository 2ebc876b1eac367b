// The progress line of a search on stderr: the share done, the coverings so far, the
// time so far and the time left. On a terminal it is kept in place; elsewhere (with
// --progress) it is one line every few seconds, for logs.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

struct ProgressLine {
    using Clock = std::chrono::steady_clock;
    bool terminal = false;  // in place, redrawn often
    bool enabled = false;
    double everySeconds = 5;  // between two lines, when not on a terminal
    double delaySeconds = 1;  // before the first one
    bool shown = false;       // on a terminal: a line stands there to be cleared
    Clock::time_point start, next;
    double lastShare = 0;   // the highest share shown
    double baseShare = 0;  // the share done before this run (a resume): the pace is of this run's share
};

// The share done of a run through a split, refined as subtrees finish: the subtrees'
// estimated sizes are rescaled, block by block of neighbouring subtrees, by the work
// measured of those done against their estimate; a block with none done takes the
// ratio of the nearest block with some. So where the estimate of a stretch of the
// split runs low, the subtrees after it are taken to run low too. The share given
// never falls more than MaxShareBack below the highest one given before.
inline constexpr double MaxShareBack = 0.01;
struct ShareModel {
    uint64_t begin = 0, end = 0;  // the subtrees of the run's part
    uint64_t blockSize = 1;
    std::vector<double> weight;         // per block: the estimated sizes of its subtrees
    std::vector<double> doneWeight;     // of those done (before this run too)
    std::vector<double> measuredWeight; // of those done in this run, with their work measured
    std::vector<double> work;           // the work measured of those
    double peak = 0;
};

// The model of the subtrees begin to end - 1 with their estimated sizes (null: all alike).
ShareModel MakeShareModel(uint64_t begin, uint64_t end, const std::vector<double>* weights);
// A subtree done: before this run (work negative: not measured), or in it with its work
// (seconds on one thread, or any measure in the same unit throughout).
void ShareDone(ShareModel& model, uint64_t subtree, double weight, double work);
// The share done now, from 0 to 1.
double ShareNow(ShareModel& model);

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
