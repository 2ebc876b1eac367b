# The search over any polyomino set, as a library of its own: shapes and names, the
# .poly reader, the layout and the walk. It uses nothing of the program around it.
set(QUADR_POLY_SOURCES
  poly/shape.cpp
  poly/names.cpp
  poly/problem.cpp
  poly/reader.cpp
  poly/layout.cpp
  poly/search.cpp
)
