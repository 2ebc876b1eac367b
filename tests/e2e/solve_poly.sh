#!/bin/bash
# quadr-solve FILE.poly: the counts of the shipped examples, the answers to a bad file
# (its line and fault, exit status 65) and to a missing one (66), the picture with the
# pieces' names, JSON, the limit, options that are not for .poly files, and a full disk.
# Arguments: the quadr executable (unused here) and the quadr-solve executable.
solve=$2
source "$(dirname "$0")/checks.bash"
examples="$(dirname "$0")/../../examples"

expect() {
    local what=$1 expected=$2
    shift 2
    local got
    got=$("$solve" "$@" 2>&1 | tr '\n' '|')
    [ "$got" = "$expected" ] || fail "$what: got '$got', expected '$expected'"
}

expect "6 x 10" "solutions: 9356|distinct: 2339|" --count --distinct "$examples/pentominoes-6x10.poly"
expect "one-sided 3 x 30" "solutions: 184|distinct: 46|" --count --distinct "$examples/one-sided-pentominoes-3x30.poly"
expect "one thread" "solutions: 17360|" --count --threads 1 "$examples/pentominoes-8x8-corners.poly"
expect "the limit" "solutions: 3|" --limit 3 "$examples/pentominoes-6x10.poly"

# A file of its own: a picture with two-letter names, '+' for the optional square left empty.
printf 'pieces: O4, I4*2, O1*0-6\r\nboard:\r\n######\r\n##+###\r\n######\r\n' > "$dir/small.poly"
expect "picture" "O4 O4 I4 I4 I4 I4|O4 O4 +  O1 O1 O1|I4 I4 I4 I4 O1 O1||solutions: 1|" --picture --limit 1 "$dir/small.poly"
json=$("$solve" --json --limit 1 "$dir/small.poly" | head -n 1)
[ "$json" = '{"type":"solution","number":1,"pieces":[{"name":"O4","cells":[[0,0],[0,1],[1,0],[1,1]]},{"name":"I4","cells":[[0,2],[0,3],[0,4],[0,5]]},{"name":"O1","cells":[[1,3]]},{"name":"O1","cells":[[1,4]]},{"name":"O1","cells":[[1,5]]},{"name":"I4","cells":[[2,0],[2,1],[2,2],[2,3]]},{"name":"O1","cells":[[2,4]]},{"name":"O1","cells":[[2,5]]}]}' ] ||
    fail "json: '$json'"
# --count lists nothing, also with --json: the summary alone, as for the other problems.
counted=$("$solve" --count --json "$dir/small.poly")
[[ "$counted" =~ ^\{\"type\":\"summary\",\"solutions\":40,\"stopped\":null,\"seconds\":[0-9.]+\}$ ]] ||
    fail "--count --json: '$counted'"
last=$("$solve" --json --distinct "$dir/small.poly" | tail -n 1)
[[ "$last" =~ ^\{\"type\":\"summary\",\"solutions\":40,\"distinct\":20,\"stopped\":null,\"seconds\":[0-9.]+\}$ ]] || fail "json counts: '$last'"

# Pieces that cover more squares than the board has, or fewer than it needs: no
# covering, said at once with the two counts.
printf 'pieces: 5, O4, I4\nboard:\n########\n########\n########\n########\n' > "$dir/over.poly"
printf '########\n########\n########\n########\n' >> "$dir/over.poly"
expect "too many squares" "quadr-solve: $dir/over.poly: the pieces cover 68 squares, the board 64: no covering|solutions: 0|" "$dir/over.poly"
printf 'pieces: I2*1-2\nboard:\n+#####+\n' > "$dir/under.poly"
expect "too few squares" "quadr-solve: $dir/under.poly: the pieces cover 2 to 4 squares, the board 5 to 7: no covering|solutions: 0|" "$dir/under.poly"
# A bad file: the line and the fault, exit status 65, nothing searched.
printf 'pieces: 5\n\npiece Gap:\n#.#\nboard:\n#####\n' > "$dir/bad.poly"
out=$("$solve" --count "$dir/bad.poly" 2>&1)
code=$?
[ "$code" = 65 ] || fail "bad file: exit status $code"
[ "$out" = "quadr-solve: $dir/bad.poly:3: piece Gap is not connected (its squares must share edges)" ] || fail "bad file: '$out'"
# A line the reader quotes is shown with its control characters escaped, so that
# none reaches the terminal (here: a title and a colour), as is a file name.
printf 'pieces: I2\n\e]0;title\a\e[31mred\nboard:\n##\n' > "$dir/controls.poly"
out=$("$solve" "$dir/controls.poly" 2>&1)
[ "$out" = "quadr-solve: $dir/controls.poly:2: \"\\x1b]0;title\\x07\\x1b[31mred\" is not a heading (pieces:, piece NAME:, one-sided or board:)" ] ||
    fail "control characters of a line: '$(printf '%q' "$out")'"
out=$("$solve" "$dir/"$'\e[2J'".poly" 2>&1)
[ "$out" = "quadr-solve: $dir/\\x1b[2J.poly: No such file or directory" ] || fail "control characters of a name: '$(printf '%q' "$out")'"
"$solve" "$dir/none.poly" >/dev/null 2>&1
code=$?
[ "$code" = 66 ] || fail "missing file: exit status $code"
for option in --words --literal --no-ignore-symmetric; do
    "$solve" $option "$dir/small.poly" >/dev/null 2>&1
    code=$?
    [ "$code" = 64 ] || fail "$option with a .poly file: exit status $code"
done
# A failed write of standard output (a full disk) is the write error 101, whether it
# holds the coverings or only the counts.
for options in "--picture" "--json" "--count" "--count --distinct"; do
    "$solve" $options "$examples/pentominoes-6x10.poly" > /dev/full 2> "$dir/err"
    code=$?
    [ "$code" = 101 ] && grep -q "Runtime error 101: cannot write standard output" "$dir/err" ||
        fail "$options > /dev/full: exit status $code, '$(cat "$dir/err")'"
done
# The usage names the options a .poly file takes, the pages' too.
"$solve" --help | grep -q 'FILE.poly$' || fail "--help has no usage line of .poly files"
for option in --pdf --svg --png --letters; do
    "$solve" --help | sed -n '2,3p' | grep -q -- "\[$option" || fail "the .poly usage of --help lacks $option"
done
# The short options of the other problems.
expect "short options" "solutions: 9356|distinct: 2339|" -cd -t 2 "$examples/pentominoes-6x10.poly"
# The pentomino program's files and options are as they were.
expect "example" "solutions: 389|" --count --example 1

finish "quadr-solve .poly"
