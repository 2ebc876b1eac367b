#!/bin/bash
# quadr-solve's parts of .poly problems: --part K/N for N = 1, 2, 7, 64 on generated
# and library problems (the counts add up, the listings concatenate to the whole,
# --merge renumbers them in part order), and --merge's refusals of parts that do not
# fit.
# Arguments: the quadr executable (unused here) and the quadr-solve executable.
solve=$2
source "$(dirname "$0")/checks.bash"
examples="$(dirname "$0")/../../examples"

# The board drawn from its rows.
board() {
    echo "board:"
    printf '%s\n' "$@"
}
# Generated problems: the pentominoes in 4 x 15 (a symmetric board, 1,472 coverings),
# two of each tetromino in 5 x 8.
{ echo "pieces: 5"; board "###############" "###############" "###############" "###############"; } > "$dir/4x15.poly"
{ echo "pieces: 4*2"; board "########" "########" "########" "########" "########"; } > "$dir/mixed.poly"

count_of() { sed -n 's/^solutions: \([0-9]*\).*/\1/p' | head -n 1; }
# The solution lines of a JSON output without their part.
solutions() { grep '"type":"solution"' "$1" | sed 's/"part":[0-9]*,//'; }

# ---- Parts: counts add up, listings concatenate to the whole -------------------------
# Each problem with the numbers of parts it is cut into, and whether its listings are
# compared too (every part's JSON listing and --merge; the pictures of 2 and 7 parts).
# The counts are those of the search shared out by the board's symmetries.
for case in "$dir/mixed.poly:1 2 7 64:list" "$dir/4x15.poly:7:list" "$examples/hooks-and-dominoes.poly:2:list" \
    "$examples/pentominoes-6x10.poly:2 7:count" "$examples/one-sided-pentominoes-3x30.poly:7:count"; do
    problem=${case%%:*}
    rest=${case#*:}
    splits=${rest%%:*}
    listing=${rest#*:}
    name=$(basename "$problem")
    whole=$("$solve" --count --distinct "$problem" | tr '\n' '|')
    if [ "$listing" = list ]; then
        "$solve" --json "$problem" > "$dir/whole.json"
        "$solve" --picture "$problem" | grep -v '^solutions:' > "$dir/whole.txt"
    fi
    for n in $splits; do
        total=0 classes=0
        : > "$dir/parts.txt"
        files=()
        for k in $(seq "$n"); do
            # (The 64 parts' counts are those of their JSON summaries, merged below.)
            if [ "$n" != 64 ]; then
                out=$("$solve" --count --distinct --part "$k/$n" "$problem") || fail "$name $k/$n: exit status $?"
                total=$((total + $(count_of <<<"$out")))
                classes=$((classes + $(sed -n 's/^distinct: //p' <<<"$out")))
            fi
            [ "$listing" = list ] || continue
            "$solve" --json --part "$k/$n" "$problem" > "$dir/part-$k.json"
            files+=("$dir/part-$k.json")
            if [ "$n" = 2 ] || [ "$n" = 7 ]; then
                "$solve" --picture --part "$k/$n" "$problem" | grep -v '^solutions:' >> "$dir/parts.txt"
            fi
        done
        [ "$n" = 64 ] || [ "solutions: $total|distinct: $classes|" = "$whole" ] ||
            fail "$name in $n parts: $total and $classes, the whole '$whole'"
        [ "$listing" = list ] || continue
        if [ "$n" = 2 ] || [ "$n" = 7 ]; then
            cmp -s "$dir/parts.txt" "$dir/whole.txt" || fail "$name in $n parts: the pictures are not the whole listing"
        fi
        # The parts in another order on the command line: merged in part order.
        "$solve" --merge --json $(printf '%s\n' "${files[@]}" | sort -r) > "$dir/merged.json" || fail "$name: --merge of $n parts"
        cmp -s <(solutions "$dir/merged.json") <(solutions "$dir/whole.json") || fail "$name in $n parts: the merged listing is not the whole"
        [ "$(tail -n 1 "$dir/merged.json" | sed 's/"seconds":[0-9.]*,//')" = \
          "$(tail -n 1 "$dir/whole.json" | sed 's/"seconds":[0-9.]*}/"parts":'"$n"'}/')" ] ||
            fail "$name in $n parts: merged summary '$(tail -n 1 "$dir/merged.json")'"
        [ "$("$solve" --merge "${files[@]}" | tr '\n' '|')" = "solutions: $(grep -c '"type":"solution"' "$dir/whole.json")|" ] ||
            fail "$name: --merge as text"
    done
done
# Each part's own objects carry their part; the summary the part, the parts and the fingerprint.
"$solve" --json --part 2/7 "$dir/mixed.poly" > "$dir/p.json"
head -n 1 "$dir/p.json" | grep -q '^{"type":"solution","part":2,"number":1,"pieces"' || fail "a part's first object: $(head -c 80 "$dir/p.json")"
tail -n 1 "$dir/p.json" | grep -Eq '^\{"type":"summary","solutions":[0-9]+,"stopped":null,"seconds":[0-9.]+,"part":2,"parts":7,"problem":"[0-9a-f]{16}"\}$' ||
    fail "a part's summary: $(tail -n 1 "$dir/p.json")"
# --limit applies per part.
[ "$("$solve" --limit 3 --part 5/7 "$dir/4x15.poly")" = "solutions: 3" ] || fail "--limit in a part"
# More parts than subtrees: the empty parts count nothing, the others the whole.
printf 'pieces: I3*2\nboard:\n###\n###\n' > "$dir/tiny.poly"
total=0
for k in $(seq 20); do total=$((total + $("$solve" --count --part "$k/20" "$dir/tiny.poly" | count_of))); done
[ "$total" = 1 ] || fail "twenty parts of a problem of one covering: $total"

# ---- --merge refuses parts that do not fit --------------------------------------------
merge_refused() {
    local what=$1 pattern=$2
    shift 2
    local out code
    out=$("$solve" --merge --json "$@" 2>&1)
    code=$?
    [ "$code" = 65 ] || fail "--merge of $what: exit status $code"
    grep -q -- "$pattern" <<<"$out" || fail "--merge of $what: '$out'"
}
for k in 1 2 3; do "$solve" --json --part "$k/3" "$dir/mixed.poly" > "$dir/a-$k.json"; done
"$solve" --json --part 2/3 "$dir/4x15.poly" > "$dir/b-2.json"
"$solve" --json "$dir/4x15.poly" > "$dir/whole-b.json"
head -n 5 "$dir/a-3.json" > "$dir/a-3-cut.json"
merge_refused "a missing part" "the parts 2 of 3 are missing" "$dir/a-1.json" "$dir/a-3.json"
merge_refused "a part twice" "part 1 is given twice" "$dir/a-1.json" "$dir/a-1.json" "$dir/a-2.json" "$dir/a-3.json"
merge_refused "another problem's part" "is a part of another search" "$dir/a-1.json" "$dir/b-2.json" "$dir/a-3.json"
merge_refused "a whole run" "not a part's JSON output" "$dir/a-1.json" "$dir/whole-b.json"
merge_refused "a part cut off" "no summary line" "$dir/a-1.json" "$dir/a-2.json" "$dir/a-3-cut.json"
"$solve" --merge "$dir/none.json" > /dev/null 2>&1
[ $? = 66 ] || fail "--merge of a missing file: not 66"

finish "quadr-solve parts"
