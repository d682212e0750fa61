#!/usr/bin/env bash
# Text from a file, the command line or the environment in a message: its
# control bytes (C0, DEL, C1 raw or as UTF-8) are shown as escapes, never
# sent to the terminal, and a NUL does not cut the message short.
source "$(dirname "$0")/lib.sh"

binary=$(realpath "$1")
err="$E2E_TMP/err"

# no_controls FILE WHAT: the file holds no byte a terminal acts on: no C0
# byte but the newline, no DEL, no C1 control raw or as UTF-8 (bytes 0x80 to
# 0x9F inside a UTF-8 letter are no control).
no_controls() {
  if ! python3 - "$1" <<'PY'
import sys
text = open(sys.argv[1], "rb").read().decode("utf-8", "surrogateescape")
bad = [c for c in text if (ord(c) < 32 and c != "\n") or 0x7F <= ord(c) <= 0x9F
       or 0xDC80 <= ord(c) <= 0xDC9F]
sys.exit(1 if bad else 0)
PY
  then
    fail "$2 wrote control bytes: $(od -c "$1" | head -5)"
  fi
}

# A roster whose names hold the title and clipboard sequences, a CSI as
# UTF-8 and a NUL; then one with a raw C1 byte (no UTF-8: read as
# Windows-1252, where that byte is a letter).
printf 'Last name,First name\n\033]0;PWNED\007,Ann\n\033]52;c;ZWNobw==\007,Bob\n' >"$E2E_WORK/r.csv"
printf '\302\233' >>"$E2E_WORK/r.csv"
printf '2J,Cy\nA\000B,Ed\n' >>"$E2E_WORK/r.csv"
set +e
(cd "$E2E_WORK" && "$binary" --import-roster r.csv MATH 1 ALG1 </dev/null >/dev/null 2>"$err")
set -e
no_controls "$err" "--import-roster"
grep -qF '\x1b]0;PWNED\x07' "$err" || fail "the title sequence is not shown: $(cat "$err")"
grep -qF '\u009b' "$err" || fail "the UTF-8 C1 byte is not shown: $(cat "$err")"
grep -qF 'A\x00B' "$err" || fail "the NUL cuts the message: $(cat "$err")"
printf 'Last name,First name\n\2332J,Di\n\033[2J,Ed\n' >"$E2E_WORK/raw.csv"
set +e
(cd "$E2E_WORK" && "$binary" --import-roster raw.csv MATH 1 ALG2 </dev/null >/dev/null 2>"$err")
set -e
no_controls "$err" "--import-roster of a roster that is no UTF-8"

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

# The grade import's preview names the file's headings, IDs, e-mail addresses
# and names, matched or not: on standard output as on standard error, their
# escapes are shown as text.
printf 'Last name,First name,ID number,Email address\nAdams,Amy,S1,amy@x.org\n' >"$E2E_WORK/ids.csv"
(cd "$E2E_WORK" && "$binary" --import-roster ids.csv MATH 2 GEO </dev/null >/dev/null 2>&1) ||
  fail "the class for the grade import was not made"
{
  printf 'Last name,First name,ID number,Email address,Quiz\033]0;T\007,Other\033[2J\n'
  printf 'Adams,Amy,S1,,80,1\n'
  printf '\033[2J,Bo\302\233,\033]0;ID\007,,70,2\n'
  printf ',,,\033]52;c;eA==\007@x.org,60,3\n'
} >"$E2E_WORK/g.csv"
out="$E2E_TMP/out"
set +e
(cd "$E2E_WORK" && "$binary" --import-grades g.csv MATH 2 GEO --column "$(printf 'g1=Quiz\033]0;T\007')" \
  </dev/null >"$out" 2>"$err")
set -e
no_controls "$out" "the --import-grades preview"
no_controls "$err" "--import-grades"
for shown in 'column "Quiz\x1b]0;T\x07" -> g1' 'column not matched: "Other\x1b[2J"' \
  '"\x1b]0;ID\x07 \x1b[2J, Bo\u009b"' '"\x1b]52;c;eA==\x07@x.org"'; do
  grep -qF "$shown" "$out" || fail "the preview does not show $shown: $(cat "$out")"
done

# TERM as the environment gives it: the pane shows the escapes as text.
E2E_APP_ENV=("TERM=$(printf 'vt\033]0;PWNED\007')")
start_app "$binary"
wait_for 'marktally ended'
screen | grep -qF 'unknown terminal type "vt\x1b]0;PWNED\x07"' ||
  fail "TERM is not shown as escapes: $(screen | head -3)"
echo "PASS"
