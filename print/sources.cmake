# Printing: the print command and driver, the output formats, the settings record.
set(QUADR_PRINT_SOURCES
  print/print.cpp
  print/driver.cpp
  print/ascii.cpp
  print/epson.cpp
  print/laserjet.cpp
  print/pages.cpp
  print/pages_drawing.cpp
  print/pages_text.cpp
  print/pages_stamps.cpp
  print/pages_content.cpp
  print/pages_png.cpp
  print/kindcolours.cpp
  print/settings.cpp
)
