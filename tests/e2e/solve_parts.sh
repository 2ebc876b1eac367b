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
# Generated problems: the pentominoes in 5 x 12, the one-sided tetrominoes and
# dominoes with optional squares, and the pentominoes in 8 x 8 with the top row free
# to hold the four empty squares (a count of seconds on one core).
{ echo "pieces: 5"; board "############" "############" "############" "############" "############"; } > "$dir/5x12.poly"
{ echo "one-sided"; echo "pieces: 4, 2*0-3"; board "#######+" "########" "+#######" "########"; } > "$dir/mixed.poly"
{ echo "pieces: 5"; board "++++++++" "########" "########" "########" "########" "########" "########" "########"; } > "$dir/top.poly"

count_of() { sed -n 's/^solutions: \([0-9]*\).*/\1/p' | head -n 1; }
# The solution lines of a JSON output without their part.
solutions() { grep '"type":"solution"' "$1" | sed 's/"part":[0-9]*,//'; }

# ---- Parts: counts add up, listings concatenate to the whole -------------------------
for problem in "$dir/5x12.poly" "$dir/mixed.poly" "$examples/pentominoes-6x10.poly" "$examples/hooks-and-dominoes.poly" \
    "$examples/one-sided-pentominoes-3x30.poly"; do
    name=$(basename "$problem")
    whole=$("$solve" --count --distinct "$problem" | tr '\n' '|')
    "$solve" --json "$problem" > "$dir/whole.json"
    "$solve" --picture "$problem" | grep -v '^solutions:' > "$dir/whole.txt"
    # Sixty-four parts of the library's 6 x 10, the fewer of every problem.
    splits=(1 2 7)
    [ "$name" = pentominoes-6x10.poly ] && splits+=(64)
    for n in "${splits[@]}"; do
        total=0 classes=0
        : > "$dir/parts.txt"
        files=()
        for k in $(seq "$n"); do
            out=$("$solve" --count --distinct --part "$k/$n" "$problem") || fail "$name $k/$n: exit status $?"
            total=$((total + $(count_of <<<"$out")))
            classes=$((classes + $(sed -n 's/^distinct: //p' <<<"$out")))
            "$solve" --json --part "$k/$n" "$problem" > "$dir/part-$k.json"
            files+=("$dir/part-$k.json")
            # The pictures, word for word, of a few of the splits.
            [ "$n" = 7 ] && "$solve" --picture --part "$k/$n" "$problem" | grep -v '^solutions:' >> "$dir/parts.txt"
        done
        [ "solutions: $total|distinct: $classes|" = "$whole" ] || fail "$name in $n parts: $total and $classes, the whole '$whole'"
        [ "$n" != 7 ] || cmp -s "$dir/parts.txt" "$dir/whole.txt" || fail "$name in $n parts: the pictures are not the whole listing"
        # The parts in another order on the command line: merged in part order.
        "$solve" --merge --json $(printf '%s\n' "${files[@]}" | sort -r) > "$dir/merged.json" || fail "$name: --merge of $n parts"
        cmp -s <(solutions "$dir/merged.json") <(solutions "$dir/whole.json") || fail "$name in $n parts: the merged listing is not the whole"
        [ "$(tail -n 1 "$dir/merged.json" | sed 's/"seconds":[0-9.]*,//')" = \
          "$(tail -n 1 "$dir/whole.json" | sed 's/"seconds":[0-9.]*}/"parts":'"$n"'}/')" ] ||
            fail "$name in $n parts: merged summary '$(tail -n 1 "$dir/merged.json")'"
    done
    [ "$("$solve" --merge "${files[@]}" | tr '\n' '|')" = "solutions: $(grep -c '"type":"solution"' "$dir/whole.json")|" ] ||
        fail "$name: --merge as text"
done
# Each part's own objects carry their part; the summary the part, the parts and the fingerprint.
"$solve" --json --part 2/7 "$examples/pentominoes-6x10.poly" > "$dir/p.json"
head -n 1 "$dir/p.json" | grep -q '^{"type":"solution","part":2,"number":1,"pieces"' || fail "a part's first object: $(head -c 80 "$dir/p.json")"
tail -n 1 "$dir/p.json" | grep -Eq '^\{"type":"summary","solutions":[0-9]+,"stopped":null,"seconds":[0-9.]+,"part":2,"parts":7,"problem":"[0-9a-f]{16}"\}$' ||
    fail "a part's summary: $(tail -n 1 "$dir/p.json")"
# --limit applies per part.
[ "$("$solve" --limit 3 --part 5/7 "$examples/pentominoes-6x10.poly")" = "solutions: 3" ] || fail "--limit in a part"
# More parts than subtrees: the empty parts count nothing, the others the whole.
total=0
for k in 1 2 3; do total=$((total + $("$solve" --count --part "$k/3" "$dir/mixed.poly" | count_of))); done
[ "$total" = "$("$solve" --count "$dir/mixed.poly" | count_of)" ] || fail "three parts of the small problem"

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
for k in 1 2 3; do "$solve" --json --part "$k/3" "$examples/pentominoes-6x10.poly" > "$dir/a-$k.json"; done
"$solve" --json --part 2/3 "$dir/5x12.poly" > "$dir/b-2.json"
"$solve" --json "$dir/5x12.poly" > "$dir/whole-b.json"
head -n 5 "$dir/a-3.json" > "$dir/a-3-cut.json"
merge_refused "a missing part" "the parts 2 of 3 are missing" "$dir/a-1.json" "$dir/a-3.json"
merge_refused "a part twice" "part 1 is given twice" "$dir/a-1.json" "$dir/a-1.json" "$dir/a-2.json" "$dir/a-3.json"
merge_refused "another problem's part" "is a part of another search" "$dir/a-1.json" "$dir/b-2.json" "$dir/a-3.json"
merge_refused "a whole run" "not a part's JSON output" "$dir/a-1.json" "$dir/whole-b.json"
merge_refused "a part cut off" "no summary line" "$dir/a-1.json" "$dir/a-2.json" "$dir/a-3-cut.json"
"$solve" --merge "$dir/none.json" > /dev/null 2>&1
[ $? = 66 ] || fail "--merge of a missing file: not 66"

finish "quadr-solve parts"
