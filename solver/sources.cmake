# The solver: search, solution store, board views and browsing, symmetry.
set(QUADR_SEARCH_SOURCES
  solver/search.cpp
  solver/fastsearch.cpp
  solver/store.cpp
  solver/paint.cpp
  solver/symmetry.cpp
  solver/classes.cpp
)
