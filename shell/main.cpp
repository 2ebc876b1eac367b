// The interactive program: no command line; everything is done from its screen.
#include "shell/shell.h"

int main() { ProgramMain(); }
