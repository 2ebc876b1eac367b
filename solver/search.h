// The covering search: an exhaustive depth-first search that covers the free squares
// of the board in scan order with distinct allowed pieces, tried in piece table order
// and orientation table order, placing exactly TargetCount of them. Every engine
// reports its coverings and its progress through ReportCovering and ProgressCheck,
// so that the screen, the store and the keys behave the same whichever one runs.
#pragma once

#include <cstdint>

// The timer tick at which the next progress redraw and key poll are due; carried over
// from one search to the next.
extern uint32_t NextCheckTime;

// Set by Esc during a search: stop after the next accepted covering.
extern bool StopAfterNext;

// When true, CoverSearch runs the literal search whatever other engine exists.
extern bool ForceLiteralSearch;

// The number of worker threads an engine may use (0: its own choice). The literal
// search runs on the one thread.
extern int SearchThreads;

// Called for every accepted covering, after it has been stored, or in its place when
// CountOnly is set (for the batch solver); returning false stops the search as Ctrl-C
// does. Null for none.
extern bool (*CoveringHook)();

// The batch solver's count: when set, ReportCovering only counts the accepted
// coverings in CoveringsCounted and hands each to CoveringHook; nothing is shown,
// announced or stored, and no cap stops the search.
extern bool CountOnly;
// The accepted coverings of the last search run with CountOnly set.
extern uint64_t CoveringsCounted;

// In a count (CountOnly) without a covering hook: when set, every accepted covering
// is also handed to it by its placement words, on whichever thread of the search
// found it, and those it holds for are counted in ClassesCounted (the batch solver's
// classes under the shape's symmetries: it holds for the first of each). It must
// decide each covering alone, and be safe to call on several threads at once.
extern bool (*ClassHook)(const uint16_t* words, int n);
extern uint64_t ClassesCounted;

// Runs one search on the current board (the Make command has set it up).
void CoverSearch();

// The search of the definition, step by step: the reference every other engine must
// agree with, covering for covering.
void LiteralSearch();

// Reports a complete covering now on the board, whose pieces are entries 0 to
// TargetCount - 1 of the placement array in the order placed: when the symmetry
// filter accepts it, it is counted, shown, announced and stored (with CountOnly only
// counted). False when the search must stop now: Esc was pressed before, the store
// is full (MaxSolutions, not with CountOnly), or the covering hook said so.
bool ReportCovering();

// The start of every engine's search: no stop asked for, the placement array empty,
// no solutions, the count field showing 0.
void StartReports();

// Draws the newest reported covering (count field, working view, solution view) if
// that is still due: reports only note it, and it is drawn when the screen is shown,
// by the progress redraw and at the end of the search.
void ShowNewestCovering();
// Notes a stored covering (TargetCount placement words) as the newest one, to be
// drawn when the screen is shown.
void NoteNewestCovering(const uint16_t* words);

// The progress check of the search: when the tick count has reached NextCheckTime,
// redraws the working board, sets the next time 4 ticks on and reads a waiting key
// (F1 is served by the key reader's help hook). False on Ctrl-C; Esc sets
// StopAfterNext.
bool ProgressCheck();
