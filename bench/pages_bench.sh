#!/bin/bash
# The page outputs on the largest jobs: the time quadr-solve takes to search and write
# the pages, less the time of the search alone, and the size of the files.
#   bench/pages_bench.sh QUADR-SOLVE
set -eu
solve=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
rows='######\r######\r######\r######\r######\r######\r######\r######\r######\r######\r'
printf "6 x 10\r$rows" > "$dir/rect.pdt"
printf "6 x 10, Num 7\r:7\r$rows" > "$dir/num7.pdt"

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    end=$(date +%s.%N)
    echo "$end $start" | awk '{print $1 - $2}'
}

kinds=(pdf svg png)
printf '| %-36s | %-4s | %8s | %8s | %10s |\n' case kind pages seconds bytes
printf '|%s|%s|%s|%s|%s|\n' ------------------------------------ ------ ---------: ---------: -----------:
for c in "all 9,356 coverings of 6 x 10|--no-ignore-symmetric $dir/rect.pdt" \
         "65,535 partial covers, 7 pieces|$dir/num7.pdt"; do
    name=${c%%|*}
    args=${c#*|}
    # shellcheck disable=SC2086
    search=$(seconds "$solve" $args)
    for kind in "${kinds[@]}"; do
        # PDF is one file; SVG and PNG pages are files of their own, PREFIX-N.svg or .png.
        out=$dir/out.$kind
        [ "$kind" != pdf ] && out=$dir/page
        # shellcheck disable=SC2086
        total=$(seconds "$solve" $args "--$kind" "$out")
        if [ "$kind" = pdf ]; then
            bytes=$(stat -c %s "$out")
            pages=$(pdfinfo "$out" | awk '/^Pages:/ {print $2}')
        else
            pages=$(ls "$dir"/page-*."$kind" | wc -l)
            bytes=$(cat "$dir"/page-*."$kind" | wc -c)
            rm -f "$dir"/page-*."$kind"
        fi
        printf '| %-36s | %-4s | %8s | %8.2f | %10s |\n' "$name" "$kind" "$pages" "$(echo "$total $search" | awk '{print $1 - $2}')" "$bytes"
    done
done
