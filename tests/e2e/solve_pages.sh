#!/bin/bash
# quadr-solve --pdf, --svg and --png: the pages of its search's solutions next to its
# usual output, with the limit applied; relative names are taken from the directory
# it was started in, also when the problem file lies elsewhere.
# Arguments: the quadr executable (unused here) and the quadr-solve executable.
solve=$2
source "$(dirname "$0")/checks.bash"

mkdir "$dir/problems" "$dir/out"
printf 'six by ten\r######\r######\r######\r######\r######\r######\r######\r######\r######\r######\r' \
    > "$dir/problems/rect.pdt"
cd "$dir/out" || exit 1

# Example 122: 5 solutions on one page; the usual last line stays.
last=$("$solve" --example 122 --pdf e.pdf --svg e.svg --png e | tail -n 1)
[ "$last" = "solutions: 5" ] || fail "example 122 printed '$last'"
[ "$(pdfinfo e.pdf | awk '/^Pages:/ {print $2}')" = 1 ] || fail "e.pdf pages"
pdfinfo e.pdf | grep -q '^Title: *example 122 *TRAVEL OF F *5 solutions$' || fail "e.pdf title"
xmllint --noout e.svg || fail "e.svg is not well-formed"
[ "$(grep -c '<g id="solution-' e.svg)" = 5 ] || fail "e.svg groups"
[ "$(head -c 8 e-1.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "e-1.png is no PNG"
[ -e e-2.png ] && fail "e-2.png written for one page"

# The limit applies; 6 x 10 with 12 pieces: 36 a page, so 40 solutions take 2 pages.
last=$("$solve" --limit 40 "$dir/problems/rect.pdt" --pdf r.pdf --png r | tail -n 1)
[ "$last" = "solutions: 40" ] || fail "the limited search printed '$last'"
[ "$(pdfinfo r.pdf | awk '/^Pages:/ {print $2}')" = 2 ] || fail "r.pdf pages"
[ -e r-1.png ] && [ -e r-2.png ] && [ ! -e r-3.png ] || fail "r-N.png pages"
ls "$dir/problems" | grep -qv rect.pdt && fail "pages written beside the problem file"

# A file that cannot be written is the run-time error of the other outputs.
"$solve" --example 122 --pdf "$dir/missing/e.pdf" > /dev/null 2> "$dir/err"
code=$?
[ $code -eq 3 ] || fail "a missing folder: exit code $code"
grep -q "Runtime error 3" "$dir/err" || fail "a missing folder: $(cat "$dir/err")"
# An option without its value, or pages of a count that stores nothing, is a usage
# error that writes nothing.
for args in "--example 122 --svg" "--example 122 --count --pdf c.pdf"; do
    # shellcheck disable=SC2086
    "$solve" $args > /dev/null 2>&1
    code=$?
    [ $code -eq 64 ] || fail "'$args' exit code $code"
done
[ -e c.pdf ] && fail "pages of a count"
# JSON output keeps its last object; the pages are written beside it.
last=$("$solve" --example 122 --json --svg j.svg | tail -n 1)
case $last in '{"type":"summary","solutions":5,'*) ;; *) fail "--json printed '$last'" ;; esac
[ "$(grep -c '<g id="solution-' j.svg)" = 5 ] || fail "j.svg groups"

finish "quadr-solve pages"
