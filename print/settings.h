// The printer settings: a 6-byte record at the end of the program's own file (or in
// the user's settings file where that cannot be rewritten), and the dialog that
// changes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Page length and width in tenths of an inch, the Epson graphics choice and the
// LaserJet resolution choice; the same little-endian layout in memory and in the file.
struct PrintSettingsRecord {
    uint16_t magic;
    uint8_t pageLength;  // tenths of an inch
    uint8_t pageWidth;   // tenths of an inch
    uint8_t epsonMode;   // 1-4
    uint8_t laserResolution;  // 1-4
};
static_assert(sizeof(PrintSettingsRecord) == 6);
extern PrintSettingsRecord PrintSettings;

constexpr int SettingsRecordSize = 6;
constexpr uint16_t SettingsMagic = 0xABCD;
constexpr PrintSettingsRecord DefaultSettings = {SettingsMagic, 103, 65, 3, 4};

// The number of Epson and of LaserJet choices.
constexpr int ChoiceCount = 4;

// One Epson graphics choice: its dialog label, the mode byte sent and the dots per
// inch by which the page width is sized.
struct EpsonChoice {
    const char* label;
    uint8_t modeByte;
    uint16_t dotsPerInch;
};
inline constexpr EpsonChoice EpsonChoices[ChoiceCount + 1] = {
    {"", 0, 0},  // unused
    {"   0(60)  ", 0, 60},
    {"   4(80)  ", 4, 80},
    {"   5(72)  ", 5, 72},
    {"   5(80)  ", 5, 80},
};

// One LaserJet resolution choice: its dialog label and dots per inch.
struct LaserChoice {
    const char* label;
    uint16_t dotsPerInch;
};
inline constexpr LaserChoice LaserChoices[ChoiceCount + 1] = {
    {"", 0},  // unused
    {"     75   ", 75},
    {"    100   ", 100},
    {"    150   ", 150},
    {"    300   ", 300},
};

// The choice in force for a record's field; the default choice for a value outside
// 1-4, which the dialog never produces.
inline const EpsonChoice& EpsonChoiceOf(uint8_t mode) {
    return EpsonChoices[mode >= 1 && mode <= ChoiceCount ? mode : DefaultSettings.epsonMode];
}
inline const LaserChoice& LaserChoiceOf(uint8_t resolution) {
    return LaserChoices[resolution >= 1 && resolution <= ChoiceCount ? resolution : DefaultSettings.laserResolution];
}

// The byte position in the program's own file at which the record is written back;
// 0 when none is known (then the values last for the run only).
extern int32_t SettingsPosition;

// True only in a program run where it was built: it keeps its settings in its own
// file as described below. False (the default) in an installed program, whose file
// the package manager owns: its settings live only in the user's settings file, and
// its own file is never read for them nor written.
extern bool SettingsInProgramFile;

// Reads the record from the end of the program's own file (read-only); defaults when
// the file cannot be read or does not end in a record. The user's settings file
// ($XDG_CONFIG_HOME/quadr/printer-settings, else ~/.config/quadr/printer-settings),
// when it holds a record, is read in its place. Choices outside 1-4 in a record read
// from a file are replaced by the default choices.
void ReadSettings();
// Writes the record at SettingsPosition of the program's own file, by writing the
// whole file anew beside it and renaming it over the old one, when it is still the
// file read at start-up and the user owns it and may write it and its folder. Else
// the record goes into the user's settings file (always, once it is there), except
// when the program's file was replaced or removed since start-up: then the values
// last for the run.
void WriteSettings();
// Why the settings could not be stored (the user's settings file could not be
// written: a folder or a read-only folder in its place), empty when nothing failed:
// the program says it once when it ends. Such a failure never ends the program.
const std::string& SettingsNotStored();
void ForgetSettingsNotStored();
// The settings dialog of the print menu's CONFG entry.
void RunSettingsDialog();

// A typed page size in tenths of an inch: digits with an optional point and
// fraction, leading spaces allowed; -1 unless the number v is 0 < v < 25.6.
int ParseTenths(std::string_view text);
