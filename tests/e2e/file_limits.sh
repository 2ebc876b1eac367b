#!/usr/bin/env bash
# The real programs under a file size limit (prlimit --fsize), which must end a
# write as a full disk does: quadr printing in a tmux pane ends with run-time error
# 101 after giving the terminal back, the old file whole and no temporary file left;
# quadr-solve writing the example library ends with the same error.
set -euo pipefail
quadr=$1
solve=$2
source "$(dirname "$0")/tmux.bash"
use_server "quadr-e2e-limits-$$"

# The first example's 389 solutions print as some 46,000 bytes of ASCII.
mkdir "$work/run"
printf 'old' > "$work/run/\$quadr\$.ASC"
tm -f /dev/null new-session -d -s t -x 80 -y 25 \
  "cd '$work/run' && XDG_CONFIG_HOME='$work/config' TERM=xterm-256color prlimit --fsize=20000 '$quadr'; echo \$? > '$work/exit'; sleep 60"
tm set-option -t t escape-time 10 >/dev/null
wait_for "QUADRELLO"
tm send-keys -t t M-d
wait_for "6x10/1 389"
tm send-keys -t t M-m
wait_for "   389 "
tm send-keys -t t M-p
wait_for "HPLJ2"
tm send-keys -t t Enter
expect_exit 101
[ "$(tm display-message -p -t t '#{alternate_on}')" = 0 ] || fail "the program's screen is still shown"
[ "$(tm display-message -p -t t '#{cursor_flag}')" = 1 ] || fail "the cursor is still hidden"
tm capture-pane -t t -p | grep -qF 'Runtime error 101: cannot write $quadr$.ASC: File too large' ||
  fail "no run-time error line"
[ "$(cat "$work/run/\$quadr\$.ASC")" = old ] || fail "the old file changed"
[ "$(ls -A "$work/run")" = '$quadr$.ASC' ] || fail "files left: $(ls -A "$work/run")"

# quadr-solve: the library block is 8,310 bytes.
set +e
message=$(prlimit --fsize=4096 "$solve" --dump-examples "$work/run/lib.dbs" 2>&1)
code=$?
set -e
[ "$code" = 101 ] || fail "quadr-solve exit code $code, expected 101 ($message)"
[ "$message" = "Runtime error 101: cannot write $work/run/lib.dbs: File too large" ] || fail "quadr-solve said: $message"
[ "$(ls -A "$work/run")" = '$quadr$.ASC' ] || fail "files left by quadr-solve: $(ls -A "$work/run")"
echo "file limits: ok"
