// The commands of the main loop, one procedure per key.
#pragma once

#include <cstdint>

// Runs the command of a special key; keys without a command do nothing.
void RunCommand(uint8_t key);
