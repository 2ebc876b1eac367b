// The main screen: its constant template, the routine that paints it, and the
// writers of the status fields, each at its fixed place.
#pragma once

#include <cstdint>
#include <string>

// 25 rows of 80 code page 437 characters (generated from data/screen.txt).
extern const uint8_t ScreenTemplate[25][80];

// Status field places.
constexpr int FileNameCol = 9, FileNameRow = 4, FileNameWidth = 8;
constexpr int PrintTypeCol = 28, PrintTypeRow = 4;
constexpr int SquaresCol = 38, SquaresRow = 6;
constexpr int CountCol = 38, CountRow = 7, CountWidth = 6;
constexpr int ElapsedCol = 38, ElapsedRow = 8;
constexpr int SolutionLineCol = 37, SolutionLineRow = 9, SolutionLineWidth = 10;
constexpr int PositionCol = 35, PositionTop = 6, PositionBottom = 22;
constexpr int CommentCol = 12, CommentRow = 24, CommentWidth = 22;
constexpr int SymmetryCol = 35, SymmetryRow = 24;
constexpr int TimeOfDayCol = 38, TimeOfDayRow = 24;

// Clears the screen in 6Eh, writes the template and draws the piece palette.
void DrawMainScreen();

void ShowFileName();
void ShowPrintType();
void ShowSquares();
void ShowCount();
void ShowComment();
// The symmetry indicator for the given ignore-symmetric flag.
void ShowSymmetry(bool ignoreSymmetric);
// Clears the solution-position column and puts the diamond at solution k's place.
void ShowPosition(uint16_t k);

void StartTimeOfDayClock();
void StartElapsedClock();

// Blanks the solution-number and missing-pieces field.
void BlankSolutionLine();
// Blanks the solution-number field and shows 00:00:00 in the elapsed-time field.
void ClearRunFields();

// hh:mm:ss.
std::string TimeText(int hours, int minutes, int seconds);
