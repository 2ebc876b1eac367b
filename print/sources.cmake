# Printing: the print command and driver, the output formats, the settings record.
list(APPEND QUADR_CORE_SOURCES
  print/print.cpp
  print/driver.cpp
  print/ascii.cpp
  print/epson.cpp
  print/laserjet.cpp
  print/pages.cpp
  print/kindcolours.cpp
  print/settings.cpp
)
