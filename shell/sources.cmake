# The application shell: start-up, main loop and commands, main screen, help.
list(APPEND QUADR_CORE_SOURCES
  shell/shell.cpp
  shell/commands.cpp
  shell/makesearch.cpp
  shell/mainscreen.cpp
  shell/help.cpp
)
