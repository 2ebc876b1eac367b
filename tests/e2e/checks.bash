# Helpers of the test scripts that make a list of checks (quadr-solve's answers, the
# installation), sourced by them: a folder of their own, removed when they end, and
# failures counted instead of ending the script, so that one run reports every check
# that fails.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Runs "$solve" with the arguments after the first, its pages going into the FIFO
# named first, and sends it a Ctrl-C once the pages have begun to arrive (the program
# is then still writing them: the FIFO holds far less than the pages), then reads the
# rest. Sets code; the program's standard output and error are left in $dir/int.out
# and $dir/int.err.
interrupt_pages() {
    local fifo=$1 pid
    shift
    rm -f "$fifo"
    mkfifo "$fifo"
    "$solve" "$@" > "$dir/int.out" 2> "$dir/int.err" &
    pid=$!
    exec 3< "$fifo"
    head -c 100 <&3 > /dev/null
    kill -INT "$pid"
    cat <&3 > /dev/null
    exec 3<&-
    wait "$pid"
    code=$?
}

# Ends the script: says so when every check passed, and exits 1 when one did not.
finish() {
    [ $failures -eq 0 ] && echo "$1: all checks passed"
    exit $((failures > 0))
}
