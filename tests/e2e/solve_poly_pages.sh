#!/bin/bash
# quadr-solve FILE.poly --pdf, --svg and --png: pages of the coverings found, with the
# header, the page numbers, the allowed pieces by name and the boards' numbers; the
# limit and the classes in the header; SVG pages that a renderer draws; --letters.
# Arguments: the quadr executable (unused here) and the quadr-solve executable.
solve=$2
source "$(dirname "$0")/checks.bash"

cd "$dir" || exit 1
# The five tetrominoes twice in 8 x 5: 3,106 coverings.
printf '# Two sets of tetrominoes\npieces: 4*2\nboard:\n########\n########\n########\n########\n########\n' > tet.poly
last=$("$solve" --limit 60 tet.poly --pdf t.pdf --svg t.svg --png t | tail -n 1)
[ "$last" = "solutions: 60" ] || fail "the limited search printed '$last'"
[ "$(pdfinfo t.pdf | awk '/^Pages:/ {print $2}')" = 2 ] || fail "t.pdf pages"
pdfinfo t.pdf | grep -q '^Title: *tet — Two sets of tetrominoes — 60 solutions (stopped at --limit 60)$' || fail "t.pdf title"
for page in 1 2; do
    pdftotext -layout -f $page -l $page t.pdf - | head -n 1 |
        grep -q '^tet *Two sets of tetrominoes *60 solutions (stopped at --limit 60)$' || fail "t.pdf page $page header"
    pdftotext -layout -f $page -l $page t.pdf - | grep -q "page $page of 2" || fail "t.pdf page $page footer"
done
# Page 1: the problem and the allowed pieces by name; the boards numbered to 60.
pdftotext -layout -l 1 t.pdf - > page1.txt
grep -q 'Shape: 40 squares in a box of 8 × 5' page1.txt || fail "page 1 shape: $(cat page1.txt)"
grep -q 'Copies: I4 ×2, L4 ×2, O4 ×2, S4 ×2, T4 ×2' page1.txt || fail "page 1 copies"
grep -Eq '^ *I4 +L4 +O4 +S4 +T4 *$' page1.txt || fail "page 1 names the pieces: $(cat page1.txt)"
pdftotext -layout -f 2 -l 2 t.pdf - | grep -qw 60 || fail "board 60 on page 2"
# SVG and PNG pages, one file a page; the SVG ones well-formed and drawn by a renderer.
for page in 1 2; do
    xmllint --noout t-$page.svg || fail "t-$page.svg is not well-formed"
    rsvg-convert t-$page.svg -o r-$page.png 2> err || fail "rsvg-convert t-$page.svg: $(cat err)"
    [ -s r-$page.png ] || fail "rsvg-convert drew nothing of t-$page.svg"
    [ "$(head -c 8 t-$page.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "t-$page.png is no PNG"
done
[ "$(cat t-1.svg t-2.svg | grep -c '<g id="solution-')" = 60 ] || fail "the SVG pages' boards"
[ -e t-3.svg ] || [ -e t-3.png ] && fail "a third page"
grep -q '<text class="c"' t-1.svg && fail "names drawn without --letters"
# --letters: each piece's name inside it.
"$solve" --limit 1 --letters tet.poly --svg l --pdf l.pdf > /dev/null
[ "$(grep -c '<text class="c"' l-1.svg)" = 10 ] || fail "--letters: $(grep -c '<text class="c"' l-1.svg) names in the board"
[ "$(pdftotext l.pdf - | grep -cx 'O4')" -ge 3 ] || fail "--letters: O4 in the PDF"
# A wide board with classes: page 1's lines beside its drawing stay inside the
# printable area (6.5 inches, centred on the page).
printf 'one-sided\npieces: 5\nboard:\n%s\n%s\n%s\n' $(printf '#%.0s' $(seq 30)) $(printf '#%.0s' $(seq 30)) \
    $(printf '#%.0s' $(seq 30)) > wide.poly
"$solve" --distinct --limit 2 wide.poly --pdf w.pdf > /dev/null
right=$(pdfinfo w.pdf | awk '/^Page size:/ {print ($3 + 6.5 * 72) / 2}')
widest=$(pdftotext -bbox -f 1 -l 1 w.pdf - | grep -o 'xMax="[0-9.]*"' | tr -dc '0-9.\n' | sort -n | tail -n 1)
awk -v w="$widest" -v r="$right" 'BEGIN { exit !(w <= r) }' || fail "page 1's text reaches $widest pt, the area ends at $right pt"
# A comment and a file name in another encoding than UTF-8 (Latin-1 here), or with a
# control character: the pages are written, those bytes shown as '?'.
printf '# Sch\xf6n \x01 & <fine>\npieces: I2*2\nboard:\n##\n##\n' > $'l\xe4tin.poly'
"$solve" $'l\xe4tin.poly' --pdf latin.pdf --svg latin > out 2> err || fail "Latin-1 name and comment: $(cat err)"
pdftotext -layout latin.pdf - | head -n 1 | grep -q '^l?tin  *Sch?n ? & <fine>  ' || fail "latin.pdf header: $(pdftotext latin.pdf - | head -n 1)"
xmllint --noout latin-1.svg || fail "latin-1.svg is not well-formed"
# Classes: the header counts them.
"$solve" --distinct --limit 3 tet.poly --pdf d.pdf > /dev/null
pdftotext -l 1 d.pdf - | grep -q '^3 distinct of [0-9,]* (stopped at --limit 3)$' || fail "d.pdf counts"
# Every covering: the header's count is the program's.
"$solve" tet.poly --pdf a.pdf > out
[ "$(tail -n 1 out)" = "solutions: 3106" ] || fail "all coverings: $(cat out)"
pdftotext -l 1 -layout a.pdf - | head -n 1 | grep -q ' 3,106 solutions$' || fail "a.pdf header"
# Squares that may stay empty: the pages show the covering; the PDF onto standard
# output leaves the counts to the error stream.
printf 'pieces: O4*2, I4*0-1\nboard:\n++++\n####\n####\n' > opt.poly
"$solve" opt.poly --pdf - > o.pdf 2> err || fail "--pdf -: $(cat err)"
[ "$(pdfinfo o.pdf | awk '/^Pages:/ {print $2}')" = 1 ] || fail "--pdf - pages"
grep -q '^solutions: [1-9]' err || fail "--pdf -: the counts: $(cat err)"
grep -q '(4 may stay empty)' <(pdftotext -layout o.pdf -) || fail "page 1 names the squares that may stay empty"
# No covering: no pages, and a note that says so.
printf 'pieces: I4\nboard:\n###\n' > none.poly
"$solve" none.poly --pdf n.pdf --png n > /dev/null 2> err
[ -e n.pdf ] || [ -e n-1.png ] && fail "pages of no covering"
grep -q 'no solutions, so no PDF pages were written' err || fail "no covering: $(cat err)"

# Ctrl-C while the pages are written stops them at the next board, with the counts
# and exit status 130 (9,356 coverings of 6 x 10 on some 300 pages).
printf 'pieces: 5\nboard:\n##########\n##########\n##########\n##########\n##########\n##########\n' > six.poly
interrupt_pages int.pdf --pdf int.pdf six.poly
[ "$code" = 130 ] || fail "Ctrl-C during the pages: exit status $code"
grep -q "interrupted while writing the pages; the file being written was dropped" "$dir/int.err" ||
    fail "Ctrl-C during the pages said '$(cat "$dir/int.err")'"
[ "$(cat "$dir/int.out")" = "solutions: 9356" ] || fail "Ctrl-C during the pages: counts '$(cat "$dir/int.out")'"

finish "quadr-solve .poly pages"
