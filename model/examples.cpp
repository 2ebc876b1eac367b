// The example library cursor (not yet built).
#include "model/examples.h"

uint16_t CurrentExample;
uint16_t ExampleCount;

void InitExamples() {}
void StepExample(bool) {}
void CopyExample(int) {}
