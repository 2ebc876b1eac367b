#!/usr/bin/env bash
# The mouse in a real tmux with `mouse on`: the program runs in an 80 x 25 pane of an
# inner tmux server whose client is attached inside a pane of an outer one. The
# script types SGR mouse reports into the outer pane, which is the inner client's
# terminal: the inner tmux reads them as clicks of its own terminal's mouse and
# passes them on to the program only because the program asked for mouse reports.
# A click on "Num" opens the Num list, a click on "Data" shows the first example,
# a click on "eXit" ends the program with reporting switched off again; with
# QUADR_MOUSE=0 tmux keeps the clicks to itself.
set -euo pipefail
quadr=$1
source "$(dirname "$0")/tmux.bash"
out() { tmux -L "$outer" "$@"; }

# A click (press and release of the left button) on the 1-based cell.
click() { out send-keys -t o -l $'\e[<0;'"$1;$2"'M'$'\e[<0;'"$1;$2"'m'; }

# Starts the program in the inner server with the environment given, and the outer
# client on it. Each start has servers of its own: with the same names the previous
# ones would have to be killed first, and a new session asked of a server that is
# still shutting down fails with "server exited unexpectedly".
runs=0
start() {
  rm -f "$work/exit"
  runs=$((runs + 1))
  outer="quadr-mouse-out-$$-$runs"
  servers+=("$outer")
  use_server "quadr-mouse-in-$$-$runs"
  tm -f /dev/null new-session -d -s t -x 80 -y 25 \
    "TERM=xterm-256color $1 '$quadr'; echo \$? > '$work/exit'; sleep 60"
  tm set-option -g mouse on >/dev/null
  tm set-option -g status off >/dev/null
  tm set-option -s escape-time 10 >/dev/null
  out -f /dev/null new-session -d -s o -x 80 -y 25 "TERM=xterm-256color tmux -L '$sock' attach -t t"
  out set-option -g status off >/dev/null
  wait_for "QUADRELLO"
  poll attached || fail "the inner client did not attach"
}
attached() { [ "$(tm list-clients -F x | wc -l)" = 1 ]; }

flags() { tm display -p -t t '#{mouse_button_flag}#{mouse_sgr_flag}'; }

cd "$work"
start ""
[ "$(flags)" = 11 ] || fail "mouse reporting not asked for: $(flags)"

click 29 2
wait_for "│ 1│"
out send-keys -t o Escape
wait_gone "│ 1│"

click 38 2
wait_for "6x10/1 389"

click 44 2
expect_exit 0
[ "$(flags)" = 00 ] || fail "mouse reporting left on: $(flags)"
[ "$(tm display -p -t t '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"

# QUADR_MOUSE=0: no reports asked for, so a click does not reach the program.
start "QUADR_MOUSE=0"
[ "$(flags)" = 00 ] || fail "mouse reporting asked for with QUADR_MOUSE=0: $(flags)"
click 38 2
out send-keys -t o M-c
cursor_shown() { [ "$(tm display -p -t t '#{cursor_flag}')" = 1 ]; }
poll cursor_shown || fail "Alt-C did not start the comment editor"
tm capture-pane -t t -p | grep -qF "6x10/1 389" && fail "the click reached the program"
echo "tmux mouse: ok"
