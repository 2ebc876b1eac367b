#!/usr/bin/env bash
# Alt keys as a default xterm sends them (metaSendsEscape off, eightBitInput on):
# Alt with a letter is the letter with bit 7 set, in a UTF-8 locale the character
# U+00C0-U+00FF (Alt-d is "ä", C3 A4), otherwise the single byte. Behind tmux the
# program's request for Alt-as-Esc cannot reach xterm, and tmux passes the character
# on as it came; the script types those bytes into the program's pane. Alt-d shows
# the first example on the main screen; in the comment field the same bytes stay the
# letter typed.
set -euo pipefail
quadr=$1
source "$(dirname "$0")/tmux.bash"
use_server "quadr-xterm-alt-$$"

cd "$work"
tm -f /dev/null new-session -d -s t -x 80 -y 25 \
  "TERM=xterm-256color LANG=C.UTF-8 '$quadr'; echo \$? > '$work/exit'; sleep 60"
tm set-option -t t escape-time 10 >/dev/null
wait_settled "QUADRELLO"
comment() { tm capture-pane -t t -p | sed -n 24p | awk -F '│' '{print $2}' | sed 's/^ Comment: //; s/ *$//'; }
# True when the comment field holds something, or something other than $1.
comment_shown() { [ -n "$(comment)" ]; }
comment_is_not() { [ "$(comment)" != "$1" ]; }
comment_is() { [ "$(comment)" = "$1" ]; }

# Alt-d in the UTF-8 form: the first example, with its comment.
tm send-keys -t t -H c3 a4
poll comment_shown || fail "Alt-d as C3 A4 did not show the first example"
first=$(comment)
# Alt-d as one 8-bit byte: the second example.
tm send-keys -t t -H e4
poll comment_is_not "$first" || fail "Alt-d as the byte E4 did not show the next example"

# Alt-c in the UTF-8 form opens the comment; "ä" and "é" typed there stay letters.
tm send-keys -t t -H c3 a3
wait_for_cursor() { [ "$(tm display -p -t t '#{cursor_flag}')" = 1 ]; }
poll wait_for_cursor || fail "Alt-c as C3 A3 did not open the comment field"
tm send-keys -t t End
for _ in $(seq 22); do tm send-keys -t t BSpace; done
tm send-keys -t t -H c3 a4 c3 a9
tm send-keys -t t Enter
poll comment_is "äé" || fail "the comment is '$(comment)', expected 'äé'"

# Alt-x in the UTF-8 form ends the program.
tm send-keys -t t -H c3 b8
expect_exit 0
echo "xterm's 8-bit Alt keys through tmux: ok"
