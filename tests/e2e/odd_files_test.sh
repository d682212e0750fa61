#!/usr/bin/env bash
# Class files that are not plain files, links that lead out of the start
# folder and a name of a million characters: each is refused with a box that
# names it (or cut), nothing outside is read or written, and the program
# answers the next key; a FIFO never stops it.
source "$(dirname "$0")/lib.sh"

MATH="$E2E_WORK/MATH"
OUTSIDE="$E2E_TMP/outside"
mkdir -p "$OUTSIDE"

# The box names the entry; a key closes it.
expect_refused() {
  wait_for "$1"
  row 10 | grep -qF "PROBLEM  75" || fail "no code 75 for: $1"
  send_keys Space
  wait_gone "$1"
}

start_app "$1"
wait_for "File Menu-F1"
type_text "Smith"; send_keys Enter
file_action 3 MATH 1 ALG1
wait_for "Saved ALG1.GP1"; wait_gone "Saving "
cp "$MATH/ALG1.GP1" "$E2E_TMP/class"; cp "$MATH/ALG1.CF1" "$E2E_TMP/columns"
restore() {
  rm -rf "$MATH/ALG1.GP1" "$MATH/ALG1.CF1"
  cp "$E2E_TMP/class" "$MATH/ALG1.GP1"; cp "$E2E_TMP/columns" "$MATH/ALG1.CF1"
}

# A FIFO, a link to /dev/zero and a folder as the ColumnFile; a link to a
# file outside as the ClassFile: Load File, then Save As over it.
echo "root:x:0:0:root:/root:/bin/bash" >"$OUTSIDE/passwd"
for odd in fifo zero folder outside; do
  restore
  case $odd in
    fifo) rm "$MATH/ALG1.CF1"; mkfifo "$MATH/ALG1.CF1"; name=ALG1.CF1 ;;
    zero) rm "$MATH/ALG1.CF1"; ln -s /dev/zero "$MATH/ALG1.CF1"; name=ALG1.CF1 ;;
    folder) rm "$MATH/ALG1.CF1"; mkdir "$MATH/ALG1.CF1"; name=ALG1.CF1 ;;
    outside) rm "$MATH/ALG1.GP1"; ln -s "$OUTSIDE/passwd" "$MATH/ALG1.GP1"; name=ALG1.GP1 ;;
  esac
  before=$(stat -c %F "$MATH/$name")
  file_action 1 MATH 1 ALG1
  expect_refused "$name: not a file"
  file_action 3 MATH 1 ALG1
  expect_refused "$name: not a file"
  [ "$(stat -c %F "$MATH/$name")" = "$before" ] || fail "$odd: $name was replaced"
  e2e_screen_has "Smith" || fail "$odd: the class on the screen changed"
done
[ "$(cat "$OUTSIDE/passwd")" = "root:x:0:0:root:/root:/bin/bash" ] || fail "the outside file changed"

# A subject folder that is a link to a folder outside.
restore
mkdir "$OUTSIDE/ART"
ln -s "$OUTSIDE/ART" "$E2E_WORK/ART"
send_keys F1; wait_for "File Menu"; send_keys Down Enter
wait_for "Enter Subject:"; for _ in $(seq 8); do send_keys BSpace; done
type_text "ART"; send_keys Enter
expect_refused "ART: not a folder"
send_keys F1; wait_for "File Menu"; send_keys Up Up Enter
wait_for "Enter Subject:"; for _ in $(seq 8); do send_keys BSpace; done
type_text "ART"; send_keys Enter
expect_refused "ART: not a folder"
[ -z "$(ls -A "$OUTSIDE/ART")" ] || fail "a class was written through the linked folder"

# A last name of a million characters: loaded cut to its 15, saved back cut.
perl -0pi -e 's/"Smith"/"\"" . ("N" x 1000000) . "\""/e' "$MATH/ALG1.GP1"
[ "$(stat -c %s "$MATH/ALG1.GP1")" -gt 1000000 ] || fail "the long name was not written"
file_action 1 MATH 1 ALG1
wait_for "NNNNNNNNNNNNNNN"
[ "$(row 5 | cut -c5- | sed "s/ *$//")" = "NNNNNNNNNNNNNNN" ] || fail "the long name is not cut to 15 characters"
send_keys F1; wait_for "File Menu"; send_keys Down Down Enter
wait_gone "Saving "
grep -q '^"NNNNNNNNNNNNNNN",' "$MATH/ALG1.GP1" || fail "the name was not saved cut"
[ "$(stat -c %s "$MATH/ALG1.GP1")" -lt 100000 ] || fail "the saved class is still huge"


# The settings file as a FIFO: one box, then the program starts on its
# defaults and the FIFO stays as it was.
send_keys F5; wait_exit; stop_app
rm -f "$E2E_WORK/@XMKT.CFG"; mkfifo "$E2E_WORK/@XMKT.CFG"
start_app "$1"
wait_for "PROBLEM  75"
send_keys Space
wait_for "Marktally Version"
send_keys Space
wait_for "File Menu-F1"
[ -p "$E2E_WORK/@XMKT.CFG" ] || fail "the FIFO settings file was replaced"
send_keys F5; wait_exit
