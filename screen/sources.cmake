# The platform layer: the code page the platform translates to and from, and the two
# implementations of screen/platform.h, one of which each program links.
set(QUADR_PLATFORM_SOURCES
  screen/cp437.cpp
)
set(QUADR_TERMINAL_SOURCES
  screen/platform/terminal.cpp
  screen/platform/terminal_signals.cpp
  screen/platform/terminal_input.cpp
  screen/platform/keydecode.cpp
  screen/platform/render.cpp
)
set(QUADR_HEADLESS_SOURCES
  screen/platform/headless.cpp
)
# The screen toolkit above it: cells, windows, frames, keys, line editor, pick list,
# font and glyphs, clocks.
set(QUADR_SCREEN_SOURCES
  screen/toolkit.cpp
  screen/text.cpp
  screen/font.cpp
  screen/clock.cpp
  screen/dialogs.cpp
)
