#!/usr/bin/env bash
# A first name in a script code page 437 cannot hold is refused with a beep,
# but it still opens the field: the Enter after it closes that field, and the
# next name typed lands on the next row. The status line names the letter.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"
type_text "Li"; send_keys Enter
type_text "王"; send_keys Enter
type_text "Brown"; send_keys Enter
wait_for "Brown"
[ "$(row 5 | cut -c5- | tr -s ' ')" = "Li" ] || fail "row 1 is not Li with no first name"
[ "$(row 6 | cut -c5-9)" = "Brown" ] || fail "Brown is not the last name of row 2"

# The status line names the refused letter until the next key.
type_text "Ø"
wait_for "Letter U+00D8 is not in code page 437"
type_text "yvind"
wait_gone "Letter U+00D8"
send_keys Enter
wait_for "Brown          yvind"
row 25 | grep -qF "File: <new file>" || fail "the status line does not show the file again"
