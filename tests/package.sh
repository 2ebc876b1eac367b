#!/usr/bin/env bash
# The packages: `cpack` in a build folder makes the Debian package and the .tar.gz;
# the .deb holds the programs and the rest under /usr only, declares its
# dependencies (the fonts and, unless linked, the drawing libraries cairo and
# libpng, and libc), and passes lintian without errors where lintian is installed.
# With --install (CI, as root, where apt-get is at hand) it is installed with
# `apt-get install ./quadr_*.deb`, the installed programs are run and the package is
# removed again. Skipped where dpkg is absent.
# Arguments: the build directory, the cpack executable, and --install to install.
source "$(dirname "$0")/e2e/checks.bash"
build=$(cd "$1" && pwd)
cpack=$2
install=${3:-}

if ! command -v dpkg-deb >/dev/null; then
  echo "package: no dpkg-deb here, skipped"
  exit 0
fi
# The packages are made in a folder of their own, so that runs at the same time do
# not meet.
(cd "$dir" && "$cpack" --config "$build/CPackConfig.cmake" -B "$dir" > "$dir/cpack.log" 2>&1) || fail "cpack: $(tail -n 5 "$dir/cpack.log")"
deb=$(ls "$dir"/quadr_*.deb 2>/dev/null | head -n 1)
tgz=$(ls "$dir"/quadr-*.tar.gz 2>/dev/null | head -n 1)
[ -f "$deb" ] || { fail "no .deb made"; finish package; }
[ -f "$tgz" ] || fail "no .tar.gz made"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
outside=$(printf '%s\n' "$contents" | grep -v '^\./usr/' | grep -v '^\./$')
[ -z "$outside" ] || fail "files outside /usr: $outside"
for file in usr/bin/quadr usr/bin/quadr-solve usr/share/man/man1/quadr.1.gz usr/share/man/man1/quadr-solve.1.gz \
    usr/share/bash-completion/completions/quadr usr/share/bash-completion/completions/quadr-solve \
    usr/share/applications/quadr.desktop usr/share/doc/quadr/copyright usr/share/doc/quadr/LICENSE \
    usr/share/doc/quadr/FONT-LICENSE usr/share/doc/quadr/changelog.gz; do
  printf '%s\n' "$contents" | grep -qx "\./$file" || fail "the .deb lacks /$file"
done
printf '%s\n' "$contents" | grep -q '^\./usr/share/doc/quadr/examples/.*\.pdt$' || fail "the .deb has no examples"
# Its manual page names the examples where the package puts them.
page=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/quadr-solve.1.gz | zcat)
named=$(printf '%s\n' "$page" | grep -o '/[^ ]*/doc/quadr/examples' | sort -u)
[ "$named" = /usr/share/doc/quadr/examples ] || fail "quadr-solve.1 in the .deb names the examples in '$named'"
named=$(tar -xzOf "$tgz" --wildcards '*/usr/share/man/man1/quadr-solve.1.gz' | zcat | grep -o '/[^ ]*/doc/quadr/examples' | sort -u)
[ "$named" = /usr/share/doc/quadr/examples ] || fail "quadr-solve.1 in the .tar.gz names the examples in '$named'"
depends=$(dpkg-deb -f "$deb" Depends)
for dependency in fonts-dejavu-core libc6; do
  [[ "$depends" == *"$dependency"* ]] || fail "Depends lacks $dependency: $depends"
done
# The drawing libraries, opened at run time or linked: declared either way.
for dependency in libcairo2 libpng16-16; do
  [[ "$depends" == *"$dependency"* ]] || fail "Depends lacks $dependency: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = quadr ] || fail "package name $(dpkg-deb -f "$deb" Package)"
# The .tar.gz holds the same programs.
tar -tzf "$tgz" | grep -q '/bin/quadr-solve$' || fail "the .tar.gz lacks bin/quadr-solve"

if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" > "$dir/lintian" 2>&1
  grep '^E:' "$dir/lintian" && fail "lintian reports errors"
  grep '^W:' "$dir/lintian"
fi

if [ "$install" = --install ]; then
  if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
    echo "package: not root or no apt-get, not installed"
  else
    # One installation at a time on this machine; the package goes again at the end.
    exec 9> /tmp/quadr-package-install.lock
    flock 9
    export DEBIAN_FRONTEND=noninteractive
    cp "$deb" "$dir/quadr_test.deb"
    chmod 0644 "$dir/quadr_test.deb"
    chmod 0755 "$dir"
    apt-get install -y -qq -o DPkg::Lock::Timeout=300 "$dir/quadr_test.deb" > "$dir/apt" 2>&1 ||
      fail "apt-get install: $(tail -n 5 "$dir/apt")"
    [ "$(/usr/bin/quadr-solve --example 1 | tail -n 1)" = "solutions: 389" ] || fail "the installed quadr-solve"
    /usr/bin/quadr --version | grep -q '^quadr ' || fail "the installed quadr --version"
    [ -f /usr/share/bash-completion/completions/quadr-solve ] || fail "no completion installed"
    /usr/bin/quadr-solve --example 122 --pdf "$dir/e.pdf" > /dev/null || fail "the installed quadr-solve writes no PDF"
    head -c 5 "$dir/e.pdf" | grep -q '%PDF-' || fail "the installed quadr-solve's PDF"
    apt-get purge -y -qq -o DPkg::Lock::Timeout=300 quadr > "$dir/apt" 2>&1 || fail "apt-get purge: $(tail -n 5 "$dir/apt")"
    [ -e /usr/bin/quadr ] && fail "/usr/bin/quadr left after the purge"
  fi
fi

finish package
