// The example database dump (not yet built).
#include "files/dump.h"

void DumpExamples() {}
