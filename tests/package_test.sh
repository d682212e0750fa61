#!/usr/bin/env bash
# The Debian package as a teacher gets it: `make deb` (lintian finds no
# error), installed with apt, the program and its manual page there, then
# removed with nothing left. Installs system-wide, so it runs as root only
# (CI runs it after `make test`).
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ "$(id -u)" != 0 ] || [ -n "${FAKEROOTKEY:-}" ]; then
  echo "SKIP: installing a package needs root"
  exit 0
fi
if dpkg-query -W -f='${Status}' marktally 2>/dev/null | grep -q 'install ok installed'; then
  fail "marktally is installed already; remove it first"
fi

make deb
deb=$(ls marktally_*_*.deb)
version=$(sed -n 's/.*kVersion\[\] = "\(.*\)";/\1/p' src/app/start_up.h)
[ "$(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)" = "marktally $version" ] ||
  fail "the package is $(dpkg-deb -f "$deb" Package) $(dpkg-deb -f "$deb" Version)"
dpkg-deb -f "$deb" Depends | grep -q 'libtinfo6' || fail "no dependency from the shared libraries"
errors=$(lintian "$deb" 2>/dev/null | grep -c '^E:' || true)
[ "$errors" = 0 ] || fail "lintian: $errors errors"

DEBIAN_FRONTEND=noninteractive apt-get install -y -q "./$deb" >/dev/null
[ "$(marktally --version)" = "marktally $version" ] || fail "the installed program says $(marktally --version)"
! readelf -S "$(command -v marktally)" | grep -q '\.symtab' || fail "the installed program is not stripped"
readelf -d "$(command -v marktally)" | grep -q 'NEEDED' || fail "the installed program is linked statically"
MANWIDTH=80 man marktally 2>/dev/null | grep -q '^NAME' || fail "man marktally shows no manual page"
grep -q '^License: Expat$' /usr/share/doc/marktally/copyright || fail "the copyright file names no MIT licence"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -q marktally >/dev/null
for path in /usr/bin/marktally /usr/share/man/man1/marktally.1.gz /usr/share/doc/marktally; do
  [ ! -e "$path" ] || fail "$path is left after the package was removed"
done
echo "package test passed"
