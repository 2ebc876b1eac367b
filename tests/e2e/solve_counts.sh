#!/bin/bash
# quadr-solve from the command line: the solution counts of the telling example
# records, the words of a known list, and the answers to bad arguments.
# Arguments: the quadr executable (unused here) and the quadr-solve executable.
solve=$2
source "$(dirname "$0")/checks.bash"

# A record from its first five bytes, its comment and its bitmap, as hexadecimal.
record() {
    local head=$1 comment=$2 bitmap=$3 hex
    hex="${head// /}10"
    hex+=$(printf '%-15s' "$comment" | od -An -tx1 | tr -d ' \n')
    hex+="${bitmap// /}"
    while [ ${#hex} -lt 134 ]; do hex+=00; done
    echo "$hex"
}

expect_count() {
    local what=$1 expected=$2
    shift 2
    local last
    last=$("$solve" "$@" | tail -n 1)
    [ "$last" = "solutions: $expected" ] || fail "$what: got '$last', expected 'solutions: $expected'"
}

expect_count "entry 1" 389 --record "$(record "05 09 10 00 0C" "6x10/1 389" "FC BC 1C BC FC FC FC FC FC FC")"
expect_count "entry 87" 3255 --record "$(record "05 07 00 00 0C" "3255 solutions" "F8 7C BC FC FC FC FC FC")"
expect_count "entry 102" 63 --record "$(record "07 04 00 00 01" "Num=1 !" "1F FE 7C 38 10")"
expect_count "entry 109" 168 --record "$(record "08 08 00 00 0C" "*F" "3E 00 3E 00 FF 80 E7 80 F3 80 F7 80 FF 80 3E 00 3E 00")"
expect_count "entry 122" 5 --record "$(record "04 07 C4 17 0C" "TRAVEL OF F" "40 E0 C0 E0 F0 F8 F8 18")"
expect_count "library entry 1" 389 --example 1
# The lines of a hex dump as they stand: xxd -p and od break the digits into lines.
expect_count "entry 87 in lines" 3255 --record "$(record "05 07 00 00 0C" "3255 solutions" "F8 7C BC FC FC FC FC FC" | fold -w 60)"
expect_count "6 x 5 rectangle, both images" 2164 --no-ignore-symmetric --record "$(record "05 04 00 00 0C" "" "FC FC FC FC FC")"
expect_count "limit" 7 --limit 7 --example 87

# Entry 102 places one piece at its first square, 188: P0, P1, ... in table order.
words=$("$solve" --words --limit 3 --example 102 | head -n 3 | tr '\n' ' ')
[ "$words" = "188 8380 16572 " ] || fail "entry 102 words: '$words'"

# The picture of entry 122's first covering starts with its top rows.
picture=$("$solve" --picture --limit 1 --example 122 | head -n 2 | tr '\n' '|')
[ "$picture" = " F|FFF|" ] || fail "entry 122 picture: '$picture'"

# Problem files, read by the program's own readers from the file's directory.
printf 'ten squares\r\n~PFUYLZWXTVN :1\r\n..........\r\n' > "$dir/ROW.PDT"
words=$("$solve" --words "$dir/ROW.PDT" | tr '\n' ' ')
[ "$words" = "10460 solutions: 1 " ] || fail "text problem file: '$words'"
# Entry 102 with one stored solution; the stored one is dropped and the search runs.
{
    printf '\x07\x04\x00\x00\x01\x10Num=1 !        \x1f\xfe\x7c\x38\x10'
    head -c 41 /dev/zero
    printf '\x01\x01\x00\x00\x00\x07\x00\x04\x00\xbc\x00'
} > "$dir/E102.BIN"
expect_count "binary problem file" 63 "$dir/E102.BIN"
# Files the readers refuse: too many shape lines, a binary file cut short.
{
    printf 'tall\r\n'
    for i in $(seq 30); do printf '.\r\n'; done
} > "$dir/tall.pdt"
head -c 50 "$dir/E102.BIN" > "$dir/short.BIN"

# The library block as the program holds it: 124 entries, 2 + 67 x 124 bytes, the
# first record being entry 1 of the library.
"$solve" --dump-examples "$dir/quadr.dbs" || fail "--dump-examples exit code $?"
[ "$(stat -c %s "$dir/quadr.dbs")" = 8310 ] || fail "--dump-examples size $(stat -c %s "$dir/quadr.dbs")"
[ "$(head -c 7 "$dir/quadr.dbs" | od -An -tx1 | tr -d ' \n')" = 7c00050910000c ] || fail "--dump-examples first bytes"

# Bad arguments and unreadable files: a message on stderr, nothing on stdout, and
# the exit code: 64 for a command line it cannot use, the run-time error number of
# the file (2 missing, 3 a missing folder on the way, 100 refused) as quadr gives it,
# 1 for more than 23 shape lines.
while read -r code args; do
    # shellcheck disable=SC2086
    out=$("$solve" ${args//DIR/$dir} 2>"$dir/err")
    got=$?
    [ $got -eq "$code" ] || fail "'$args' exit code $got, expected $code"
    [ -z "$out" ] || fail "'$args' printed '$out'"
    [ -s "$dir/err" ] || fail "'$args' said nothing on stderr"
done <<'EOF'
64
64 --record 00
64 --example 0
64 --example 999
64 --limit x --example 1
64 --bogus
3 /nonexistent/problem.pdt
2 DIR/none.pdt
64 problem.txt
64 --example 1 --example 2
1 DIR/tall.pdt
100 DIR/short.BIN
64 --dump-examples
64 --dump-examples x --example 1
EOF

finish "quadr-solve"
