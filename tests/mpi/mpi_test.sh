#!/bin/bash
# The MPI build under mpirun on this machine: the sharing of chunks between ranks on a
# made-up job, then quadr-solve-mpi against one quadr-solve process on 1, 2 and 4
# ranks: the same counts, the same listings byte for byte, the same errors told once.
# Arguments: the share check, quadr-solve, quadr-solve-mpi and mpirun.
share=$(realpath "$1")
solve=$(realpath "$2")
solvempi=$(realpath "$3")
mpirun=$4
source "$(dirname "$0")/../e2e/checks.bash"
cd "$dir" || exit 1

# As root (CI), Open MPI wants to be told twice that this is meant.
if [ "$(id -u)" -eq 0 ]; then
    export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
fi
# -q: mpirun adds no notes of its own to stderr (a rank's non-zero exit status);
# --bind-to none: each rank may use every core (Open MPI binds a rank of 2 or fewer to
# one core).
run_ranks() {
    local ranks=$1
    shift
    "$mpirun" -q --oversubscribe --bind-to none -np "$ranks" "$@"
}

# The made-up job: chunk k gives the lines k.1 .. k.(k % 5), printed in chunk order.
expected_lines() {
    local chunks=$1 limit=${2:-0} n=0 k i
    for k in $(seq "$chunks"); do
        for i in $(seq $((k % 5))); do
            [ "$limit" -ne 0 ] && [ $n -eq "$limit" ] && return
            echo "$k.$i"
            n=$((n + 1))
        done
    done
}
# The chunks, the limit of lines (0: none), the chunks whose results are taken.
while read -r chunks limit taken; do
    [ -z "$chunks" ] && continue
    expected_lines "$chunks" "$limit" > want
    echo "taken: $taken" >> want
    for ranks in 1 2 4; do
        what="share check of $chunks chunks, limit $limit, on $ranks ranks"
        if ! run_ranks "$ranks" "$share" "$chunks" "$limit" > got 2> err; then
            fail "$what: failed: $(head -c 300 err)"
            continue
        fi
        cmp -s want got || fail "$what: $(diff want got | head -n 5)"
        total=$(awk '/ ran / { n += $4 } END { print n + 0 }' err)
        [ "$total" -ge "$taken" ] || fail "$what: the ranks ran $total chunks"
        [ "$total" -le "$chunks" ] || fail "$what: the ranks ran $total chunks of $chunks"
    done
done <<'EOF'
1 0 1
3 0 3
40 0 40
40 7 4
40 1 1
EOF

# quadr-solve-mpi against quadr-solve: the same standard output (but for the time in
# a JSON summary), the same stderr and the same exit status, on each number of ranks
# (a command line that fails on 4 only: mpirun takes seconds over a failed rank).
# Each line: what stdin is (a file, or - for none), the arguments as a shell would
# split them.
examples=$(dirname "$(realpath "$0")")/../../examples
cp "$examples"/rect6x10.pdt "$examples"/ring-8x8.pdt "$examples"/plusnof.pdt "$examples"/pentominoes-6x10.poly \
    "$examples"/pentominoes-square-8x8.poly "$examples"/hooks-and-dominoes.poly "$examples"/one-sided-pentominoes-3x30.poly .
printf 'board\n###\n###\npieces\nX: #\n' > bad.poly
printf 'rect\r\n######\r\n######\r\n######\r\n######\r\n######\r\n' > r.pdt
no_time() { sed 's/"seconds":[0-9.]*/"seconds":T/' "$1"; }
while IFS='|' read -r input args; do
    [ -z "$args" ] && continue
    eval "set -- $args"
    [ "$input" = - ] && input=/dev/null
    "$solve" "$@" > want 2> want-err < "$input"
    want_code=$?
    no_time want > want-out
    all_ranks="1 2 4"
    [ "$want_code" = 0 ] || all_ranks=4
    for ranks in $all_ranks; do
        what="quadr-solve-mpi $args on $ranks ranks"
        run_ranks "$ranks" "$solvempi" "$@" > got 2> got-err < "$input"
        code=$?
        [ "$code" = "$want_code" ] || fail "$what: exit status $code, quadr-solve's $want_code ($(head -c 300 got-err))"
        no_time got > got-out
        cmp -s want-out got-out || fail "$what: stdout differs from quadr-solve's: $(diff want-out got-out | head -n 4)"
        cmp -s want-err got-err || fail "$what: stderr differs from quadr-solve's: $(diff want-err got-err | head -n 4)"
    done
done <<'EOF'
-|--count rect6x10.pdt
-|--count --distinct rect6x10.pdt
-|--words rect6x10.pdt
-|--json --distinct rect6x10.pdt
-|--picture --limit 25 rect6x10.pdt
-|--json --limit 7 --distinct rect6x10.pdt
-|--count --limit 1000 rect6x10.pdt
-|--count --distinct --limit 300 rect6x10.pdt
-|--words --no-ignore-symmetric --threads 2 ring-8x8.pdt
-|--count --distinct --no-ignore-symmetric ring-8x8.pdt
-|--json plusnof.pdt
-|--example 8 --count --distinct
-|--example 87 --json
-|--example 122 --words --limit 2
-|--example 87 --limit 9 --svg -
r.pdt|--words -
-|--count pentominoes-6x10.poly
-|--count --distinct --threads 3 pentominoes-6x10.poly
-|--json pentominoes-6x10.poly
-|--picture --distinct pentominoes-6x10.poly
-|--json --limit 50 pentominoes-square-8x8.poly
-|--picture --limit 3 --distinct pentominoes-square-8x8.poly
-|--picture hooks-and-dominoes.poly
-|--count --distinct one-sided-pentominoes-3x30.poly
-|--limit 4 --svg - pentominoes-6x10.poly
-|--words pentominoes-6x10.poly
-|--json --picture pentominoes-6x10.poly
-|--count missing.poly
-|--count bad.poly
-|--bogus rect6x10.pdt
-|--count --words rect6x10.pdt
-|--limit 0 rect6x10.pdt
-|missing.pdt
-|--example 99999
EOF

# What only one process does: told once, as a command line that cannot be used.
for args in "--count --part 1/2 pentominoes-6x10.poly" "--checkpoint c pentominoes-6x10.poly" \
    "--resume c" "--progress --count pentominoes-6x10.poly" "--literal rect6x10.pdt"; do
    eval "set -- $args"
    run_ranks 4 "$solvempi" "$@" > got 2> got-err < /dev/null
    code=$?
    [ "$code" = 64 ] || fail "quadr-solve-mpi $args: exit status $code, not 64"
    [ -s got ] && fail "quadr-solve-mpi $args: printed $(head -c 100 got)"
    [ "$(grep -c 'is not for quadr-solve-mpi' got-err)" = 1 ] || fail "quadr-solve-mpi $args: told $(cat got-err)"
done

# Ranks bound to one core each by mpirun: the same result, and a note, once, of why it
# is slow.
"$solve" --count --threads 2 rect6x10.pdt > want
"$mpirun" -q -np 2 --bind-to core "$solvempi" --count --threads 2 rect6x10.pdt > got 2> got-err < /dev/null ||
    fail "two ranks bound to a core each: exit status $?"
cmp -s want got || fail "two ranks bound to a core each: $(cat got)"
[ "$(grep -c 'bind-to none' got-err)" = 1 ] || fail "two ranks bound to a core each: told '$(cat got-err)'"

# Its manual page, as the installation checks the others.
warnings=$(groff -man -ww -z "$examples/../man/quadr-solve-mpi.1" 2>&1)
[ -z "$warnings" ] || fail "quadr-solve-mpi.1: $warnings"

finish "mpi"
