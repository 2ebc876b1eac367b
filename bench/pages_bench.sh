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
        out=$dir/out.$kind
        [ "$kind" = png ] && out=$dir/page
        # shellcheck disable=SC2086
        total=$(seconds "$solve" $args "--$kind" "$out")
        if [ "$kind" = png ]; then
            pages=$(ls "$dir"/page-*.png | wc -l)
            bytes=$(cat "$dir"/page-*.png | wc -c)
            rm -f "$dir"/page-*.png
        else
            bytes=$(stat -c %s "$out")
            if [ "$kind" = pdf ]; then
                pages=$(pdfinfo "$out" | awk '/^Pages:/ {print $2}')
            else
                pages=$(grep -o 'height="[0-9.]*pt"' "$out" | head -n 1 | tr -dc '0-9.' | awk '{print $1 / 792}')
            fi
        fi
        printf '| %-36s | %-4s | %8s | %8.2f | %10s |\n' "$name" "$kind" "$pages" "$(echo "$total $search" | awk '{print $1 - $2}')" "$bytes"
    done
done
