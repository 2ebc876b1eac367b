#!/usr/bin/env bash
# The installation: `cmake --install` into a temporary prefix puts both programs into
# bin/ and their manual pages into share/man/man1/, the pages pass groff's warnings
# check with their version filled in, and the installed programs run.
# Arguments: the build directory and the cmake executable.
source "$(dirname "$0")/e2e/checks.bash"
build=$1
cmake=$2
prefix=$dir

"$cmake" --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install exit code $?"
for file in bin/quadr bin/quadr-solve share/man/man1/quadr.1 share/man/man1/quadr-solve.1 \
    share/quadr/examples/pentominoes-6x10.poly share/quadr/examples/hooks-and-dominoes.poly; do
  [ -f "$prefix/$file" ] || fail "$file not installed"
done
for prog in quadr quadr-solve; do
  [ -x "$prefix/bin/$prog" ] || fail "bin/$prog is not executable"
done

version=$("$build/quadr" --version | cut -d ' ' -f 2)
for page in quadr quadr-solve; do
  file="$prefix/share/man/man1/$page.1"
  warnings=$(groff -man -ww -z "$file" 2>&1)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
  grep -q "^\.TH .*\"quadr $version\"" "$file" || fail "$page.1 does not carry version $version"
done

[ "$("$prefix/bin/quadr" --version </dev/null)" = "quadr $version" ] || fail "installed quadr --version"
[ "$("$prefix/bin/quadr-solve" --example 1 | tail -n 1)" = "solutions: 389" ] || fail "installed quadr-solve"
[ "$("$prefix/bin/quadr-solve" --count "$prefix/share/quadr/examples/pentominoes-6x10.poly")" = "solutions: 9356" ] ||
  fail "installed quadr-solve with an installed example"

finish install
