# Helpers of the end-to-end scripts, sourced by them: a work folder and tmux servers
# of the script's own, removed when it ends; talking to the current server ($sock),
# failing with the pane's contents, and waiting for a text.

work=$(mktemp -d)
servers=()

# Makes the tmux server of socket $1 the one tm talks to (starting it is up to tm).
use_server() {
  sock=$1
  servers+=("$1")
}

# Kills a process and everything it started, the youngest first.
kill_tree() {
  local child
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill -KILL "$1" 2>/dev/null || true
}

# What still runs in a server's panes is killed outright before the server: a program
# that loses its terminal exits, and in the sanitizer build the leak checker that runs
# at the exit can hang for good on the hangup signals that follow, a process left
# spinning on a core.
cleanup() {
  local s pane
  for s in "${servers[@]}"; do
    for pane in $(tmux -L "$s" list-panes -a -F '#{pane_pid}' 2>/dev/null); do kill_tree "$pane"; done
    tmux -L "$s" kill-server 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

tm() { tmux -L "$sock" "$@"; }

fail() {
  echo "FAIL: $*" >&2
  tm capture-pane -t t -p -e -N >&2 2>/dev/null || true
  exit 1
}

# Runs the command every 0.05 s until it succeeds, for up to POLL_SECONDS (10 s);
# false when it never did. The scripts' waits for a text or an exit go through it
# (wait_settled, below, also waits for the pane to stay the same for 0.2 s).
poll() {
  local tries=$(( ${POLL_SECONDS:-10} * 20 )) i
  for ((i = 0; i < tries; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# True when the pane shows the text, or (lacks) does not.
shows() { tm capture-pane -t t -p | grep -qF -- "$1"; }
lacks() { ! shows "$1"; }

# True once the program has written its exit code to $work/exit.
ended() { [ -s "$work/exit" ]; }

# Waits until the pane shows the text, or until it no longer does.
wait_for() { poll shows "$1" || fail "timed out waiting for '$1'"; }
wait_gone() { poll lacks "$1" || fail "'$1' is still shown"; }

# Waits until the pane shows the text and then until it stops changing (up to 10 s):
# a screen can reach the pane in several reads, so a whole-screen check needs this.
wait_settled() {
  wait_for "$1"
  local before now
  before=$(tm capture-pane -t t -p -e)
  for _ in $(seq 50); do
    sleep 0.2
    now=$(tm capture-pane -t t -p -e)
    [ "$now" = "$before" ] && return 0
    before=$now
  done
  fail "the screen did not settle after '$1'"
}

# Waits until the program has written its exit code to $work/exit and
# fails unless it is $1.
# A script that keeps the program's stderr in $work/err has it shown too.
expect_exit() {
  poll ended
  [ "$(cat "$work/exit" 2>/dev/null)" = "$1" ] ||
    fail "exit code $(cat "$work/exit" 2>/dev/null), expected $1$([ -s "$work/err" ] && echo ": $(cat "$work/err")")"
}
