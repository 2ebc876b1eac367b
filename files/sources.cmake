# Problem files: text and binary formats, the picker, the example database dump.
set(QUADR_FILES_SOURCES
  files/fileio.cpp
  files/pdt.cpp
  files/bin.cpp
  files/dump.cpp
)
