#!/usr/bin/env bash
# A copy of the real program in a tmux pane: the printer settings changed in the
# dialog are written into the copy's own file (6 bytes appended the first time, in
# place after that, permissions kept) and read back by the next run; a solved
# example printed as ASCII lands in $quadr$.ASC. Made read-only, the copy keeps its
# bytes and the settings go into the user's settings file, which the next run reads.
set -euo pipefail
quadr=$1
run=0
source "$(dirname "$0")/tmux.bash"
use_server "quadr-e2e-print-$$-$run"

# Runs the copy in a pane of a fresh tmux server and waits for its main screen.
start() {
  rm -f "$work/exit"
  tm kill-server 2>/dev/null || true
  run=$((run + 1))
  use_server "quadr-e2e-print-$$-$run"
  tm -f /dev/null new-session -d -s t -x 80 -y 25 \
    "cd '$work' && XDG_CONFIG_HOME='$work/config' TERM=xterm-256color ./quadr; echo \$? > '$work/exit'; sleep 60"
  tm set-option -t t escape-time 10 >/dev/null
  wait_for "QUADRELLO"
}

# Alt-X and the exit code 0.
quit() {
  tm send-keys -t t M-x
  expect_exit 0
}

# Alt-P, down to CONFG, Enter.
open_dialog() {
  tm send-keys -t t M-p
  wait_for "HPLJ2"
  tm send-keys -t t Down Down Down Down Enter
  wait_for "PAGELENGTH"
}

tail6() { tail -c 6 "$work/quadr" | od -An -tx1 | tr -d ' \n'; }

cp "$quadr" "$work/quadr"
chmod 0751 "$work/quadr"
size=$(stat -c %s "$work/quadr")

start
open_dialog
# Page length 12.5 inches.
tm send-keys -t t Enter DC DC DC DC 1 2 . 5 Enter
wait_for "12.5"
tm send-keys -t t Escape
quit
[ "$(stat -c %s "$work/quadr")" = $((size + 6)) ] || fail "size $(stat -c %s "$work/quadr"), expected $((size + 6))"
[ "$(tail6)" = "cdab7d410304" ] || fail "record $(tail6)"
[ "$(stat -c %a "$work/quadr")" = 751 ] || fail "permissions $(stat -c %a "$work/quadr")"
cmp -n "$size" "$quadr" "$work/quadr" || fail "the program itself changed"

# The next run shows the stored length; Epson 0(60) is written in place.
start
open_dialog
wait_for "12.5"
tm send-keys -t t Down Down Enter Escape
quit
[ "$(stat -c %s "$work/quadr")" = $((size + 6)) ] || fail "size changed again: $(stat -c %s "$work/quadr")"
[ "$(tail6)" = "cdab7d410104" ] || fail "record $(tail6)"

# The first example solved and printed as ASCII.
start
tm send-keys -t t M-d
sleep 0.3
tm send-keys -t t M-m
# The search has ended when the solution line (row 9, right of the position column)
# shows the last solution's number.
solved() { tm capture-pane -t t -p | sed -n 9p | awk -F'│' '{ exit !($4 ~ /^ *[0-9]+ /) }'; }
POLL_SECONDS=120 poll solved || fail "the search did not end"
tm send-keys -t t M-p
wait_for "HPLJ2"
tm send-keys -t t Enter
poll test -s "$work/\$quadr\$.ASC" || fail "no \$quadr\$.ASC"
head -c 8 "$work/\$quadr\$.ASC" | grep -q '^    1\.' || fail "the file does not start with solution 1: $(head -c 20 "$work/\$quadr\$.ASC" | od -c)"
[ "$(head -n 1 "$work/\$quadr\$.ASC" | wc -c)" = 80 ] || fail "a line is not 78 characters and CR LF"
ls -a "$work" | grep -q '~' && fail "a temporary file was left: $(ls -a "$work")"
quit

# Read-only: the page width 8.0 inches lands in the user's file, not in the copy.
chmod 0555 "$work/quadr"
cp "$work/quadr" "$work/before"
start
open_dialog
tm send-keys -t t Down Enter DC DC DC DC 8 . 0 Enter
wait_for " 8.0"
tm send-keys -t t Escape
quit
cmp "$work/before" "$work/quadr" || fail "the read-only copy changed"
[ "$(stat -c %a "$work/quadr")" = 555 ] || fail "permissions $(stat -c %a "$work/quadr")"
user=$(od -An -tx1 "$work/config/quadr/printer-settings" 2>/dev/null | tr -d ' \n')
[ "$user" = "cdab7d500104" ] || fail "user file record '$user'"
ls -a "$work/config/quadr" | grep -q '~' && fail "a temporary file was left: $(ls -a "$work/config/quadr")"

# The next run reads it back.
start
open_dialog
tm capture-pane -t t -p | grep -qF '│    8.0 " │' || fail "the stored width is not shown"
tm send-keys -t t Escape
quit
echo "print settings: ok"
