# The batch program quadr-solve: its command line, and the program itself.
set(QUADR_SOLVE_SOURCES
  solve/options.cpp
  solve/listing.cpp
)
