// What the layout of the pages measures besides print/pages.h's records: the box of a
// set of cells, the width a name or number takes at most, and the grid of slots of
// boards of any size below page 1's problem block.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "print/pages.h"

namespace pages {

// The columns and rows of the cells' box (column, row each, from 0).
int CellsAcross(const std::vector<std::array<int, 2>>& cells);
int CellsDown(const std::vector<std::array<int, 2>>& cells);
// The most a name can take, in ems.
double NameEm(const std::string& name);
// The digits of n.
int DigitCount(uint64_t n);

// The slots of that many solutions, of boards of the size (points), with a note below
// of the width (points) when note is set, below page 1's problem block of the height.
PageLayoutRecord SlotLayout(const PrintSettingsRecord& settings, uint32_t solutions, double boardWidth,
                            double boardHeight, double noteWidth, bool note, double problemHeight);

}  // namespace pages
