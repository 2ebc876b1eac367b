// The text problem format: a small hand-editable file with the extension ".pdt".
#pragma once

// Writes the working problem to FileName + ".pdt" ("quadr" when no name is set).
void SaveProblemFile();
// Reads FileName + ".pdt" into the working problem; the caller has cleared the board.
void ReadProblemFile();
