#!/usr/bin/env bash
# Names typed with accents keep them: shown with their glyphs, saved as their
# code page 437 bytes (u acute A3, n tilde A4, e acute 82).
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"
type_text "Núñez"; send_keys Enter
type_text "José"; send_keys Enter
wait_for "José"
[ "$(row 5 | cut -c5- | tr -s ' ')" = "Núñez José" ] || fail "row 1 is not Núñez José"

send_keys F1; wait_for "File Menu"
send_keys Up Up Enter  # Save As
wait_for "Enter Subject:"; type_text "SPAN"; send_keys Enter
wait_for "Enter Grading Period (1-8):"; type_text "1"; send_keys Enter
wait_for "Enter Class (8 chars max):"; type_text "SPAN1"; send_keys Enter
wait_for "Saved SPAN1.GP1"
wait_gone "Saving "
LC_ALL=C grep -q $'"N\xA3\xA4ez"' "$E2E_WORK/SPAN/SPAN1.GP1" ||
  fail "the last name is not saved as N A3 A4 e z: $(od -c "$E2E_WORK/SPAN/SPAN1.GP1" | head -3)"
LC_ALL=C grep -q $'"Jos\x82"' "$E2E_WORK/SPAN/SPAN1.GP1" ||
  fail "the first name is not saved as J o s 82"

send_keys F5
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status)"
