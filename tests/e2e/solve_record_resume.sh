#!/bin/bash
# quadr-solve's long searches of pentomino problems: a run killed with kill -9 and
# resumed from its checkpoint ends with the count of an uninterrupted run, and a
# listing resumed into the same file is that run's word for word, on one thread and
# on fifteen; SIGTERM writes a last checkpoint and exits 143; the parts of a listing
# are the listing.
# Arguments: the quadr executable (unused here) and the quadr-solve executable.
solve=$2
source "$(dirname "$0")/checks.bash"

# A record of a box of width x height squares, with squares more in the column after
# it from the top, and the most pieces per covering.
record() {
    python3 - "$@" <<'EOF'
import sys
width, height, more, num = map(int, sys.argv[1:5])
r = [0] * 67
r[0], r[1], r[4], r[5] = width - 1 + (1 if more else 0), height - 1, num, 15
r[6:21] = b"resume test    "
row = (width + (1 if more else 0) + 7) // 8
for y in range(height):
    for x in range(width + (1 if y < more else 0)):
        r[21 + y * row + x // 8] |= 0x80 >> (x % 8)
print("".join("%02x" % b for b in r))
EOF
}
square8=$(record 8 8 0 12)      # 1,206,681 coverings, about 2 s on one thread
wide61=$(record 10 6 1 12)      # 10 x 6 and one square: 46,137 coverings
wide62=$(record 10 6 2 12)      # 10 x 6 and two squares: 129,116 coverings

# Starts quadr-solve in the background with a checkpoint every fifth of a second and kills it
# with the signal once the first checkpoint is there; sets pid and status.
run_until_checkpoint() {
    local signal=$1 checkpoint=$2 out=$3
    shift 3
    rm -f "$checkpoint"
    "$solve" --checkpoint "$checkpoint" --checkpoint-every 0.2 "$@" > "$out" 2> "$dir/err" &
    pid=$!
    for _ in $(seq 200); do
        [ -s "$checkpoint" ] && break
        sleep 0.05
    done
    kill "-$signal" "$pid" 2>/dev/null || fail "$*: the run ended before it was stopped"
    { wait "$pid"; } 2>/dev/null
    status=$?
}

# kill -9 in a count, then --resume: the count of the whole search.
count_resumed() {
    local what=$1 expected=$2 problem=$3 threads=$4
    run_until_checkpoint KILL "$dir/count.ckpt" "$dir/count.out" --count --record "$problem" --threads "$threads"
    [ -s "$dir/count.ckpt" ] || fail "$what: no checkpoint before the kill"
    local last
    last=$("$solve" --resume "$dir/count.ckpt" --threads "$threads" | tail -n 1)
    [ "$last" = "solutions: $expected" ] || fail "$what: resumed: got '$last', expected 'solutions: $expected'"
}
count_resumed "count, 1 thread" 1206681 "$square8" 1
count_resumed "count, 15 threads" 129116 "$wide62" 15

# kill -9 in a listing into a file, then --resume appending to it: the file is the
# uninterrupted listing word for word.
listing_resumed() {
    local what=$1 reference=$2 problem=$3 threads=$4
    run_until_checkpoint KILL "$dir/list.ckpt" "$dir/list.out" --words --record "$problem" --threads "$threads"
    "$solve" --resume "$dir/list.ckpt" --threads "$threads" >> "$dir/list.out" || fail "$what: the resumed run failed"
    cmp -s "$dir/list.out" "$reference" || fail "$what: the resumed listing differs from the uninterrupted one"
}
"$solve" --record "$wide61" --words --threads 1 > "$dir/wide61.words"
listing_resumed "listing, 1 thread" "$dir/wide61.words" "$wide61" 1
"$solve" --record "$wide62" --words --part 1/1 --threads 15 > "$dir/wide62.words"
listing_resumed "listing, 15 threads" "$dir/wide62.words" "$wide62" 15

# SIGTERM: a last checkpoint, the summary says so, exit 143; the resume ends the count.
run_until_checkpoint TERM "$dir/term.ckpt" "$dir/term.out" --count --json --record "$square8" --threads 1
[ "$status" -eq 143 ] || fail "SIGTERM: exit status $status, expected 143"
grep -q '"stopped":"terminate"' "$dir/term.out" || fail "SIGTERM: the summary does not say terminate: $(cat "$dir/term.out")"
last=$("$solve" --resume "$dir/term.ckpt" | tail -n 1)
[[ "$last" == *'"solutions":1206681,'* ]] || fail "SIGTERM: resumed: got '$last'"

# The parts of a listing one after the other are the listing, and their counts its count.
for n in 2 7; do
    : > "$dir/parts.words"
    for k in $(seq "$n"); do
        "$solve" --record "$wide61" --words --part "$k/$n" | grep -v '^solutions' >> "$dir/parts.words"
    done
    echo "solutions: 46137" >> "$dir/parts.words"
    cmp -s "$dir/parts.words" "$dir/wide61.words" || fail "parts of $n: their listings differ from the whole"
done

# --resume takes the problem from the checkpoint: the same one may be given, another not.
run_until_checkpoint TERM "$dir/same.ckpt" "$dir/same.out" --count --record "$square8" --threads 1
last=$("$solve" --resume "$dir/same.ckpt" --record "$square8" | tail -n 1)
[ "$last" = "solutions: 1206681" ] || fail "--resume with the same problem given: got '$last'"
"$solve" --resume "$dir/same.ckpt" --record "$wide61" > /dev/null 2>&1
[ $? -eq 64 ] || fail "--resume with another problem given: not refused as a usage error"

# --literal searches in one piece, and the pages are of a whole search.
"$solve" --record "$wide61" --literal --part 1/2 > /dev/null 2>&1
[ $? -eq 64 ] || fail "--literal with --part: not refused as a usage error"
"$solve" --record "$wide61" --pdf "$dir/p.pdf" --checkpoint "$dir/x.ckpt" > /dev/null 2>&1
[ $? -eq 64 ] || fail "--pdf with --checkpoint: not refused as a usage error"

# A shape wider than a record holds for its height cannot be kept in a checkpoint.
{ echo "# 20 x 16"; for _ in $(seq 16); do echo "####################"; done; } > "$dir/big.pdt"
"$solve" "$dir/big.pdt" --count --part 1/2 > /dev/null 2>&1
[ $? -eq 65 ] || fail "a shape too big for a record: --part not refused as a data error"

# --estimate prints an estimate and searches nothing else.
estimate=$("$solve" --record "$square8" --estimate --json)
[[ "$estimate" == '{"type":"estimate","solutions":'* ]] || fail "--estimate --json: got '$estimate'"
# Its count is the same every time.
again=$("$solve" --record "$square8" --estimate --json --threads 3)
[ "${estimate%%,\"seconds*}" = "${again%%,\"seconds*}" ] || fail "--estimate: '$estimate', then '$again'"

finish solve_record_resume
