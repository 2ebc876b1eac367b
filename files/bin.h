// The binary problem-with-solutions format (".BIN").
#pragma once

// Writes the problem and every stored solution to FileName + ".BIN" (nothing when
// no solution is stored).
void WriteBinFile();
// Reads FileName + ".BIN": the problem into the working record and its solutions
// into the solution list (the caller has freed the list and cleared the board).
void ReadBinFile();
