// The search of the definition, step by step: the reference every other engine must
// agree with, covering for covering.
#pragma once

#include "solver/engine.h"

// Runs the literal search on the running problem (solver/run.h), on the calling
// thread, reporting to its sink; true when it searched through. end is set to the
// view the search stopped at: its board, its placements and their pieces.
bool LiteralSearch(SearchView& end);
