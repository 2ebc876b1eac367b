#!/usr/bin/env bash
# The search library includes nothing of the layers above it: no file of the
# quadr_search target (solver/sources.cmake) and no header of it names shell/,
# screen/, files/ or print/ in an include.
set -euo pipefail
cd "$(dirname "$0")/.."
sources=$(sed -n '/^set(QUADR_SEARCH_SOURCES/,/^)/p' solver/sources.cmake | grep -o 'solver/[a-z_/]*\.cpp')
[ -n "$sources" ] || { echo "no search sources found in solver/sources.cmake"; exit 1; }
files=$sources
for f in $sources; do
  h=${f%.cpp}.h
  [ -f "$h" ] && files="$files $h"
done
files="$files solver/engine.h $(ls solver/fast/*.h)"
bad=$(grep -n '#include "\(shell\|screen\|files\|print\)/' $files || true)
if [ -n "$bad" ]; then
  echo "the search library includes from a layer above it:"
  echo "$bad"
  exit 1
fi
echo "search library: $(echo $files | wc -w) files, no include from shell/, screen/, files/ or print/"
