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

# Ends the script: says so when every check passed, and exits 1 when one did not.
finish() {
    [ $failures -eq 0 ] && echo "$1: all checks passed"
    exit $((failures > 0))
}
