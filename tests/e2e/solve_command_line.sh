#!/bin/bash
# quadr-solve's command line as scripts use it: both forms of long options, short
# options, "--", "-" as the problem (standard input) and as the PDF or SVG file
# (standard output), bad values, with the exit status and what reaches stdout; the
# JSON objects read back by python3; failed writes of stdout; Ctrl-C during a JSON
# listing; SIGPIPE from a reader that stops early.
# Arguments: the quadr executable (unused here) and the quadr-solve executable.
solve=$2
source "$(dirname "$0")/checks.bash"
cd "$dir" || exit 1

# Problem files: a small text one under three names, a binary one, one too tall, a
# symbolic link that points at itself and a folder with a problem's name.
printf 'rect\r\n######\r\n######\r\n######\r\n######\r\n######\r\n' > r.pdt
cp r.pdt ./-r.pdt
cp r.pdt r.txt
tr -d '\r' < r.pdt > r-lf.pdt  # the same problem with Unix line ends
{
    printf 'tall\r\n'
    for _ in $(seq 30); do printf '.\r\n'; done
} > tall.pdt
ln -s loop.pdt loop.pdt
mkdir folder.pdt
rows=$(printf '%10s' | tr ' ' '#')
{
    printf 'big square\r\n'
    for _ in $(seq 10); do printf '%s\r\n' "$rows"; done
} > r10.pdt

# A binary problem file: a record, a header and one stored solution (the search runs
# again and finds 63).
{
    printf '\x07\x04\x00\x00\x01\x10Num=1 !        \x1f\xfe\x7c\x38\x10'
    head -c 41 /dev/zero
    printf '\x01\x01\x00\x00\x00\x07\x00\x04\x00\xbc\x00'
} > e.BIN
count_r=$("$solve" r.pdt | tail -n 1)
count_e=$("$solve" --example 122 | tail -n 1)
[ "$count_r" = "solutions: 1082" ] || fail "r.pdt: $count_r"

# The table: exit status, what stdin is (a file, or - for none), the first and the
# last line of stdout (a pattern; - for an empty stdout, * for any), the arguments as
# a shell would split them.
while IFS='|' read -r code input first last args; do
    [ -z "$code" ] && continue
    eval "set -- $args"
    if [ "$input" = - ]; then
        "$solve" "$@" > out 2> err < /dev/null
    else
        "$solve" "$@" > out 2> err < "$input"
    fi
    got=$?
    what="quadr-solve $args${input#-}"
    [ "$got" = "$code" ] || fail "$what: exit status $got, expected $code ($(head -c 200 err))"
    if [ "$first" = - ]; then
        [ -s out ] && fail "$what: printed '$(head -c 100 out)'"
        [ -s err ] || fail "$what: said nothing on stderr"
        continue
    fi
    line1=$(head -n 1 out | tr -d '\0')
    lineN=$(tail -n 1 out | tr -d '\0')
    [[ "$first" = '*' || "$line1" =~ $first ]] || fail "$what: first line '${line1:0:100}', expected /$first/"
    [[ "$last" = '*' || "$lineN" =~ $last ]] || fail "$what: last line '${lineN:0:100}', expected /$last/"
done <<'EOF'
0|-|^solutions: 5$|^solutions: 5$|--example 122
0|-|*|^solutions: 2$|--example=122 --limit=2
0|-|*|^solutions: 2$|--example 122 --limit 2
0|-|*|^solutions: 2$|--example 122 -l 2
0|-|*|^solutions: 2$|--example 122 -l2
0|-|^33450 4302 4849 3827 30486$|^solutions: 1$|-w -l 1 --example 122
0|-|^33450 4302 4849 3827 30486$|^solutions: 1$|-wl1 --example=122
0|-|^ F$|^solutions: 1$|--picture -l 1 --example 122
0|-|^ F$|^solutions: 1$|-p --limit=1 --example 122
0|-|^\{"type":"solution","number":1,|^\{"type":"summary","solutions":1,"stopped":"limit",|-j -l 1 --example 122
0|-|^\{"type":"summary","solutions":9356,"distinct":2339,|*|-c -d -j --no-ignore-symmetric --example 8
0|-|^solutions: 9356$|^distinct: 2339$|-cd --no-ignore-symmetric --example 8
0|-|*|^solutions: 5$|-t 1 --example 122
0|-|*|^solutions: 5$|--threads=0 --example 122
0|-|*|^solutions: 5$|--example 122 --threads 3 --literal
0|-|*|^solutions: 1082$|r.pdt
0|-|*|^solutions: 1082$|R.PDT
0|-|*|^solutions: 1082$|-- -r.pdt
0|-|*|^solutions: 1082$|--limit 5000 -- -r.pdt
0|-|*|^solutions: 1082$|--pdt r.txt
0|r.pdt|*|^solutions: 1082$|-
0|r.pdt|*|^solutions: 1082$|--pdt -
0|r-lf.pdt|*|^solutions: 1082$|-
0|-|*|^solutions: 1082$|r-lf.pdt
0|e.BIN|*|^solutions: 63$|-
0|e.BIN|*|^solutions: 63$|--bin -
0|e.BIN|*|^solutions: 63$|--bin e.BIN
100|r.pdt|-|-|--bin -
0|-|^<\?xml version|^</svg>$|--svg - --example 122
0|-|^%PDF-|*|--pdf - --example 122 -l 2
0|-|*|^solutions: 5$|--svg=e.svg --example 122
0|-|^usage: quadr-solve|*|-h
0|-|^usage: quadr-solve|*|--help
0|-|^quadr-solve [0-9]+\.[0-9]+\.[0-9]+$|^quadr-solve|--version
64|-|-|-|
64|-|-|-|--bogus
64|-|-|-|-x --example 1
64|-|-|-|--example 1 -l
64|-|-|-|--limit 0 --example 1
64|-|-|-|--limit=-1 --example 1
64|-|-|-|--limit ' 4' --example 1
64|-|-|-|--threads ' 4' --example 1
64|-|-|-|--threads '4 ' --example 1
64|-|-|-|--threads +4 --example 1
64|-|-|-|-t 1025 --example 1
64|-|-|-|--example 1x
64|-|-|-|--example ' 1'
64|-|-|-|--example 999
64|-|-|-|--example 1 --example 2
64|-|-|-|--pdf '' --example 1
64|-|-|-|--svg= --example 1
64|-|-|-|--png '' --example 1
64|-|-|-|--png - --example 1
64|-|-|-|--pdf - --svg - --example 1
64|-|-|-|--pdf - --json --example 1
64|-|-|-|--pdt --bin r.pdt
64|-|-|-|--pdt --example 1
64|-|-|-|r.txt
64|-|-|-|--count --words --example 1
64|-|-|-|--count --pdf c.pdf --example 1
64|-|-|-|--dump-examples ''
2|-|-|-|none.pdt
2|-|-|-|-- -x.pdt
3|-|-|-|missing/none.pdt
3|-|-|-|loop.pdt
5|-|-|-|folder.pdt
1|-|-|-|tall.pdt
EOF
[ "$count_e" = "solutions: 5" ] || fail "example 122: $count_e"
[ -e c.pdf ] && fail "c.pdf written by a refused command line"
[ -e -1.png ] && fail "--png '' wrote -1.png"
# The counts of a page written to standard output go to stderr.
"$solve" --svg - --example 122 2> err > /dev/null
[ "$(cat err)" = "solutions: 5" ] || fail "--svg -: stderr '$(cat err)'"

# JSON: every object has its type; a solution's placements give each piece's letter,
# its word and the cells it covers, which are exactly the squares of its letter in
# the picture; the summary closes.
"$solve" --json --distinct r.pdt > json
python3 - json <<'EOF' || fail "--json does not read back"
import json, sys
objects = [json.loads(line) for line in open(sys.argv[1])]
*solutions, summary = objects
assert summary["type"] == "summary" and summary["solutions"] == 1082 and summary["distinct"] == len(solutions), summary
assert set(summary) == {"type", "solutions", "distinct", "stopped", "seconds"}, summary
for o in solutions:
    assert o["type"] == "solution"
    assert [p["letter"] for p in o["placements"]] == list(o["pieces"])
    assert [p["word"] for p in o["placements"]] == o["words"]
    picture = o["picture"]
    for p in o["placements"]:
        cells = [[r, c] for r, row in enumerate(picture) for c, ch in enumerate(row) if ch == p["letter"]]
        assert p["cells"] == cells and len(cells) == 5, (p, picture)
EOF

# A failed write of stdout ends the program with the write error 101 and a message,
# on a full device and past the file-size limit.
"$solve" --example 8 --words > /dev/full 2> err
code=$?
[ $code -eq 101 ] && grep -q "standard output" err || fail "--words > /dev/full: exit status $code, '$(cat err)'"
"$solve" --example 8 --help > /dev/full 2> err
[ $? -eq 101 ] || fail "--help > /dev/full: exit status"
(ulimit -f 1; exec "$solve" --example 8 --json > limited.json 2> err)
code=$?
[ $code -eq 101 ] && grep -q "standard output" err || fail "--json past the size limit: exit status $code, '$(cat err)'"
"$solve" --example 122 --svg - > /dev/full 2> err
code=$?
[ $code -eq 101 ] || fail "--svg - > /dev/full: exit status $code, '$(cat err)'"

# A problem without solutions writes no pages and says so; the count is still 0 and
# the exit status 0.
printf 'no solution\r\n#\r\n' > one.pdt
"$solve" one.pdt --pdf none.pdf --svg none --png none > out 2> err
code=$?
[ $code -eq 0 ] && grep -q "solutions: 0" out || fail "no solutions: exit status $code, '$(cat out)'"
for kind in PDF SVG PNG; do
    grep -q "no solutions, so no $kind pages were written" err || fail "no solutions: said '$(cat err)'"
done
grep -q "the shape has 1 square, too few for a piece" err || fail "one square: said '$(cat err)'"
[ ! -e none.pdf ] && [ ! -e none-1.svg ] && [ ! -e none-1.png ] || fail "no solutions: pages were written"
# A line of mixed characters is taken for a comment: the shape left is named,
# with the rule of the shape's first line.
printf '#.#\n###\n' > mixed.pdt
"$solve" mixed.pdt > out 2> err
[ "$(cat out)" = "solutions: 0" ] && grep -q "the shape has 3 squares, too few for a piece (in a .pdt file the shape starts at the first line of one repeated character" err ||
    fail "a shape taken for comments: '$(cat out)' '$(cat err)'"
# An extension .SVG in capitals is left out of the prefix as .svg is.
"$solve" --example 122 --svg caps.SVG > /dev/null 2> err && [ -e caps-1.svg ] && [ ! -e caps.SVG-1.svg ] ||
    fail "--svg caps.SVG: $(ls caps*) $(cat err)"

# A reader that stops early ends the listing with SIGPIPE, nothing said.
"$solve" --json r10.pdt 2> err | head -n 1 > /dev/null
code=${PIPESTATUS[0]}
[ "$code" -eq 141 ] && [ ! -s err ] || fail "| head: exit status $code, '$(cat err)'"

# Ctrl-C during a JSON listing: the line being written is finished, the summary says
# "interrupt", exit status 130. The listing goes into a pipe that is read only after
# the signal, so it is surely in the middle of its lines when the signal comes.
interrupted_listing() {
    local signals=$1
    rm -f fifo
    mkfifo fifo
    "$solve" --json r10.pdt > fifo 2> /dev/null &
    local pid=$!
    exec 3< fifo
    local first
    IFS= read -r first <&3
    # The pipe is full and the listing waits for its reader: it is in the middle of
    # its lines, whatever the machine's speed.
    writing() { cat /proc/$pid/task/*/wchan 2>/dev/null | grep -q pipe_write; }
    local tries=0
    while ! writing && ((tries++ < 1000)); do sleep 0.01; done
    kill -INT $pid
    if [ "$signals" = 2 ]; then
        # Signals of one kind do not queue: the second is sent once the first has been
        # taken (the handler is then gone from the process's caught signals).
        caught() { [ $((0x$(awk '/^SigCgt/ {print $2}' /proc/$pid/status) & 2)) -ne 0 ]; }
        tries=0
        while caught && ((tries++ < 1000)); do sleep 0.01; done
        kill -INT $pid
    fi
    { printf '%s\n' "$first"; cat <&3; } > listing
    exec 3<&-
    wait $pid
}
interrupted_listing 1
code=$?
[ $code -eq 130 ] || fail "Ctrl-C during --json: exit status $code"
python3 - listing <<'EOF' || fail "Ctrl-C during --json: not every line an object, or no summary"
import json, sys
objects = [json.loads(line) for line in open(sys.argv[1])]
*solutions, summary = objects
assert all(o["type"] == "solution" for o in solutions) and solutions
assert summary["type"] == "summary" and summary["stopped"] == "interrupt" and summary["solutions"] == len(solutions), summary
EOF
# A second Ctrl-C ends it at once: no summary.
interrupted_listing 2
code=$?
[ $code -eq 130 ] || fail "two Ctrl-C during --json: exit status $code"
grep -q '"type":"summary"' listing && fail "two Ctrl-C during --json: a summary was written"

finish "quadr-solve's command line"
