#!/usr/bin/env bash
# The installation as a package makes it: `cmake --install` with DESTDIR into a
# temporary root under the prefix /usr puts both programs into bin/, the compressed
# manual pages, bash completion for both, the desktop entry, the licences and the
# example files under share/; the pages pass groff's warnings check with their
# version filled in, the installed programs run, the completion script completes
# options and file names of the right kinds in bash, and the installed quadr keeps
# its own bytes when the printer-settings dialog is left (its settings go into the
# user's settings file), also as root.
# Arguments: the build directory and the cmake executable.
source "$(dirname "$0")/e2e/checks.bash"
build=$1
cmake=$2
tests=$(cd "$(dirname "$0")" && pwd)
root=$dir/root
prefix=$root/usr

DESTDIR=$root "$cmake" --install "$build" --prefix /usr >/dev/null || fail "cmake --install exit code $?"
for file in bin/quadr bin/quadr-solve share/man/man1/quadr.1.gz share/man/man1/quadr-solve.1.gz \
    share/bash-completion/completions/quadr share/bash-completion/completions/quadr-solve \
    share/applications/quadr.desktop share/doc/quadr/LICENSE share/doc/quadr/FONT-LICENSE \
    share/doc/quadr/copyright share/doc/quadr/changelog.gz \
    share/doc/quadr/examples/pentominoes-6x10.poly share/doc/quadr/examples/hooks-and-dominoes.poly; do
  [ -f "$prefix/$file" ] || fail "$file not installed"
done
for prog in quadr quadr-solve; do
  [ -x "$prefix/bin/$prog" ] || fail "bin/$prog is not executable"
done
# Nothing lands outside the prefix.
[ "$(ls "$root")" = usr ] || fail "installed outside /usr: $(ls "$root")"

version=$("$build/quadr" --version | cut -d ' ' -f 2)
for page in quadr quadr-solve; do
  file="$prefix/share/man/man1/$page.1.gz"
  warnings=$(zcat "$file" | groff -man -ww -z 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  zcat "$file" | grep -q "^\.TH .*\"quadr $version\"" || fail "$page.1 does not carry version $version"
done
for section in ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
  zcat "$prefix/share/man/man1/quadr-solve.1.gz" | grep -q "^\.SH \"\?$section\"\?$" || fail "quadr-solve.1 has no $section"
done
grep -q '^Terminal=true$' "$prefix/share/applications/quadr.desktop" || fail "the desktop entry does not open a terminal"
grep -q '^Exec=quadr' "$prefix/share/applications/quadr.desktop" || fail "the desktop entry does not start quadr"

[ "$("$prefix/bin/quadr" --version </dev/null)" = "quadr $version" ] || fail "installed quadr --version"
[ "$("$prefix/bin/quadr-solve" --example 1 | tail -n 1)" = "solutions: 389" ] || fail "installed quadr-solve"
examples=$(ls "$prefix/share/doc/quadr/examples/"*.pdt 2>/dev/null | wc -l)
[ "$examples" -ge 3 ] || fail "$examples example files installed"
for example in "$prefix/share/doc/quadr/examples/"*.pdt; do
  "$prefix/bin/quadr-solve" --count "$example" | grep -q '^solutions: [1-9]' || fail "$(basename "$example") has no covering"
done
[ "$("$prefix/bin/quadr-solve" --count "$prefix/share/doc/quadr/examples/pentominoes-6x10.poly")" = "solutions: 9356" ] ||
  fail "installed quadr-solve with an installed .poly example"
# Every example file (or pattern of them) and the examples' folder that a manual page
# names are installed there, under the prefix of the install.
for page in quadr quadr-solve; do
  for named in $(zcat "$prefix/share/man/man1/$page.1.gz" | grep -o '/[^ ]*/doc/quadr/examples[^ ]*' | sed 's/\\-/-/g'); do
    compgen -G "$root$named" >/dev/null || fail "$page.1 names $named, which is not installed"
  done
done

# The completion script, loaded into bash: the words it offers at a cursor.
mkdir -p "$dir/files/sub"
touch "$dir/files/a.pdt" "$dir/files/B.BIN" "$dir/files/c.pdf" "$dir/files/d.svg" "$dir/files/e.txt" "$dir/files/lib.dbs"
complete_words() {
  (cd "$dir/files" && bash --norc --noprofile -c '
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
    if [ "$1" = quadr ]; then _quadr; else _quadr_solve; fi
    [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | tr "\n" " "' bash "$prefix/share/bash-completion/completions/$1" "$@")
}
while IFS='|' read -r expected words; do
  eval "set -- $words"
  got=$(complete_words "$@")
  [ "$got" = "$expected" ] || fail "completion of '$words': '$got', expected '$expected'"
done <<'EOF'
--limit --literal |quadr-solve --li
-c |quadr-solve -c
B.BIN a.pdt sub |quadr-solve ''
a.pdt |quadr-solve a
B.BIN |quadr-solve --pdt B
c.pdf sub |quadr-solve --pdf ''
d.svg sub |quadr-solve --svg = ''
lib.dbs sub |quadr-solve --dump-examples ''
|quadr-solve --example ''
|quadr-solve -l ''
--help |quadr --h
B.BIN a.pdt sub |quadr ''
EOF
# Every option of quadr-solve's usage text is offered.
offered=$(complete_words quadr-solve --)
for option in $("$prefix/bin/quadr-solve" --help | grep -oE -- '--[a-z-]+' | sort -u); do
  [[ " $offered " == *" $option "* ]] || fail "completion does not offer $option"
done

# The installed quadr's printer-settings dialog, left with a changed value, writes
# the user's settings file and leaves the program's own file as it was: the same
# bytes, the same inode (run as root, nothing would stop it otherwise).
sum() { sha256sum "$prefix/bin/quadr" | cut -d ' ' -f 1; }
before_sum=$(sum)
before_inode=$(stat -c %i "$prefix/bin/quadr")
(
  source "$tests/e2e/tmux.bash"
  use_server "quadr-install-$$"
  tm -f /dev/null new-session -d -s t -x 80 -y 25 \
    "cd '$work' && XDG_CONFIG_HOME='$dir/config' TERM=xterm-256color '$prefix/bin/quadr'; echo \$? > '$work/exit'; sleep 60"
  tm set-option -t t escape-time 10 >/dev/null
  wait_for "QUADRELLO"
  tm send-keys -t t M-p
  wait_for "HPLJ2"
  tm send-keys -t t Down Down Down Down Enter
  wait_for "PAGELENGTH"
  tm send-keys -t t Enter DC DC DC DC 1 2 . 5 Enter
  wait_for "12.5"
  tm send-keys -t t Escape
  wait_gone "PAGELENGTH"
  tm send-keys -t t M-x
  expect_exit 0
) || fail "the installed quadr's settings dialog"
[ "$(sum)" = "$before_sum" ] || fail "the installed quadr rewrote itself"
[ "$(stat -c %i "$prefix/bin/quadr")" = "$before_inode" ] || fail "the installed quadr was replaced"
[ "$(od -An -tx1 "$dir/config/quadr/printer-settings" 2>/dev/null | tr -d ' \n')" = cdab7d410304 ] ||
  fail "the settings file holds '$(od -An -tx1 "$dir/config/quadr/printer-settings" 2>/dev/null)'"

finish install
