#!/usr/bin/env bash
# Both programs under an address space limit (ulimit -v) of 40 to 400 MB, where the
# system refuses some or all of the search's worker threads: the search goes on with
# the threads it gets and finds the same coverings; the interactive program shows the
# same count and ends normally. The sanitizer build reserves far more address space
# than any such limit, so it skips this test.
set -euo pipefail
quadr=$(realpath "$1")
solve=$(realpath "$2")
if grep -qa __asan_init "$solve"; then
  echo "memory limit: skipped in the sanitizer build"
  exit 0
fi
limits=(40 100 200 400)
source "$(dirname "$0")/tmux.bash"

# quadr-solve: library entries of each kind of search (images, rows, columns, a
# partial cover) give word for word what they give without a limit.
for example in 1 26 51 87 122; do
  "$solve" --example "$example" --words --threads 15 > "$work/free"
  for mb in "${limits[@]}"; do
    code=0
    prlimit --as=$((mb << 20)) "$solve" --example "$example" --words --threads 15 > "$work/limited" 2> "$work/err" || code=$?
    [ "$code" = 0 ] || fail "quadr-solve --example $example under $mb MB: exit code $code: $(head -c 300 "$work/err")"
    cmp -s "$work/free" "$work/limited" || fail "quadr-solve --example $example under $mb MB: other coverings"
  done
done

# Under limits of a few megabytes, where even the search's shared tables find no
# room, and the PNG pages under limits where their images and the threads that
# compress them find room or not: the outcome is the full output, or the orderly
# out-of-memory end (203 with its message), never an abort.
# Checks one limited run: its exit code in code, its output in $work/limited.
# The outcome must be the free run's output ($work/free), or 203 and the message.
limited_outcome() {
  local what=$1
  if [ "$code" = 0 ]; then
    cmp -s "$work/free" "$work/limited" || fail "$what: other output"
  elif [ "$code" = 203 ]; then
    grep -q "out of memory" "$work/err" || fail "$what: exit code 203 without its message"
  else
    fail "$what: exit code $code: $(head -c 300 "$work/err")"
  fi
}
# The sweep starts at the first limit under which the loader can map the program
# at all (exit 127 below it), which moves as the program grows.
low=5000
until prlimit --as=$((low << 10)) "$solve" --version > /dev/null 2>&1; do
  low=$((low + 500))
  [ "$low" -le 12000 ] || fail "quadr-solve --version does not start under 12000 KB"
done
for threads in 1 15; do
  "$solve" --example 3 --count --threads "$threads" > "$work/free"
  for kb in $(seq "$low" 500 12000); do
    code=0
    prlimit --as=$((kb << 10)) "$solve" --example 3 --count --threads "$threads" > "$work/limited" 2> "$work/err" || code=$?
    limited_outcome "quadr-solve --example 3 --count --threads $threads under $kb KB"
  done
done
mkdir "$work/png"
"$solve" --example 87 --limit 400 --png "$work/png/free" > /dev/null
pages=$(ls "$work/png" | grep -c '^free-')
# The page files of a prefix, in page order, as one stream (a missing page ends it).
concat_pages() {
  local n
  for n in $(seq 1 "$pages"); do cat "$work/png/$1-$n.png" 2> /dev/null || return 0; done
}
concat_pages free > "$work/free"
for mb in $(seq 20 4 100); do
  for threads in 1 15; do
    rm -f "$work/png"/page-*.png
    code=0
    prlimit --as=$((mb * 1000000)) "$solve" --example 87 --limit 400 --png "$work/png/page" --threads "$threads" > /dev/null 2> "$work/err" || code=$?
    concat_pages page > "$work/limited"
    limited_outcome "quadr-solve --example 87 --limit 400 --png --threads $threads under $mb MB"
  done
done

# The interactive program: Make on a 6 x 10 rectangle (searched over images on every
# core) under each limit, then Print PNG and Alt-X: the pages are all written (or the
# program ends with 203 and its message), never an abort.
printf '6x10\r\n~ :12\r\n' > "$work/R.pdt"
for _ in 1 2 3 4 5 6; do printf '..........\r\n' >> "$work/R.pdt"; done
expected=$("$solve" "$work/R.pdt" | tail -n 1 | grep -o '[0-9]\+')
mkdir "$work/free-pages"
"$solve" "$work/R.pdt" --png "$work/free-pages/R" > /dev/null
expected_pages=$(ls "$work/free-pages" | wc -l)
printf '%s\n' '#!/bin/sh' "prlimit --as=\$1 \"$quadr\" R.pdt 2> err" 'echo $? > exit' > "$work/run.sh"
chmod +x "$work/run.sh"
# True once the count field shows the expected count (kept in shown).
counted() {
  shown=$(tm capture-pane -t t -p | sed -n 7p | grep -o '[0-9]\+' | head -n 1 || true)
  [ "$shown" = "$expected" ]
}

for mb in "${limits[@]}"; do
  rm -f "$work/exit" "$work/err"
  use_server "quadr-e2e-memory-$$-$mb"
  tm -f /dev/null new-session -d -s t -x 80 -y 25 -c "$work" "TERM=xterm-256color ./run.sh $((mb << 20)); sleep 30"
  wait_for "File: R"
  rm -f "$work"/R-*.png
  tm send-keys -t t M-m
  poll counted || fail "quadr under $mb MB: the count shows '$shown', expected $expected"
  # Print, the eighth kind (PNG), then Alt-X once it is done.
  tm send-keys -t t M-p Down Down Down Down Down Down Down Enter M-x
  POLL_SECONDS=60 poll ended || fail "quadr under $mb MB: no end after Print PNG"
  code=$(cat "$work/exit")
  if [ "$code" = 0 ]; then
    pages=$(ls "$work" | grep -c '^R-[0-9]*\.png$' || true)
    [ "$pages" = "$expected_pages" ] || fail "quadr under $mb MB: $pages PNG pages, expected $expected_pages"
  else
    [ "$code" = 203 ] && grep -q "out of memory" "$work/err" ||
      fail "quadr under $mb MB: Print PNG ended with $code: $(head -c 300 "$work/err")"
  fi
  tm kill-server 2>/dev/null || true
done

echo "memory limit: ok"
