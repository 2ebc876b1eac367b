// The fast covering search: it reports exactly the coverings of the literal search,
// in the same order, but with placements as bit masks, symmetric shapes searched for
// one covering of each set of images, wide shapes searched column by column with
// each subtree sorted back into scan order, and subtrees searched on several threads.
#pragma once

#include "solver/engine.h"

// Runs the fast search on the running problem (solver/run.h), reporting to its sink;
// true when it searched through. end is set to the view the search stopped at.
bool FastSearch(SearchView& end);
