#!/usr/bin/env bash
# tools/layers.py on small trees: a clean one passes; an upward include, a sideways
# include, an include of the screen toolkit from below the interface, a circle and a
# long file (of a layer or of the tests) each fail with their own line.
set -euo pipefail
script="$(cd "$(dirname "$0")/.." && pwd)/tools/layers.py"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

# tree NAME: a fresh tree with the model below the files and the interface on top.
tree() {
  rm -rf "${root:?}/$1"
  mkdir -p "$root/$1/model" "$root/$1/files" "$root/$1/shell"
  printf '#pragma once\n' > "$root/$1/model/board.h"
  printf '#include "model/board.h"\n' > "$root/$1/files/pdt.cpp"
  printf '#pragma once\n' > "$root/$1/files/pdt.h"
  printf '#include "files/pdt.h"\n#include "model/board.h"\n' > "$root/$1/shell/commands.cpp"
  printf '#pragma once\n' > "$root/$1/shell/mainscreen.h"
}

# expect NAME CODE TEXT: the script's exit code on the tree, and a line it prints.
expect() {
  local out code=0
  out=$(python3 "$script" "$root/$1") || code=$?
  [ "$code" = "$2" ] || fail "$1: exit code $code, not $2: $out"
  grep -qF "$3" <<<"$out" || fail "$1: no \"$3\" in: $out"
}

tree clean
expect clean 0 "0 upward includes"

tree upward
printf '#include "shell/mainscreen.h"\n' >> "$root/upward/model/board.cpp"
expect upward 1 "upward include: model/board.cpp:1: model includes shell/mainscreen.h"

tree sideways
mkdir -p "$root/sideways/screen"
printf '#include "model/board.h"\n' > "$root/sideways/screen/toolkit.cpp"
expect sideways 1 "screen includes model/board.h"

tree kept
mkdir -p "$root/kept/screen" "$root/kept/print"
printf '#pragma once\n' > "$root/kept/screen/toolkit.h"
printf '#include "screen/toolkit.h"\n' >> "$root/kept/shell/commands.cpp"
printf '#include "screen/toolkit.h"\n' > "$root/kept/print/driver.cpp"
expect kept 1 "upward include: print/driver.cpp:1: print includes screen/toolkit.h (screen is for shell only)"
python3 "$script" "$root/kept" | grep -q "shell/commands.cpp" && fail "kept: the interface may include the toolkit"

tree circle
printf '#include "files/pdt.h"\n' > "$root/circle/model/board.cpp"
expect circle 1 "circle between folders: files <-> model"

tree long
seq 1 601 | sed 's/^/\/\/ line /' > "$root/long/files/bin.cpp"
expect long 1 "long file: files/bin.cpp has 601 lines"

tree longtest
mkdir -p "$root/longtest/tests"
seq 1 601 | sed 's/^/\/\/ line /' > "$root/longtest/tests/bin_test.cpp"
printf '#include "shell/mainscreen.h"\n' > "$root/longtest/tests/shell_test.cpp"
expect longtest 1 "long file: tests/bin_test.cpp has 601 lines"
python3 "$script" "$root/longtest" | grep -q "shell_test" && fail "longtest: a test may include any layer"

echo "layers: all cases passed"
