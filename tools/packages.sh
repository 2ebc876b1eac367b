#!/usr/bin/env bash
# Makes sure the Debian packages a step needs are installed: installs them when run as
# root, otherwise prints the exact apt-get line and fails.
#   tools/packages.sh build   compiler and build tools
#   tools/packages.sh test    and what the tests need
#   tools/packages.sh ci      and what CI's package check needs
#   tools/packages.sh fuzz    the build tools, clang and its libFuzzer runtime (the
#                             fuzz targets; libclang-rt-dev holds -fsanitize=fuzzer's
#                             library, which clang only recommends)
#   tools/packages.sh mpi     the build tools and Open MPI (the MPI build,
#                             cmake -DQUADR_MPI=ON; CI builds and runs it too)
set -euo pipefail

build_pkgs=(g++ cmake ninja-build pkg-config libcairo2-dev libpng-dev fonts-dejavu-core)
# Wanted but not needed: the pages fall back to another weight of the font without
# them, so a user who cannot install them is told, not stopped.
optional_pkgs=(fonts-dejavu-extra)
test_pkgs=(libgtest-dev tmux groff-base python3 poppler-utils libxml2-utils librsvg2-bin)
# CI also makes the Debian package: dpkg-shlibdeps finds its libraries, lintian checks it.
ci_pkgs=(dpkg-dev lintian)
fuzz_pkgs=(clang libclang-rt-dev)
# The MPI build: Open MPI's compiler wrappers, headers and libraries, and mpirun.
mpi_pkgs=(openmpi-bin libopenmpi-dev)

case "${1:-build}" in
  build) wanted=("${build_pkgs[@]}") ;;
  test) wanted=("${build_pkgs[@]}" "${test_pkgs[@]}") ;;
  fuzz) wanted=("${build_pkgs[@]}" "${fuzz_pkgs[@]}") ;;
  mpi) wanted=("${build_pkgs[@]}" "${mpi_pkgs[@]}") ;;
  ci) wanted=("${build_pkgs[@]}" "${test_pkgs[@]}" "${ci_pkgs[@]}" "${mpi_pkgs[@]}") ;;
  *) echo "usage: $0 build|test|fuzz|mpi|ci" >&2; exit 2 ;;
esac

# Without dpkg this is not a Debian system: the packages cannot be checked, and the
# build itself says what is missing.
if ! command -v dpkg-query > /dev/null; then
  echo "Not a Debian system: make sure these (or your system's names for them) are installed: ${wanted[*]}" >&2
  exit 0
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
missing=()
for p in "${wanted[@]}"; do
  installed "$p" || missing+=("$p")
done
for p in "${optional_pkgs[@]}"; do
  installed "$p" && continue
  if [ "$(id -u)" -eq 0 ]; then missing+=("$p")
  else echo "Recommended (the pages' lighter font weight): sudo apt-get install $p" >&2
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing ${missing[*]} ..." >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq "${missing[@]}" >&2
else
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
