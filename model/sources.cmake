# The problem model: board and record, pieces and palette, examples, editors.
list(APPEND QUADR_CORE_SOURCES
  model/board.cpp
  model/pieces.cpp
  model/examples.cpp
  model/params.cpp
)
