# The interface layer, the interactive program: start-up, main loop and commands,
# main screen and help, and every screen of the commands (editor, views, dialogs,
# palette, picker, print menu).
set(QUADR_SHELL_SOURCES
  shell/shell.cpp
  shell/commands.cpp
  shell/makesearch.cpp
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
