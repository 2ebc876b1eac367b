# Helpers of the end-to-end scripts, sourced by them: talking to the script's own tmux
# server ($sock), failing with the pane's contents, and waiting for a text.

tm() { tmux -L "$sock" "$@"; }

fail() {
  echo "FAIL: $*" >&2
  tm capture-pane -t t -p -e -N >&2 2>/dev/null || true
  exit 1
}

# Waits until the pane shows the text (up to 10 s).
wait_for() {
  for _ in $(seq 100); do
    tm capture-pane -t t -p | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "timed out waiting for '$1'"
}
