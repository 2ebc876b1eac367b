// The search problem of the working state: the shape on the board, the pieces the
// permissions block, the piece count and the duplicate filter with the shape's
// reference pair. The Make command and quadr-solve both search it.
#pragma once

#include "solver/engine.h"

// The working problem with the given pieces per covering; the caller adds how it is
// to be searched (threads, engine, count only, limit).
SearchProblem WorkingSearchProblem(int pieces);
