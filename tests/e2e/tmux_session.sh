#!/usr/bin/env bash
# The real program in an 80 x 25 tmux pane: the main screen with its colours, the
# menu highlight moved by an arrow key, Alt-X, the exit code, and the terminal
# given back (alternate screen left, cursor shown). COLORTERM is left out: the
# 256-colour form is checked.
set -euo pipefail
quadr=$1
source "$(dirname "$0")/tmux.bash"
use_server "quadr-e2e-$$"

# The text that follows the first use of the given SGR parameters on a pane line.
text_after_sgr() {
  tm capture-pane -t t -p -e -N -S "$(( $1 - 1 ))" -E "$(( $1 - 1 ))" |
    grep -o -- "$2m[^$(printf '\033')]*" | head -n 1 | sed "s/^$2m//"
}

cd "$work"
tm -f /dev/null new-session -d -s t -x 80 -y 25 \
  "env -u COLORTERM TERM=xterm-256color '$quadr'; echo \$? > '$work/exit'; sleep 60"
tm set-option -t t escape-time 10 >/dev/null

wait_settled "QUADRELLO"
screen=$(tm capture-pane -t t -p -N)
line() { sed -n "${1}p" <<<"$screen"; }
[[ "$(line 1)" == "┌"*"┬── QUADRELLO ─"*"┐" ]] || fail "row 1: $(line 1)"
[[ "$(line 2)" == "│ Edit Save Load Bin Allow Num Make Data eXit │"* ]] || fail "row 2: $(line 2)"
[[ "$(line 4)" == "│ File:             Print: ASCII    F1 - Help │"* ]] || fail "row 4: $(line 4)"
[[ "$(line 25)" == "└"*"┴─┴"*"┘" ]] || fail "row 25: $(line 25)"

# Yellow on brown for the screen, blue on light grey for the highlighted item.
colours=$(tm capture-pane -t t -p -e -N)
grep -q '48;5;130' <<<"$colours" || fail "no brown background"
grep -q '38;5;227' <<<"$colours" || fail "no yellow foreground"
[ "$(text_after_sgr 2 '48;5;248')" = "Edit" ] || fail "Edit is not highlighted: '$(text_after_sgr 2 '48;5;248')'"

highlighted() { [ "$(text_after_sgr 2 '48;5;248')" = "$1" ]; }
tm send-keys -t t Right
poll highlighted Save || fail "Right did not move the highlight to Save"

tm send-keys -t t M-x
expect_exit 0
[ "$(tm display -p -t t '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
[ "$(tm display -p -t t '#{cursor_flag}')" = 1 ] || fail "cursor left hidden"
echo "tmux session: ok"
