#!/bin/bash
# quadr-solve for scripts: the published counts of coverings and of distinct ones,
# --count against the listing below the store's cap and past it, --distinct listing
# the first of each class (checked by canonical pictures), --json read back by
# python3, and Ctrl-C during a count.
# Arguments: the quadr executable (unused here) and the quadr-solve executable.
solve=$2
source "$(dirname "$0")/checks.bash"

# A text problem file: its name, the Num limit, the prohibited letters, the rows.
problem() {
    local file=$dir/$1 num=$2 prohibited=$3
    shift 3
    {
        printf 'problem\r\n~%s :%s\r\n' "$prohibited" "$num"
        printf '%s\r\n' "$@"
    } > "$file"
}

# A rectangle of # rows.
rectangle() {
    local name=$1 width=$2 height=$3 num=${4:-12} row rows=()
    row=$(printf "%${width}s" | tr ' ' '#')
    for _ in $(seq "$height"); do rows+=("$row"); done
    problem "$name" "$num" "" "${rows[@]}"
}

rectangle r6x10.pdt 6 10
rectangle r5x12.pdt 5 12
rectangle r4x15.pdt 4 15
rectangle r3x20.pdt 3 20
rectangle r6x5.pdt 6 5
rectangle r7x5n6.pdt 7 5 6
problem hole.pdt 12 "" "########" "########" "########" "###  ###" "###  ###" "########" "########" "########"
problem half.pdt 12 "" "###   " "######" "######" "######" "######" "   ###"
problem plus.pdt 12 "F" "  ###  " " ##### " "#######" "#######" "#######" " ##### " "  ###  "
rectangle r10x10.pdt 10 10

# The published counts: every covering, and the coverings up to turns and mirrors
# (the same with the filter on, which keeps at least one of every class).
while read -r file raw distinct; do
    got=$("$solve" --count --distinct --no-ignore-symmetric "$dir/$file" | tr '\n' ' ')
    [ "$got" = "solutions: $raw distinct: $distinct " ] || fail "$file: got '$got', expected $raw and $distinct"
    got=$("$solve" --count --distinct "$dir/$file" | tail -n 1)
    [ "$got" = "distinct: $distinct" ] || fail "$file with the filter: got '$got', expected $distinct"
done <<'EOF'
r6x10.pdt 9356 2339
r5x12.pdt 4040 1010
r4x15.pdt 1472 368
r3x20.pdt 8 2
hole.pdt 520 65
EOF
# The same problem with Unix line ends, and with CR alone, counts the same.
tr -d '\r' < "$dir/hole.pdt" > "$dir/hole-lf.pdt"
tr -d '\n' < "$dir/hole.pdt" > "$dir/hole-cr.pdt"
for file in hole-lf.pdt hole-cr.pdt; do
    got=$("$solve" --count --no-ignore-symmetric "$dir/$file")
    [ "$got" = "solutions: 520" ] || fail "$file: got '$got', expected the count of hole.pdt"
done
got=$("$solve" --literal --count --distinct --no-ignore-symmetric "$dir/r3x20.pdt" | tr '\n' ' ')
[ "$got" = "solutions: 8 distinct: 2 " ] || fail "3 x 20 literal: got '$got'"

# --count against the listing below the cap, filter on and off, both engines.
for args in "--example 1" "--example 87" "--example 102" "--example 122" "$dir/hole.pdt" "$dir/plus.pdt" \
    "--no-ignore-symmetric --example 109" "--no-ignore-symmetric $dir/r6x5.pdt" "--literal $dir/half.pdt"; do
    counted=$("$solve" --count $args)
    lines=$("$solve" --words $args | grep -vc solutions)
    listed=$("$solve" $args | tail -n 1)
    [ "$counted" = "solutions: $lines" ] && [ "$listed" = "$counted" ] ||
        fail "$args: --count '$counted', $lines listed, listing '$listed'"
done

# Past the cap: 7 x 5 with six pieces has 120,581 coverings listed with the filter; the
# listing stops at 65,535 and says so, the count goes on.
got=$("$solve" --count "$dir/r7x5n6.pdt")
[ "$got" = "solutions: 120581" ] || fail "7 x 5, Num 6: got '$got'"
got=$("$solve" --count --literal --no-ignore-symmetric "$dir/r7x5n6.pdt")
[ "$got" = "solutions: 237868" ] || fail "7 x 5, Num 6, both images, literal: got '$got'"
got=$("$solve" --words "$dir/r7x5n6.pdt" 2>"$dir/err" | grep -vc solutions)
[ "$got" = 65535 ] || fail "7 x 5 listing: $got lines"
grep -q "stopped at 65535" "$dir/err" || fail "7 x 5 listing: no note of the cap"
got=$("$solve" --count --limit 70000 "$dir/r7x5n6.pdt")
[ "$got" = "solutions: 70000" ] || fail "7 x 5, --limit 70000: got '$got'"

# --distinct lists the first covering of each class: the test finds them by the least
# of each covering's pictures under the shape's turns and mirrors.
for args in "$dir/r6x5.pdt" "--no-ignore-symmetric $dir/r6x5.pdt" "--no-ignore-symmetric $dir/half.pdt" "$dir/plus.pdt"; do
    "$solve" --picture $args > "$dir/all"
    "$solve" --picture --distinct $args > "$dir/distinct"
    python3 - "$dir/all" "$dir/distinct" <<'EOF' || fail "--distinct $args lists other coverings than the first of each class"
import sys
def pictures(path):
    blocks = open(path).read().split("\n\n")
    return [b.split("\n") for b in blocks if b and not b.startswith("solutions")]
def moves(p):
    width = max(len(r) for r in p)
    p = [r.ljust(width) for r in p]
    out = []
    for q in (p, [r[::-1] for r in p], p[::-1], [r[::-1] for r in p[::-1]]):
        out += [q, ["".join(col) for col in zip(*q)]]
    return out
every = pictures(sys.argv[1])
shape = [["#" if c != " " else " " for c in r] for r in moves(every[0])[0]]
def squares(q): return [["#" if c != " " else " " for c in r] for r in q]
keep = [g for g, q in enumerate(moves(every[0])) if squares(q) == shape]
seen, firsts = set(), []
for p in every:
    key = min("|".join(moves(p)[g]) for g in keep)
    if key not in seen:
        seen.add(key)
        firsts.append(p)
listed = pictures(sys.argv[2])
sys.exit(0 if [[r.rstrip() for r in p] for p in firsts] == listed and len(keep) > 1 else 1)
EOF
    got=$(tail -n 1 "$dir/distinct")
    want=$(python3 -c 'import sys; print(open(sys.argv[1]).read().count("\n\n"))' "$dir/distinct")
    [ "$got" = "distinct: $want" ] || fail "--distinct $args: '$got' after $want pictures"
done

# --json: one object per listed solution, then the counts; nothing else on stdout.
"$solve" --json --distinct --no-ignore-symmetric "$dir/r6x5.pdt" > "$dir/json"
"$solve" --words --distinct --no-ignore-symmetric "$dir/r6x5.pdt" | grep -v : > "$dir/words"
"$solve" --picture --distinct --no-ignore-symmetric "$dir/r6x5.pdt" | grep -v : > "$dir/picture"
python3 - "$dir/json" "$dir/words" "$dir/picture" <<'EOF' || fail "--json does not read back as the listing"
import json, sys
objects = [json.loads(line) for line in open(sys.argv[1])]
*listed, last = objects
assert [o["type"] for o in listed] == ["solution"] * len(listed) and last["type"] == "summary"
words = [[int(w) for w in line.split()] for line in open(sys.argv[2]).read().splitlines()]
pictures = [b.split("\n") for b in open(sys.argv[3]).read().split("\n\n") if b]
assert [o["words"] for o in listed] == words
assert [o["picture"] for o in listed] == pictures
assert [o["class"] for o in listed] == list(range(1, len(listed) + 1))
numbers = [o["number"] for o in listed]
assert numbers == sorted(numbers) and numbers[0] == 1 and len(set(numbers)) == len(numbers)
for o in listed:
    assert len(o["pieces"]) == len(o["words"]) == 6
    assert sorted(o["pieces"]) == sorted(set("".join(o["picture"])) - {" ", "."})
assert last["solutions"] == 2164 and last["distinct"] == 541 == len(listed), last
assert last["stopped"] is None and isinstance(last["seconds"], float)
EOF
"$solve" --json --limit 3 --example 87 > "$dir/json"
"$solve" --json "$dir/r7x5n6.pdt" 2>/dev/null | tail -n 1 > "$dir/capped"
"$solve" --json --count "$dir/r7x5n6.pdt" > "$dir/count"
python3 - "$dir/json" "$dir/capped" "$dir/count" <<'EOF' || fail "--json counts and stops"
import json, sys
*listed, last = [json.loads(line) for line in open(sys.argv[1])]
assert [o["number"] for o in listed] == [1, 2, 3] and "class" not in listed[0]
assert last["solutions"] == 3 and last["stopped"] == "limit" and "distinct" not in last, last
capped = json.loads(open(sys.argv[2]).read())
assert capped["solutions"] == 65535 and capped["stopped"] == "cap", capped
lines = open(sys.argv[3]).read().splitlines()
assert len(lines) == 1, lines
count = json.loads(lines[0])
assert count["solutions"] == 120581 and count["stopped"] is None, count
EOF

# Ctrl-C during a count: the count so far, marked partial, and exit code 130; a 10 x
# 10 square with twelve pieces has far too many coverings to count in a second.
# interrupt sends one SIGINT to the program alone, as Ctrl-C in a terminal does
# (without --foreground, timeout would signal its process group a second time, and a
# second Ctrl-C ends the program at once).
interrupt() { timeout --foreground --preserve-status -s INT 1 "$solve" "$@"; }
for args in "" "--literal"; do
    out=$(interrupt --count $args "$dir/r10x10.pdt")
    code=$?
    [ $code -eq 130 ] || fail "Ctrl-C $args: exit code $code"
    [[ "$out" =~ ^solutions:\ [1-9][0-9]*\ \(partial:\ interrupted\)$ ]] || fail "Ctrl-C $args: '$out'"
done
out=$(interrupt --count --distinct --json "$dir/r10x10.pdt")
code=$?
[ $code -eq 130 ] || fail "Ctrl-C --json: exit code $code"
python3 -c 'import json, sys; o = json.loads(sys.argv[1]); assert o["stopped"] == "interrupt" and o["solutions"] >= o["distinct"] > 0' \
    "$out" || fail "Ctrl-C --json: '$out'"

# A count lists nothing.
out=$("$solve" --count --words --example 1 2>"$dir/err")
code=$?
[ $code -eq 64 ] && [ -z "$out" ] && [ -s "$dir/err" ] || fail "--count --words: exit code $code, '$out'"

finish "quadr-solve for scripts"
