#!/usr/bin/env bash
# The command lines of both programs: --help and --version print and exit 0 without a
# terminal, bad arguments give a message and the usage exit code, a problem file that
# cannot be read ends quadr before it takes the screen, and a BIN file named on the
# command line is shown with its solutions in a real tmux pane.
# Arguments: the quadr executable and the quadr-solve executable.
set -u
quadr=$1
solve=$2
source "$(dirname "$0")/tmux.bash"
use_server "quadr-cli-$$"
cd "$work"

# Runs a program with no terminal at all (a program that took the screen would end
# with the display failure 10); leaves its output in out, err and code.
run() {
  "$@" </dev/null >"$work/out" 2>"$work/err"
  code=$?
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

# --help and --version of both programs.
for prog in "$quadr" "$solve"; do
  name=$(basename "$prog")
  run "$prog" --help
  [ $code -eq 0 ] || fail "$name --help: exit code $code"
  [[ "$out" == "usage: $name "* ]] || fail "$name --help printed: $out"
  [ -z "$err" ] || fail "$name --help wrote on stderr: $err"
  run "$prog" --version
  [ $code -eq 0 ] || fail "$name --version: exit code $code"
  [[ "$out" =~ ^$name\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "$name --version printed: $out"
  # Onto a full device: the write error 101 with a message, not a silent success.
  for option in --help --version; do
    "$prog" "$option" > /dev/full 2> "$work/err"
    code=$?
    [ $code -eq 101 ] && grep -q "standard output" "$work/err" || fail "$name $option > /dev/full: exit code $code, '$(cat "$work/err")'"
  done
done

# Command lines quadr cannot use: exit code 64, a message naming the fault, nothing
# on stdout. quadr-solve has its own set (solve_counts.sh).
expect_usage() {
  local said=$1
  shift
  run "$quadr" "$@"
  [ $code -eq 64 ] || fail "quadr $*: exit code $code"
  [ -z "$out" ] || fail "quadr $*: printed $out"
  [[ "$err" == *"$said"* ]] || fail "quadr $*: said '$err', not '$said'"
}
expect_usage "unknown option --bogus" --bogus
expect_usage "unknown option -x" -x one.pdt
expect_usage "only one problem file" one.pdt two.BIN
expect_usage "notes.txt: the name of a problem file ends in .pdt or .BIN" notes.txt
expect_usage "dir/.pdt: the name of a problem file" dir/.pdt
# A polyomino problem, as shipped among the examples, is named with the program
# that covers it.
expect_usage "six.poly: the name of a problem file ends in .pdt or .BIN (quadr-solve covers .poly files)" six.poly
# Control characters of an argument named in a message are shown escaped.
expect_usage 'unknown option --\x1b[2J' $'--\e[2J'
expect_usage 'a\x07\x1b]0;x\x07.txt: the name of a problem file' $'a\a\e]0;x\a.txt'

# Files that cannot be read: the message and code of a failed Load or Bin, without
# the screen ever being taken.
printf 'tall\r\n' > tall.pdt
for _ in $(seq 24); do printf '.\r\n' >> tall.pdt; done
head -c 50 /dev/zero > short.BIN
expect_end() {
  local expected_code=$1 expected_err=$2
  shift 2
  run "$quadr" "$@"
  [ $code -eq "$expected_code" ] || fail "quadr $*: exit code $code, not $expected_code"
  [ "$err" = "$expected_err" ] || fail "quadr $*: said '$err'"
}
expect_end 2 "Runtime error 2: cannot open missing.pdt: No such file or directory" missing.pdt
expect_end 2 "Runtime error 2: cannot open missing.BIN: No such file or directory" -- missing.BIN
expect_end 1 "quadr: tall.pdt: more than 23 shape lines" tall.pdt
expect_end 100 "Runtime error 100: cannot read short.BIN: the file is shorter than its header says" short.BIN
cp short.BIN $'\e[31mred\a.BIN'
expect_end 100 'Runtime error 100: cannot read \x1b[31mred\x07.BIN: the file is shorter than its header says' \
  $'\e[31mred\a.BIN'
# quadr-solve names the file it cannot read escaped too.
run "$solve" $'\e[31mred\a.BIN'
[ $code -ne 0 ] || fail "quadr-solve of a short BIN file: exit code 0"
[[ "$err" == *'\x1b[31mred\x07.BIN: cannot be read: Runtime error 100: cannot read \x1b[31mred\x07.BIN'* ]] ||
  fail "quadr-solve of a short BIN file named with escapes said '$err'"
[[ "$err" != *$'\e'* && "$err" != *$'\a'* ]] || fail "quadr-solve wrote control characters: '$err'"
run "$solve" $'\e[31mno\a.txt'
[[ "$err" == *'\x1b[31mno\x07.txt: the file name must end in .pdt or .BIN'* ]] ||
  fail "quadr-solve of a .txt file named with escapes said '$err'"

# Example 102 with its one stored solution, in a folder of its own, shown in tmux.
mkdir problems
{
  printf '\x07\x04\x00\x00\x01\x10Num=1 !        \x1f\xfe\x7c\x38\x10'
  head -c 41 /dev/zero
  printf '\x01\x01\x00\x00\x00\x07\x00\x04\x00\xbc\x00'
} > problems/E102.BIN
tm -f /dev/null new-session -d -s t -x 80 -y 25 \
  "TERM=xterm-256color '$quadr' problems/E102.BIN; echo \$? > '$work/exit'; sleep 60"
wait_for "QUADRELLO"
wait_settled "File: E102"
screen=$(tm capture-pane -t t -p -N)
[[ "$(sed -n 7p <<<"$screen")" == *"│ │      1   │"* ]] || fail "row 7: $(sed -n 7p <<<"$screen")"
[[ "$(sed -n 24p <<<"$screen")" == *"Num=1 !"* ]] || fail "row 24: $(sed -n 24p <<<"$screen")"
tm send-keys -t t M-x
expect_exit 0
echo "command line: ok"
