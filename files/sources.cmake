# Problem files: text and binary formats, the picker, the example database dump.
list(APPEND QUADR_CORE_SOURCES
  files/fileio.cpp
  files/pdt.cpp
  files/bin.cpp
  files/dump.cpp
)
