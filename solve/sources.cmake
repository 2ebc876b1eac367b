# The batch program quadr-solve: its command line, and the program itself.
set(QUADR_SOLVE_SOURCES
  solve/options.cpp
  solve/listing.cpp
  solve/subtrees.cpp
  solve/fingerprint.cpp
  solve/checkpoint.cpp
  solve/progress.cpp
  solve/longrun.cpp
  solve/merge.cpp
)
