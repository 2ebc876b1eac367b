// quadr-solve: the batch companion of the interactive program (solve/main.cpp).
#include "solve/program.h"

int main(int argc, char** argv) { return SolveMain(argc, argv); }
