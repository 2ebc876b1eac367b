#!/usr/bin/env bash
# The .poly benchmark: each shipped example problem counted with its classes, on one
# thread and on all cores, RUNS times each in turn; prints the median wall seconds and
# the largest peak memory (GNU time's maximum resident set).
#   bench/poly_bench.sh [BUILD_DIR] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-5}
solve="$build/quadr-solve"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
printf '%-40s %12s %12s %10s\n' problem "1 thread s" "all cores s" "peak KiB"
for file in examples/*.poly; do
  one=() all=() peak=0
  for ((i = 0; i < runs; i++)); do
    for threads in 1 0; do
      args=(--count --distinct)
      [ "$threads" = 1 ] && args+=(--threads 1)
      out=$( { /usr/bin/time -f '%e %M' "$solve" "${args[@]}" "$file" >/dev/null; } 2>&1 | tail -n 1)
      read -r seconds kib <<<"$out"
      [ "$threads" = 1 ] && one+=("$seconds") || all+=("$seconds")
      [ "$kib" -gt "$peak" ] && peak=$kib
    done
  done
  printf '%-40s %12s %12s %10s\n' "$(basename "$file")" "$(printf '%s\n' "${one[@]}" | median)" \
    "$(printf '%s\n' "${all[@]}" | median)" "$peak"
done
