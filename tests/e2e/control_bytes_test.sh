#!/usr/bin/env bash
# Text from a file, the command line or the environment in a message: its
# control bytes (C0, DEL, C1 raw or as UTF-8) are shown as escapes, never
# sent to the terminal, and a NUL does not cut the message short.
source "$(dirname "$0")/lib.sh"

binary=$(realpath "$1")
err="$E2E_TMP/err"

# no_controls FILE WHAT: the file holds no byte a terminal acts on.
no_controls() {
  if LC_ALL=C grep -qP '[\x00-\x09\x0b-\x1f\x7f-\x9f]' "$1"; then
    fail "$2 wrote control bytes: $(od -c "$1" | head -5)"
  fi
  if LC_ALL=C grep -qP '\xc2[\x80-\x9f]' "$1"; then fail "$2 wrote a UTF-8 C1 control"; fi
}

# A roster whose names hold the title and clipboard sequences and a CSI in
# both C1 forms, and one holding a NUL.
printf 'Last name,First name\n\033]0;PWNED\007,Ann\n\033]52;c;ZWNobw==\007,Bob\n' >"$E2E_WORK/r.csv"
printf '\302\233' >>"$E2E_WORK/r.csv"
printf '2J,Cy\n\233' >>"$E2E_WORK/r.csv"
printf '2J,Di\nA\000B,Ed\n' >>"$E2E_WORK/r.csv"
set +e
(cd "$E2E_WORK" && "$binary" --import-roster r.csv MATH 1 ALG1 </dev/null >/dev/null 2>"$err")
set -e
no_controls "$err" "--import-roster"
grep -qF '\x1b]0;PWNED\x07' "$err" || fail "the title sequence is not shown: $(cat "$err")"
grep -qF '\u009b' "$err" || fail "the UTF-8 C1 byte is not shown: $(cat "$err")"
grep -qF 'A\x00B' "$err" || fail "the NUL cuts the message: $(cat "$err")"

# A file name holding ESC and NUL-free C0 bytes, named on the command line.
set +e
(cd "$E2E_WORK" && "$binary" --import-roster "$(printf 'x\033[2J\ty.csv')" MATH 1 ALG1 \
  </dev/null >/dev/null 2>"$err")
set -e
no_controls "$err" "a missing roster"
grep -qF 'x\x1b[2J\x09y.csv' "$err" || fail "the roster's name is not shown: $(cat "$err")"
set +e
(cd "$E2E_WORK" && "$binary" "$(printf -- '--\033]0;X\007')" </dev/null >/dev/null 2>"$err")
set -e
no_controls "$err" "an unknown option"

# TERM as the environment gives it: the pane shows the escapes as text.
E2E_APP_ENV=("TERM=$(printf 'vt\033]0;PWNED\007')")
start_app "$binary"
wait_for 'marktally ended'
screen | grep -qF 'unknown terminal type "vt\x1b]0;PWNED\x07"' ||
  fail "TERM is not shown as escapes: $(screen | head -3)"
echo "PASS"
