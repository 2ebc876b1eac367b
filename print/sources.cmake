# Printing: the print command and driver, the output formats, the settings record.
list(APPEND QUADR_CORE_SOURCES
  print/print.cpp
  print/settings.cpp
)
