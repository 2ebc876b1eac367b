// The printer settings (not yet built).
#include "print/settings.h"

PrintSettingsRecord PrintSettings = {0xABCD, 103, 65, 3, 4};

void ReadSettings() {}
void RunSettingsDialog() {}
