// The board and the problem record (not yet built).
#include "model/board.h"

uint8_t Board[BoardCells + 2];
ShapeBoxRecord ShapeBox = {1, 16, 1, 23, 0, 0, 0, 0, 64, 6};
ProblemRecord WorkingRecord;
uint8_t TargetCount;

void ClearBoard() {}
void Uncover() {}
void Normalise() {}
void RecordToBoard() {}
void BoardToRecord() {}
