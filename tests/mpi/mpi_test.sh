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
# -q: mpirun adds no notes of its own to stderr (a rank's non-zero exit status).
run_ranks() {
    local ranks=$1
    shift
    "$mpirun" -q --oversubscribe -np "$ranks" "$@"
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

finish "mpi"
