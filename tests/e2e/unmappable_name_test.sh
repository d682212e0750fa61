#!/usr/bin/env bash
# A first name in a script code page 437 cannot hold is refused with a beep,
# but it still opens the field: the Enter after it closes that field, and the
# next name typed lands on the next row.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"
type_text "Li"; send_keys Enter
type_text "王"; send_keys Enter
type_text "Brown"; send_keys Enter
wait_for "Brown"
[ "$(row 5 | cut -c5- | tr -s ' ')" = "Li" ] || fail "row 1 is not Li with no first name"
[ "$(row 6 | cut -c5-9)" = "Brown" ] || fail "Brown is not the last name of row 2"
