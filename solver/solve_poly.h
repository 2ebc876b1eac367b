// quadr-solve's front end for .poly problem files: any polyomino set, searched by the
// poly library.
#pragma once

// Whether the command line names a .poly file.
bool IsPolyCommandLine(int argc, char** argv);

// Runs quadr-solve on the .poly file of the command line; returns the exit status.
int SolvePolyMain(int argc, char** argv);
