// The searches quadr-solve's run calls (solve/program.h): the engines' own.
#include "solve/program.h"

CoveringSearchProc SolveSearch = SearchCoverings;
PolySearchProc SolvePolySearch = poly::Search;
