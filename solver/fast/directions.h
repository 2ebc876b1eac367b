// The choice between rows and columns for a complete cover without images.
#pragma once

#include "solver/fast/order.h"

namespace fast {

// Searches evenly spread subtrees of the literal order (its first SampleDepth
// placements) by rows and by columns and sets byColumns when columns took less time;
// false when the search was stopped meanwhile.
bool ChooseDirection(const Order<1>& rows, const Order<1>& cols, int threads, bool& byColumns);

}  // namespace fast
