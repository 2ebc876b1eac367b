// The printer settings: a 6-byte record at the end of the program's own file, and
// the dialog that changes it.
#pragma once

#include <cstdint>

struct PrintSettingsRecord {
    uint16_t magic;
    uint8_t pageLength;  // tenths of an inch
    uint8_t pageWidth;   // tenths of an inch
    uint8_t epsonMode;   // 1-4
    uint8_t laserResolution;  // 1-4
};
extern PrintSettingsRecord PrintSettings;

// Reads the record from the end of the program's own file (defaults otherwise).
void ReadSettings();
// The settings dialog of the print menu's CONFG entry.
void RunSettingsDialog();
