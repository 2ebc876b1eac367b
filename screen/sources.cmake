# The screen toolkit and, beneath it, the two platform implementations.
list(APPEND QUADR_CORE_SOURCES
  screen/cp437.cpp
  screen/toolkit.cpp
  screen/text.cpp
  screen/font.cpp
  screen/clock.cpp
  screen/dialogs.cpp
)
set(QUADR_TERMINAL_SOURCES
  screen/platform/terminal.cpp
  screen/platform/keydecode.cpp
  screen/platform/render.cpp
)
set(QUADR_HEADLESS_SOURCES
  screen/platform/headless.cpp
)
