// The settings dialog of the print menu's CONFG entry.
#pragma once

// Shows the page length and width and the Epson and LaserJet choices; Up and Down
// move, Enter changes, Esc leaves and writes the record back.
void RunSettingsDialog();
