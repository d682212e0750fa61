#!/usr/bin/env bash
# A class typed, saved through every prompt, and loaded again after a restart;
# quitting with unsaved changes answered each way.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"
type_text "Smith"; send_keys Enter
type_text "Bob"; send_keys Enter
wait_for "Bob"
send_keys Up Right Right
type_text "90"; send_keys Enter
wait_for "Class Ave: 90.0"

# File menu, Save File: a class never saved asks for subject, period and class.
send_keys F1; wait_for "File Menu"
send_keys Down Down Enter
wait_for "Enter Subject:"; type_text "MATH"; send_keys Enter
wait_for "Enter Grading Period (1-8):"; type_text "3"; send_keys Enter
wait_for "Enter Class (8 chars max):"; type_text "ALG1"; send_keys Enter
wait_for "Saved ALG1.GP3"
wait_gone "Saving "  # the window names the path too, before the files are written
[ -s "$E2E_WORK/MATH/ALG1.GP3" ] && [ -s "$E2E_WORK/MATH/ALG1.CF3" ] || fail "the class files were not written"

# Quit with nothing unsaved ends at once.
send_keys F5
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status)"
stop_app

start_app "$1"
wait_for "File Menu-F1"
send_keys F1; wait_for "File Menu"
send_keys Down Enter
wait_for "Enter Subject:"; type_text "math"; send_keys Enter
wait_for "Enter Grading Period"; type_text "3"; send_keys Enter
wait_for "Enter Class"; type_text "alg1"; send_keys Enter
wait_for "Smith"
row 5 | grep -qF "Bob" || fail "the first name did not come back"
[ "$(row 5 | cut -c35-37)" = " 90" ] || fail "the average did not come back"
[ "$(row 5 | cut -c40-41)" = "90" ] || fail "the grade did not come back"
row 25 | grep -qE "^ File: .*/MATH/ALG1.GP3" || fail "the status line does not name the class"

# An unsaved change: Esc at the question keeps the program, n ends it.
send_keys Right Right Down; type_text "7"; send_keys Enter
wait_for "Class Ave: 48.5"
send_keys F5; wait_for "Changes Not Saved, Save? (y/n)"
send_keys Escape; wait_gone "Changes Not Saved"
send_keys F5; wait_for "Changes Not Saved, Save? (y/n)"
type_text "y"; send_keys Enter
wait_exit
[ ! -e "$E2E_WORK/MATH/ALG1.BK3" ] && fail "no backup was made by the save at quit"
grep -q '"7"' "$E2E_WORK/MATH/ALG1.GP3" || fail "the change was not saved at quit"
