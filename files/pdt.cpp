// The text problem format (not yet built).
#include "files/pdt.h"

void SaveProblemFile() {}
void ReadProblemFile() {}
