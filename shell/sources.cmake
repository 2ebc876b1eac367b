# The application shell: start-up, main loop and commands, main screen, help.
list(APPEND QUADR_CORE_SOURCES
  shell/shell.cpp
  shell/commands.cpp
  shell/mainscreen.cpp
  shell/help.cpp
  shell/picker.cpp
  shell/editor.cpp
  shell/view.cpp
  shell/params.cpp
  shell/settings.cpp
  shell/printmenu.cpp
  shell/palette.cpp
)
