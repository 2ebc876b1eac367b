# The problem model: board and record, pieces and palette, examples, editors.
set(QUADR_MODEL_SOURCES
  model/board.cpp
  model/pieces.cpp
  model/examples.cpp
  model/params.cpp
)
