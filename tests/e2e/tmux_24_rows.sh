#!/usr/bin/env bash
# The real program in an 80 x 24 tmux pane (a default terminal window, or 25 rows
# less tmux's status line): it starts at once without the size notice, rows 1 to 24
# are those of an 80 x 25 pane (characters and colours, the clock aside), and the
# print menu and the help window are whole and readable.
set -euo pipefail
quadr=$1
source "$(dirname "$0")/tmux.bash"
use_server "quadr-e2e-24-$$"
# The 80 x 25 pane to compare with runs on a server of its own: a second session of
# the same server can lend its size to the first window.
servers+=("quadr-e2e-25-$$")
tall() { tmux -L "quadr-e2e-25-$$" "$@"; }

# The pane of session t of the server that $1 talks to (tm or tall) with its colours,
# rows 1 to 24, the clock's digits masked.
rows_1_to_24() {
  "$1" capture-pane -t t -p -e -N -S 0 -E 23 | sed 's/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/hh:mm:ss/'
}

cd "$work"
tm -f /dev/null new-session -d -s t -x 80 -y 24 \
  "env -u COLORTERM TERM=xterm-256color '$quadr'; echo \$? > '$work/exit'; sleep 60"
tm set-option -g escape-time 10 >/dev/null
tall -f /dev/null new-session -d -s t -x 80 -y 25 "env -u COLORTERM TERM=xterm-256color '$quadr'; sleep 60"
[ "$(tm display -p -t t '#{pane_width}x#{pane_height}')" = 80x24 ] ||
  fail "the pane is $(tm display -p -t t '#{pane_width}x#{pane_height}')"

# Both panes show the main screen; the short one never the notice.
titled() { "$1" capture-pane -t t -p | grep -qF "QUADRELLO"; }
for server in tall tm; do poll titled "$server" || fail "$server: no main screen"; done
screen=$(tm capture-pane -t t -p -N)
grep -qF "Please enlarge" <<<"$screen" && fail "the size notice in 80 x 24"
# The frame title comes before the rest of the screen: wait until both panes are
# drawn whole and alike (under a loaded machine the last rows can lag behind).
drawn_alike() {
  screen=$(tm capture-pane -t t -p -N)
  [[ "$(sed -n 24p <<<"$screen")" == "│ Comment:"*"│"*"│"*"│"*"│" ]] && [ "$(rows_1_to_24 tm)" = "$(rows_1_to_24 tall)" ]
}
POLL_SECONDS=20 poll drawn_alike
[[ "$(sed -n 24p <<<"$screen")" == "│ Comment:"*"│"*"│"*"│"*"│" ]] || fail "row 24: $(sed -n 24p <<<"$screen")"
[ "$(rows_1_to_24 tm)" = "$(rows_1_to_24 tall)" ] ||
  fail "rows 1-24 differ from 80 x 25: $(diff <(rows_1_to_24 tall) <(rows_1_to_24 tm) | head -20)"

# The print menu below "Print", closed with Esc.
tm send-keys -t t M-p
wait_settled "HPLJ2"
menu=$(tm capture-pane -t t -p)
for item in ASCII BIN EPSON HPLJ2; do grep -qF "$item" <<<"$menu" || fail "the print menu lacks $item"; done
tm send-keys -t t Escape
wait_gone "HPLJ2"

# The help window, all of it above the comment row.
# The window's title is drawn before its bottom line: wait for both.
tm send-keys -t t F1
help_drawn() {
  help=$(tm capture-pane -t t -p -N)
  bottom=$(grep -qF "H E L P" <<<"$help" && grep -n '└' <<<"$help" | head -n 1 | cut -d: -f1)
  [ -n "$bottom" ]
}
POLL_SECONDS=20 poll help_drawn
grep -qF "H E L P" <<<"$help" || fail "no help window"
[ -n "$bottom" ] && [ "$bottom" -le 23 ] || fail "the help window's bottom line is not above row 24"
tm send-keys -t t Escape

tm send-keys -t t M-x
expect_exit 0
echo "tmux 80 x 24: ok"
