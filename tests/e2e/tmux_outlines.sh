#!/usr/bin/env bash
# The outlines in a real terminal (an 80 x 25 tmux pane): a solved problem's covering
# in the solution view, the palette and the plain shape in the working view, read
# back from the pane. Every line between squares is drawn by one cell only: no cell
# beside another that draws the same line (a right edge next to a left edge, a
# bottom edge over a top edge), in both outline forms.
set -euo pipefail
quadr=$1
source "$(dirname "$0")/tmux.bash"

cd "$work"
printf 'Five by four\r\n~X :4\r\n.....\r\n.....\r\n.....\r\n.....\r\n' > five.pdt

for glyphs in bn an; do
  use_server "quadr-outlines-$$-$glyphs"
  rm -f "$work/exit"
  tm -f /dev/null new-session -d -s t -x 80 -y 25 \
    "TERM=xterm-256color QUADR_GLYPHS=$glyphs '$quadr' five.pdt; echo \$? > '$work/exit'; sleep 60"
  tm set-option -t t escape-time 10 >/dev/null
  wait_settled "QUADRELLO"
  tm send-keys -t t M-m
  wait_settled "Comment: Five by four"
  poll test -n "$(tm capture-pane -t t -p | sed -n 9p | grep -o '[1-9][0-9]*' | head -n 1)" ||
    fail "no solution counted"
  tm capture-pane -t t -p -e -N > "$work/pane-$glyphs"
  python3 - "$work/pane-$glyphs" "$glyphs" <<'PY' || fail "outlines ($glyphs): see above"
import re, sys
text = open(sys.argv[1], encoding="utf-8").read()
# Each row as cells: (character, underlined); SGR 4 turns underline on, 0 and 24 off.
rows, underline = [], False
for line in text.split("\n")[:25]:
    cells = []
    for part in re.split(r"(\x1b\[[0-9;:]*m)", line):
        if part.startswith("\x1b["):
            params = part[2:-1].split(";") if part[2:-1] else ["0"]
            i = 0
            while i < len(params):
                p = params[i]
                if p in ("38", "48"):
                    i += 3 if params[i + 1] == "5" else 5
                    continue
                if p in ("0", ""): underline = False
                elif p == "4": underline = True
                elif p == "24": underline = False
                i += 1
        else:
            cells += [(ch, underline) for ch in part]
    rows.append(cells)
# The sides each outline character draws: bottom 1, right 2, top 4, left 8.
sides = {"▁": 1, "▕": 2, "🭿": 3, "▔": 4, "🮀": 5, "🭾": 6, "▏": 8, "🭼": 9, "🭽": 12}
def drawn(r, c):
    if r < 0 or r >= len(rows) or c < 0 or c >= len(rows[r]): return 0
    ch, under = rows[r][c]
    return sides.get(ch, 0) | (1 if under and ch in " ▏▕" else 0)
errors, count = [], 0
for r in range(len(rows)):
    for c in range(len(rows[r])):
        s = drawn(r, c)
        count += s != 0
        if s & 2 and drawn(r, c + 1) & 8: errors.append(f"row {r + 1}, columns {c + 1}-{c + 2}: a vertical line twice")
        if s & 1 and drawn(r + 1, c) & 4: errors.append(f"rows {r + 1}-{r + 2}, column {c + 1}: a horizontal line twice")
if count < 100: errors.append(f"only {count} cells draw outlines")
if sys.argv[2] == "an":
    legacy = [ch for row in rows for ch, _ in row if ord(ch) >= 0x1FB00]
    if legacy: errors.append(f"legacy-computing characters in the underline form: {''.join(legacy[:5])}")
for e in errors[:20]: print(e)
sys.exit(1 if errors else 0)
PY
  tm send-keys -t t M-x
  expect_exit 0
done
echo "outlines in tmux: ok"
