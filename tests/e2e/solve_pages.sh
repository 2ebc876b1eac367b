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
pdfinfo e.pdf | grep -q '^Title: *example 122 — TRAVEL OF F — 5 solutions$' || fail "e.pdf title"
# SVG pages are files of their own: e.svg names the prefix e.
xmllint --noout e-1.svg || fail "e-1.svg is not well-formed"
[ "$(grep -c '<g id="solution-' e-1.svg)" = 5 ] || fail "e-1.svg groups"
[ -e e.svg ] || [ -e e-2.svg ] && fail "SVG pages other than e-1.svg"
[ "$(head -c 8 e-1.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "e-1.png is no PNG"
[ -e e-2.png ] && fail "e-2.png written for one page"
# A file name outside ASCII is the header's as the file system spells it (UTF-8),
# in the PDF and its title alike.
mkdir -p "$dir/named" && cp "$dir/problems/rect.pdt" "$dir/named/Lösung.pdt"
"$solve" --limit 1 "$dir/named/Lösung.pdt" --pdf ü.pdf > /dev/null
pdftotext -layout -l 1 ü.pdf - | head -n 1 | grep -q '^Lösung  *six by ten ' || fail "ü.pdf header: $(pdftotext -l 1 ü.pdf - | head -n 1)"
pdfinfo ü.pdf | grep -q '^Title: *Lösung — six by ten' || fail "ü.pdf title"
# As e.svg for the SVG pages, e.png names the prefix e of the PNG pages.
"$solve" --example 122 --png n.png > /dev/null
[ -e n-1.png ] && [ ! -e n.png-1.png ] || fail "--png n.png wrote $(ls n*.png)"

# The limit applies; 6 x 10 with 12 pieces: 30 on page 1 below the problem, so 40
# solutions take 2 pages; the header says where the list stopped.
last=$("$solve" --limit 40 "$dir/problems/rect.pdt" --pdf r.pdf --png r | tail -n 1)
[ "$last" = "solutions: 40" ] || fail "the limited search printed '$last'"
[ "$(pdfinfo r.pdf | awk '/^Pages:/ {print $2}')" = 2 ] || fail "r.pdf pages"
[ -e r-1.png ] && [ -e r-2.png ] && [ ! -e r-3.png ] || fail "r-N.png pages"
for page in 1 2; do
    pdftotext -layout -f $page -l $page r.pdf - | head -n 1 | grep -q 'rect *six by ten *40 solutions (stopped at --limit 40)$' ||
        fail "r.pdf page $page header"
    pdftotext -layout -f $page -l $page r.pdf - | grep -q "page $page of 2" || fail "r.pdf page $page footer"
done
# With --distinct the header counts the classes of the coverings.
"$solve" --distinct --limit 3 "$dir/problems/rect.pdt" --pdf d.pdf > /dev/null
pdftotext -l 1 d.pdf - | grep -q '^3 distinct of [0-9,]* (stopped at --limit 3)$' || fail "d.pdf counts"
# --letters puts each piece's letter inside it.
"$solve" --example 122 --letters --svg l > /dev/null
grep -q '<text class="c"' l-1.svg || fail "--letters drew no letter"
grep -q '<text class="c"' e-1.svg && fail "letters drawn without --letters"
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
[ "$(grep -c '<g id="solution-' j-1.svg)" = 5 ] || fail "j-1.svg groups"
# SVG on standard output: one picture of the pages, each page a picture within it.
"$solve" --limit 40 "$dir/problems/rect.pdt" --svg - 2> /dev/null > s.svg
xmllint --noout s.svg || fail "--svg - is not well-formed"
[ "$(grep -c '<g id="solution-' s.svg)" = 40 ] || fail "--svg - groups"
[ "$(grep -c '^<svg x="0" y="' s.svg)" = 2 ] || fail "--svg - pages"

# Pages onto a FIFO, a character device and standard output are written into them as
# a stream; they stay what they are, also behind a symbolic link. The nodes are the
# test's own, in its own folder. A reader that gets nothing gives up after a while.
mkdir "$dir/nodes"
cd "$dir/nodes" || exit 1
"$solve" --example 122 --svg - --png plain > plain.svg
# Into a pipe: the pages as one picture, as with "-", then the usual last line.
"$solve" --example 122 --svg /dev/stdout 2> err | cat > stdout.svg
{ cat plain.svg; echo "solutions: 5"; } | cmp -s - stdout.svg || fail "--svg /dev/stdout into a pipe: $(cat err)"
mkfifo f.svg p-1.png
ln -s f.svg l.svg
for name in f.svg l.svg; do
    timeout 20 cat f.svg > got.svg &
    reader=$!
    "$solve" --example 122 --svg "$name" > /dev/null 2> err
    code=$?
    wait $reader
    [ $code -eq 0 ] || fail "--svg $name onto a FIFO: exit code $code: $(cat err)"
    cmp -s got.svg plain.svg || fail "--svg $name onto a FIFO gave another picture"
    [ -p f.svg ] || fail "--svg $name: f.svg is no longer a FIFO"
done
[ -L l.svg ] || fail "the link to the FIFO was replaced"
timeout 20 cat p-1.png > got.png &
reader=$!
"$solve" --example 122 --png p > /dev/null 2> err || fail "--png onto a FIFO: $(cat err)"
wait $reader
cmp -s got.png plain-1.png || fail "--png onto a FIFO gave another image"
[ -p p-1.png ] || fail "p-1.png is no longer a FIFO"
if mknod null.pdf c 1 3 2> /dev/null; then
    ln -s null.pdf to-null.pdf
    for name in null.pdf to-null.pdf; do
        "$solve" --example 122 --pdf "$name" > /dev/null 2> err || fail "--pdf $name onto a device: $(cat err)"
        [ -c null.pdf ] || fail "--pdf $name: null.pdf is no longer a character device"
    done
    [ -L to-null.pdf ] || fail "the link to the device was replaced"
else
    echo "quadr-solve pages: device nodes need root; that part skipped"
fi
# A folder in a page file's place (also behind a link) is refused with error 5 and
# stays.
mkdir d-1.svg
ln -s d-1.svg to-d-1.svg
for name in d to-d; do
    "$solve" --example 122 --svg "$name.svg" > /dev/null 2> err
    code=$?
    [ $code -eq 5 ] || fail "--svg $name.svg onto a folder: exit code $code"
    grep -q "Runtime error 5: cannot create .*$name-1.svg: a folder" err || fail "--svg $name.svg onto a folder said $(cat err)"
    [ -d d-1.svg ] && [ -z "$(ls d-1.svg)" ] || fail "--svg $name.svg: the folder changed"
done

# Ctrl-C while the pages are written stops them at the next board: the counts, whole,
# are printed, the program says what it dropped and ends with 130. 6 x 10 in parts of
# 10 pieces: 65,535 solutions, 2,049 pages.
printf 'partial\r\n:10\r\n..........\r\n..........\r\n..........\r\n..........\r\n..........\r\n..........\r\n' > part.pdt
interrupt_pages int.pdf --pdf int.pdf part.pdt
[ "$code" = 130 ] || fail "Ctrl-C during the pages: exit status $code"
grep -q "interrupted while writing the pages; the file being written was dropped" "$dir/int.err" ||
    fail "Ctrl-C during the pages said '$(cat "$dir/int.err")'"
[ "$(tail -n 1 "$dir/int.out")" = "solutions: 65535" ] || fail "Ctrl-C during the pages: counts '$(cat "$dir/int.out")'"

finish "quadr-solve pages"
