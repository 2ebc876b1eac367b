// How quadr-solve prints the coverings of a .poly problem and its closing counts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "poly/problem.h"
#include "poly/search.h"
#include "solve/longrun.h"
#include "solve/options.h"

// The covering as one JSON object on one line; extraFields (",\"part\":K") come
// before its number.
std::string PolyCoveringJson(const poly::Problem& problem, const std::vector<poly::PlacedPiece>& pieces, uint64_t number,
                             const std::string& extraFields);

// The board drawn with the pieces' names: one character a square when every name is
// one letter, else each square a field as wide as the longest name and a space; '+'
// for an optional square left empty. A blank line closes it.
std::string PolyPicture(const poly::Problem& problem, const std::vector<poly::PlacedPiece>& pieces);

// The closing counts, as lines or as the JSON summary (extraFields before its end);
// stopped is "interrupt", "terminate", "limit", "cap" or null.
std::string PolySummaryText(const SolveOptions& options, unsigned long long coverings, unsigned long long classes,
                            const char* stopped, double seconds, const std::string& extraFields);
void PrintPolySummary(FILE* out, const SolveOptions& options, unsigned long long coverings, unsigned long long classes,
                      const char* stopped, double seconds, const std::string& extraFields);

// The end of a long run, the same for every engine: an engine's error (65), else the
// summary (with a limit, the counts of the coverings listed), standard output written
// out (101 and its message when a write failed), and the status of a stop by a signal.
int FinishLongRun(const LongRun& run, const SolveOptions& options, const LongRunResult& result);
