#!/usr/bin/env bash
# quadr-solve FILE.poly --count in a real terminal: a count that runs longer than a
# second shows a progress line on stderr with the share done, Ctrl-C ends it with the partial count and
# exit status 130 and leaves no progress text behind.
set -euo pipefail
solve=$2
source "$(dirname "$0")/tmux.bash"
use_server "quadr-poly-progress-$$"

# Two of each pentomino in a 10 x 12 rectangle: far too many coverings to count in a minute.
{
  echo "pieces: 5*2"
  echo "board:"
  for _ in $(seq 10); do echo "############"; done
} > "$work/big.poly"
cat > "$work/run.sh" <<RUN
'$solve' --count --distinct '$work/big.poly'
echo \$? > '$work/exit'
echo "run ended"
sleep 60
RUN

tm -f /dev/null new-session -d -s t -x 80 -y 25 "bash '$work/run.sh'"
wait_for "coverings,"
line=$(tm capture-pane -t t -p | grep -F "coverings,")
# The share done, the coverings and classes so far, the time, and once known the time left.
[[ "$line" =~ ^quadr-solve:\ [0-9]+\.[0-9]\ %\ done,\ [0-9,]+\ coverings,\ [0-9,]+\ distinct,\ [0-9]+\ (s|min\ [0-9]+\ s)(,\ about\ .+\ left)?$ ]] ||
    fail "progress line: '$line'"
tm send-keys -t t C-c
# (the progress line itself says "done": the end has a text of its own)
wait_for "run ended"
[ "$(cat "$work/exit")" = 130 ] || fail "exit status $(cat "$work/exit") after Ctrl-C"
screen=$(tm capture-pane -t t -p)
grep -qE "^solutions: [0-9]+ \(partial: interrupted\)$" <<<"$screen" || fail "no partial count"
grep -qE "^distinct: [0-9]+ \(partial: interrupted\)$" <<<"$screen" || fail "no partial class count"
! grep -qF "coverings," <<<"$screen" || fail "progress text left on the screen"
echo "quadr-solve .poly progress: ok"
