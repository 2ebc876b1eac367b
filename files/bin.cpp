// The binary problem format (not yet built).
#include "files/bin.h"

void WriteBinFile() {}
void ReadBinFile() {}
