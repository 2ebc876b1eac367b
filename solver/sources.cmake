# The search library: the covering search as one call (solver/engine.h), the literal
# and the fast engine (solver/fast/) and the solution store's encoding. It includes
# nothing of the screen, the shell, the files or printing.
set(QUADR_SEARCH_SOURCES
  solver/run.cpp
  solver/literal.cpp
  solver/fastsearch.cpp
  solver/fast/directions.cpp
  solver/fast/pool.cpp
  solver/fast/problem.cpp
  solver/fast/reports.cpp
  solver/fast/split.cpp
  solver/fast/subtrees.cpp
  solver/fast/walk.cpp
  solver/store.cpp
  solver/boxmoves.cpp
)
# The rest of the solver: the symmetry analysis, classes of coverings, and a stored
# solution painted onto the board.
set(QUADR_SOLVER_SOURCES
  solver/symmetry.cpp
  solver/classes.cpp
  solver/paint.cpp
  solver/working.cpp
)
