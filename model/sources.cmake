# The problem model: board and record, pieces, examples, parameters, the symmetry
# analysis of the shape.
set(QUADR_MODEL_SOURCES
  model/board.cpp
  model/pieces.cpp
  model/examples.cpp
  model/params.cpp
  model/symmetry.cpp
)
