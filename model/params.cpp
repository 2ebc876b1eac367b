// The problem parameters and their dialogs (not yet built).
#include "model/params.h"

uint8_t NumLimit = 12;
std::string Comment;
std::string FileName;
uint8_t AllowCursor;

void RunAllowDialog() {}
void RunNumDialog() {}
void EditFileName() {}
void EditComment() {}
std::string ProhibitedLettersText() { return "~"; }
