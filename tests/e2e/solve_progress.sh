#!/usr/bin/env bash
# quadr-solve --count in a real terminal: a count that runs longer than a second shows
# a progress line on stderr with the share done, Ctrl-C ends it with the partial count and exit code 130
# and leaves no progress text behind; a short count shows none.
set -euo pipefail
solve=$2
source "$(dirname "$0")/tmux.bash"
use_server "quadr-progress-$$"

# A 10 x 10 square with twelve pieces: far too many coverings to count in a minute.
{
  printf 'ten by ten\r\n~ :12\r\n'
  for _ in $(seq 10); do printf '##########\r\n'; done
} > "$work/square.pdt"
cat > "$work/run.sh" <<RUN
'$solve' --count --distinct '$work/square.pdt'
echo \$? > '$work/exit'
'$solve' --count --example 1
echo "runs ended"
sleep 60
RUN

tm -f /dev/null new-session -d -s t -x 80 -y 25 "bash '$work/run.sh'"
wait_for "coverings,"
line=$(tm capture-pane -t t -p -J | grep -F "coverings,")
# The share done, the coverings and classes so far, the time (and once known the time
# left), cut to leave three columns free, so that neither it nor the "^C" after it wraps.
[[ "$line" =~ ^quadr-solve:\ [0-9]+\.[0-9]\ %\ done,\ [0-9,]+\ coverings,\ [0-9,]+\ distinct,\ [0-9]+ ]] ||
    fail "progress line: '$line'"
[ "${#line}" -le 77 ] || fail "the progress line wraps: '$line'"
# The line moves on as the count goes on.
moved() {
  later=$(tm capture-pane -t t -p -J | grep -F "coverings,")
  [ "$later" != "$line" ]
}
poll moved
[ "$later" != "$line" ] || fail "the progress line does not move: '$later'"

tm send-keys -t t C-c
wait_for "runs ended"
[ "$(cat "$work/exit")" = 130 ] || fail "exit code $(cat "$work/exit") after Ctrl-C"
screen=$(tm capture-pane -t t -p)
grep -qE "^solutions: [0-9]+ \(partial: interrupted\)$" <<<"$screen" || fail "no partial count"
grep -qE "^distinct: [0-9]+ \(partial: interrupted\)$" <<<"$screen" || fail "no partial class count"
! grep -qF "coverings," <<<"$screen" || fail "progress text left on the screen"
grep -qx "solutions: 389" <<<"$screen" || fail "the short count"
echo "quadr-solve progress: ok"
