// The covering search (not yet built).
#include "solver/search.h"

uint32_t NextCheckTime;

void CoverSearch() {}
