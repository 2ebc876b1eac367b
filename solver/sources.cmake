# The solver: search, solution store, board views and browsing, symmetry.
list(APPEND QUADR_CORE_SOURCES
  solver/run.cpp
  solver/literal.cpp
  solver/fastsearch.cpp
  solver/fast/directions.cpp
  solver/fast/pool.cpp
  solver/fast/problem.cpp
  solver/fast/reports.cpp
  solver/fast/subtrees.cpp
  solver/fast/walk.cpp
  solver/store.cpp
  solver/view.cpp
  solver/symmetry.cpp
  solver/classes.cpp
  solver/solve_options.cpp
)
