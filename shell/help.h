// The context help screens, opened by F1 or Alt-H from every key read.
#pragma once

#include <cstdint>
#include <string>

// The credits store: 256 bytes of scrambled text and its 6-byte key (a length byte
// first), generated from data/credits.txt.
extern const uint8_t CreditsStore[256];
extern const uint8_t CreditsKey[7];

// Shows the page of the current HelpContext, waits for a key, restores the screen.
void ShowHelp();
// Checks and unscrambles the credits store once at start-up.
void PrepareCredits();
// Prepares the credits from the given 256-byte store and key record (a length byte
// first) instead: an empty list when the store's check byte does not hold.
void PrepareCreditsFrom(const uint8_t* store, const uint8_t* key);
// The n-th credit line, or an empty text.
std::string CreditLine(int n);
// The text with copies of its character at position (1-based) inserted there until
// it is at least width long.
std::string Widen(const std::string& text, int position, int width);
// The text with a space added at each end until at least width long, cut to width.
std::string Centre(const std::string& text, int width);
