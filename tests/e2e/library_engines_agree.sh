#!/usr/bin/env bash
# Every entry of the example library: the first coverings of the fast search on one,
# two and fifteen threads are word for word those of the literal search (with the
# duplicate filter on for odd entries, off for even ones). A prefix keeps the literal
# runs short; the generated problems of the unit tests are compared in full.
set -euo pipefail
solve=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check_entry() {
  local solve=$1 work=$2 entry=$3 filter=()
  [ $((entry % 2)) = 0 ] && filter=(--no-ignore-symmetric)
  "$solve" --example "$entry" "${filter[@]}" --words --limit 5 --literal > "$work/$entry.literal"
  for threads in 1 2 15; do
    "$solve" --example "$entry" "${filter[@]}" --words --limit 5 --threads "$threads" > "$work/$entry.fast"
    cmp -s "$work/$entry.literal" "$work/$entry.fast" || { echo "FAIL: example $entry on $threads threads"; return 1; }
  done
}
export -f check_entry
count=$("$solve" --dump-examples "$work/lib" && od -An -tu2 -N2 "$work/lib" | tr -d ' ')
seq 1 "$count" | xargs -P 4 -I{} bash -c 'check_entry "$@"' _ "$solve" "$work" {}
echo "library: the engines agree on all $count entries"
