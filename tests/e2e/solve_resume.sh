#!/bin/bash
# quadr-solve's checkpoints of .poly problems: a kill -9 in the middle of a count and
# of a listing then --resume (the same count, the same listing word for word, on 1
# and 15 threads), SIGTERM (a last checkpoint, exit 143), every refusal of a checkpoint
# that does not fit, the usage errors, --estimate and --progress.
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

# ---- kill -9 in the middle, then --resume ---------------------------------------------
# Starts the search in the background with checkpoints every tenth of a second, kills
# it once the first checkpoint is there, and checks that it was killed in the middle.
killed_run() {
    local checkpoint=$1 out=$2
    shift 2
    rm -f "$checkpoint"
    "$solve" --checkpoint "$checkpoint" --checkpoint-every 0.1 "$@" > "$out" &
    local pid=$!
    for _ in $(seq 600); do
        [ -s "$checkpoint" ] && break
        sleep 0.02
    done
    kill -9 $pid 2> /dev/null
    wait $pid 2> /dev/null
    local code=$?
    [ "$code" = 137 ] || fail "$*: ended ($code) before the kill"
}
# Under the sanitizers the program runs several times slower: the parts are cut four
# times finer there, so that each run still lasts past its first checkpoint and no
# longer than it must.
fine=1
[ -n "${ASAN_OPTIONS:-}" ] && fine=4
# The same part on either thread count gives the same count and listing: the
# uninterrupted runs are made once, on all cores.
count_part=(--part 1/$((32 * fine)))
expected=$("$solve" --count -t 15 "${count_part[@]}" "$dir/top.poly" | count_of)
list_part=1/$((512 * fine))
for kind in --json --picture; do "$solve" "$kind" -t 15 --part "$list_part" "$dir/top.poly" > "$dir/l.whole$kind"; done
for threads in 1 15; do
    # A count: fifteen cores count a quarter, to be stopped in the middle.
    part=("${count_part[@]}")
    want=$expected
    if [ "$threads" = 15 ]; then
        part=(--part 1/$((4 * fine)))
        want=$("$solve" --count -t 15 "${part[@]}" "$dir/top.poly" | count_of)
    fi
    killed_run "$dir/c.ckpt" "$dir/c.out" --count -t "$threads" "${part[@]}" "$dir/top.poly"
    grep -q '^quadr-solve checkpoint 1$' "$dir/c.ckpt" || fail "the checkpoint's first line: $(head -n 1 "$dir/c.ckpt")"
    "$solve" --resume "$dir/c.ckpt" -t "$threads" >> "$dir/c.out" || fail "count resumed on $threads threads: exit status $?"
    [ "$(cat "$dir/c.out")" = "solutions: $want" ] || fail "count resumed on $threads threads: '$(cat "$dir/c.out")', not $want"
    # A listing, as JSON and as pictures: word for word an uninterrupted run's. Fifteen
    # cores list a 128th, to be stopped in the middle.
    kinds=(--json --picture)
    share=$list_part
    [ "$threads" = 15 ] && kinds=(--json) && share=1/$((128 * fine))
    for kind in "${kinds[@]}"; do
        whole=$dir/l.whole$kind
        if [ "$threads" = 15 ]; then
            whole=$dir/l.whole15
            "$solve" "$kind" -t 15 --part "$share" "$dir/top.poly" > "$whole"
        fi
        killed_run "$dir/l.ckpt" "$dir/l.out" "$kind" -t "$threads" --part "$share" "$dir/top.poly"
        grep -q '^listed: ' "$dir/l.ckpt" || fail "a listing's checkpoint has no 'listed:'"
        "$solve" --resume "$dir/l.ckpt" -t "$threads" >> "$dir/l.out" || fail "$kind resumed: exit status $?"
        cmp -s <(sed 's/"seconds":[0-9.]*,//' "$dir/l.out") <(sed 's/"seconds":[0-9.]*,//' "$whole") ||
            fail "$kind on $threads threads killed and resumed: not the uninterrupted listing"
    done
done
# Resumed with standard output another file: it goes on from the next covering.
killed_run "$dir/n.ckpt" "$dir/n.first" --json -t 1 --part "$list_part" "$dir/top.poly"
listed=$(sed -n 's/^listed: //p' "$dir/n.ckpt")
"$solve" --resume "$dir/n.ckpt" > "$dir/n.rest"
first=$(head -n 1 "$dir/n.rest" | sed -n 's/.*"number":\([0-9]*\).*/\1/p')
[ "$first" = $((listed + 1)) ] || fail "resumed into another file: the first number is $first, not $((listed + 1))"

# A listing that reached its limit, resumed: nothing more, the same output.
"$solve" --json --limit 5 "$examples/pentominoes-6x10.poly" > "$dir/lim.whole"
"$solve" --json --limit 5 --checkpoint "$dir/lim.ckpt" "$examples/pentominoes-6x10.poly" > "$dir/lim.out"
"$solve" --resume "$dir/lim.ckpt" >> "$dir/lim.out"
cmp -s <(sed 's/"seconds":[0-9.]*//' "$dir/lim.out") <(sed 's/"seconds":[0-9.]*//' "$dir/lim.whole") ||
    fail "a listing at its limit, resumed: '$(tail -n 2 "$dir/lim.out")'"

# ---- SIGTERM: a last checkpoint, exit 143 ---------------------------------------------
# Started in the background with checkpoints every tenth of a second; SIGTERM once the
# first one is there.
terminated_run() {
    local checkpoint=$1 out=$2
    shift 2
    rm -f "$checkpoint"
    "$solve" --checkpoint "$checkpoint" --checkpoint-every 0.1 "$@" > "$out" &
    local pid=$!
    for _ in $(seq 600); do
        [ -s "$checkpoint" ] && break
        sleep 0.02
    done
    kill -TERM $pid
    wait $pid
    code=$?
}
term_part=2/16
quarter=$("$solve" --count -t 15 --part "$term_part" "$dir/top.poly" | count_of)
terminated_run "$dir/t.ckpt" "$dir/t.out" --count -t 2 --part "$term_part" "$dir/top.poly"
[ "$code" = 143 ] || fail "SIGTERM: exit status $code"
grep -Eq '^solutions: [0-9]+ \(partial: terminated\)$' "$dir/t.out" || fail "SIGTERM: summary '$(cat "$dir/t.out")'"
tail -n 1 "$dir/t.ckpt" | grep -q '^end: checkpoint$' || fail "SIGTERM: the last checkpoint is not whole"
"$solve" --resume "$dir/t.ckpt" >> "$dir/t.out"
[ "$(cat "$dir/t.out")" = "solutions: $quarter" ] || fail "SIGTERM then --resume >>: '$(cat "$dir/t.out")'"
# The JSON summary says why it stopped.
terminated_run "$dir/t2.ckpt" "$dir/t.json" --count --distinct --json -t 2 --part "$term_part" "$dir/top.poly"
[ "$code" = 143 ] || fail "SIGTERM of a JSON count: exit status $code"
grep -Eq '^\{"type":"summary","solutions":[0-9]+,"distinct":[0-9]+,"stopped":"terminate",' "$dir/t.json" ||
    fail "SIGTERM: JSON summary '$(tail -n 1 "$dir/t.json")'"

# ---- Checkpoints that are refused ----------------------------------------------------
"$solve" --count --checkpoint "$dir/good.ckpt" "$dir/5x12.poly" > /dev/null
refused() {
    local what=$1 status=$2 pattern=$3
    shift 3
    local out code
    out=$("$solve" "$@" 2>&1)
    code=$?
    [ "$code" = "$status" ] || fail "$what: exit status $code, not $status"
    grep -q -- "$pattern" <<<"$out" || fail "$what: '$out'"
}
edit() { sed "$1" "$dir/good.ckpt" > "$dir/bad.ckpt"; }
edit 's/^version: .*/version: 0.0.1/'
refused "another version" 65 "bad.ckpt: not a checkpoint this program can resume: written by quadr-solve 0.0.1" --resume "$dir/bad.ckpt"
edit '1s/.*/quadr-solve checkpoint 2/'
refused "another format" 65 "bad.ckpt: .*format \"2\"" --resume "$dir/bad.ckpt"
edit '1s/.*/something else/'
refused "not a checkpoint" 65 "bad.ckpt: not a checkpoint this program can resume: not a quadr-solve checkpoint" --resume "$dir/bad.ckpt"
edit '$d'
refused "a checkpoint cut off" 65 "bad.ckpt: .*cut off" --resume "$dir/bad.ckpt"
edit 's/^poly: pieces: 5/poly: pieces: 4/'
refused "another problem" 65 "bad.ckpt: .*does not match its fingerprint" --resume "$dir/bad.ckpt"
edit 's/^done: .*/done: 7-3/'
refused "a wrong done set" 65 "bad.ckpt: .*done" --resume "$dir/bad.ckpt"
edit 's/^subtrees: .*/subtrees: 3/;s/^done: .*/done: 0-2/'
refused "another split" 65 "bad.ckpt: the checkpoint's split has 3 subtrees" --resume "$dir/bad.ckpt"
refused "a missing checkpoint" 66 "none.ckpt: cannot be read" --resume "$dir/none.ckpt"
refused "another problem given" 64 "is not the problem of the checkpoint" --resume "$dir/good.ckpt" "$dir/mixed.poly"
refused "other options given" 64 "takes the options that change the result from the checkpoint" --resume "$dir/good.ckpt" --distinct
refused "another part given" 64 "the checkpoint is of the whole search" --resume "$dir/good.ckpt" --part 1/2
# The same problem given again is taken.
[ "$("$solve" --resume "$dir/good.ckpt" "$dir/5x12.poly")" = "solutions: 4040" ] || fail "--resume with the same problem"

# ---- Usage errors ----------------------------------------------------------------------
for bad in "--part 0/3" "--part 4/3" "--part 3" "--part 1/65537" "--checkpoint-every 0" "--checkpoint-every 1e3" \
    "--progress=0" "--progress=x" "--checkpoint=" "--estimate --checkpoint c" "--resume -" "--merge --part 1/2"; do
    # shellcheck disable=SC2086
    "$solve" $bad "$dir/5x12.poly" > /dev/null 2>&1
    code=$?
    [ "$code" = 64 ] || fail "'$bad': exit status $code, not 64"
done

# ---- --estimate and --progress ---------------------------------------------------------
out=$("$solve" --estimate "$examples/pentominoes-6x10.poly")
[[ "$out" =~ ^estimate:\ about\ [0-9.e+]+\ coverings\ \(likely\ [0-9.e+]+\ to\ [0-9.e+]+\),\ about\ .+\ on\ [0-9]+\ threads?\ \(sampled\ for\ [0-9.]+\ s\)$ ]] || fail "--estimate: '$out'"
a=$("$solve" --estimate --json -t 2 "$examples/pentominoes-6x10.poly" | sed 's/"seconds".*//')
b=$("$solve" --estimate --json -t 3 "$examples/pentominoes-6x10.poly" | sed 's/"seconds".*//')
[[ "$a" =~ ^\{\"type\":\"estimate\",\"solutions\":[0-9]+,\"low\":[0-9]+,\"high\":[0-9]+,$ ]] || fail "--estimate --json: '$a'"
[ "$a" = "$b" ] || fail "--estimate: the count differs between runs: '$a' and '$b'"
"$solve" --count --progress=1 -t 2 --part 1/$((3 * fine)) "$dir/top.poly" 2> "$dir/progress" > /dev/null
grep -Eq '^quadr-solve: [0-9]+\.[0-9] % done, [0-9,]+ coverings, [0-9]+ s(, about [0-9]+ (s|min [0-9]+ s) left)?$' "$dir/progress" ||
    fail "--progress lines: '$(head -n 2 "$dir/progress")'"
! grep -q $'\r' "$dir/progress" || fail "--progress into a file: carriage returns"
# The share never goes back.
sed -n 's/^quadr-solve: \([0-9.]*\) % done.*/\1/p' "$dir/progress" | sort -c -n || fail "--progress: the share went back"

finish "quadr-solve checkpoints"
