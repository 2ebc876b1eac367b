// The help screens (not yet built).
#include "shell/help.h"

void ShowHelp() {}
void PrepareCredits() {}
std::string CreditLine(int) { return {}; }
std::string Widen(const std::string& text, int, int) { return text; }
std::string Centre(const std::string& text, int) { return text; }
