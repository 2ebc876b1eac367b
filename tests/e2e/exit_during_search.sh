#!/usr/bin/env bash
# The real program ended while a search runs on many threads: by Ctrl-\, by SIGTERM,
# SIGHUP and SIGINT, by other signals that end a process, by a break after Ctrl-Z and
# fg, and by a break after a resize.
# Each way must stop the search's workers before the exit frees the tables they
# read (the sanitizer build reports such a read), give the terminal back and end
# with the break's exit code 255, or die of the signal that ended it.
set -euo pipefail
quadr=$(realpath "$1")
run=0
source "$(dirname "$0")/tmux.bash"

# A wide shape of 62 squares for 12 pieces: a partial cover searched column by
# column on every core, long enough to be still running when it is ended.
printf 'wide\r\n~ :12\r\n' > "$work/WIDE.pdt"
for _ in 1 2 3 4 5 6; do printf '..........\r\n' >> "$work/WIDE.pdt"; done
printf '.        .\r\n' >> "$work/WIDE.pdt"

# The program is started by a script, as a job of an interactive shell (so that
# Ctrl-Z stops it and fg continues it); the script notes its process id and exit code
# (and leaves no core file of the signals that would write one).
printf '%s\n' '#!/bin/sh' 'ulimit -c 0' \
  "sh -c 'echo \$\$ > pid; TERM=xterm-256color exec \"\$0\" 2> err' '$quadr'" \
  'echo $? > exit' > "$work/run.sh"
chmod +x "$work/run.sh"

# Starts the program in a fresh tmux server, loads the shape and starts Make; returns
# once the count field shows the first solutions.
start_search() {
  rm -f "$work/exit" "$work/err" "$work/pid"
  run=$((run + 1))
  use_server "quadr-e2e-exit-$$-$run"
  tm -f /dev/null new-session -d -s t -x 80 -y 25 -c "$work" "PS1='$ ' bash --norc --noprofile -i"
  tm set-option -t t escape-time 10 >/dev/null
  tm send-keys -t t "./run.sh" Enter
  wait_for "QUADRELLO"
  tm send-keys -t t M-l
  wait_for "WIDE"
  tm send-keys -t t Enter
  wait_for "File: WIDE"
  tm send-keys -t t M-m
  poll counting || fail "the search did not start"
}

# True once the count field shows coverings found.
counting() {
  local count
  count=$(tm capture-pane -t t -p | sed -n 7p | grep -o '[0-9]\+' | head -n 1)
  [ -n "$count" ] && [ "$count" != 0 ]
}

# Waits for the end and checks the sanitizer's silence, the exit code and the
# terminal given back.
expect_end() {
  local way=$1 code=${2:-255}
  poll ended || fail "$way: the program did not end"
  if grep -q "Sanitizer" "$work/err"; then
    head -n 30 "$work/err" >&2
    fail "$way: the sanitizer reported a fault"
  fi
  [ "$(cat "$work/exit")" = "$code" ] || fail "$way: exit code $(cat "$work/exit"), expected $code"
  [ "$(tm display -p -t t '#{alternate_on}')" = 0 ] || fail "$way: still on the alternate screen"
  tm kill-server 2>/dev/null || true
}

start_search
tm send-keys -t t 'C-\'
expect_end "Ctrl-\\"

for sig in TERM HUP INT; do
  start_search
  kill -s "$sig" "$(cat "$work/pid")"
  expect_end "SIG$sig"
done

# Signals whose default action ends a process take the same way out, and the
# process then dies of the signal (the shell's status 128 + its number).
for sig in VTALRM PROF IO PWR STKFLT SYS TRAP RTMIN RTMAX; do
  start_search
  kill -s "$sig" "$(cat "$work/pid")"
  expect_end "SIG$sig" $((128 + $(kill -l "$sig")))
done

# Ctrl-Z stops the job, the shell's fg continues it, and then it is broken.
start_search
tm send-keys -t t C-z
stopped() { [ "$(ps -o stat= -p "$(cat "$work/pid")" | cut -c 1)" = T ]; }
poll stopped || fail "Ctrl-Z did not stop the program"
tm send-keys -t t "fg" Enter
wait_for "QUADRELLO"
tm send-keys -t t 'C-\'
expect_end "Ctrl-Z, fg, then Ctrl-\\"

start_search
tm resize-window -t t -x 100 -y 30
sleep 0.2
tm send-keys -t t 'C-\'
expect_end "a resize, then Ctrl-\\"

echo "exit during a search: ok"
