#!/usr/bin/env bash
# A packager's build: a fresh clone of what is committed, configured with
# nothing but -DCMAKE_BUILD_TYPE=Release (so no warning stops it), every
# target built, then installed under a temporary prefix: the program runs
# from there and its manual page shows.
set -euo pipefail
cd "$(dirname "$0")/.."
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/marktally-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
git clone --quiet "$PWD" "$work/source"
cmake -S "$work/source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
! grep -q -- '-Werror' "$work/build/compile_commands.json" || fail "the plain build turns warnings into errors"
cmake --build "$work/build" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log" >&2; fail "the Release build failed"; }
cmake --install "$work/build" --prefix "$work/prefix" >/dev/null

version=$(sed -n 's/.*kVersion\[\] = "\(.*\)";/\1/p' src/app/start_up.h)
[ -x "$work/prefix/bin/marktally" ] || fail "no program under the prefix"
[ "$("$work/prefix/bin/marktally" --version)" = "marktally $version" ] ||
  fail "the installed program says $("$work/prefix/bin/marktally" --version)"
page="$work/prefix/share/man/man1/marktally.1.gz"
[ -s "$page" ] || fail "no manual page under the prefix"
MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^NAME' || fail "the installed manual page shows nothing"
echo "install test passed"
