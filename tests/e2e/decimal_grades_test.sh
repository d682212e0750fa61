#!/usr/bin/env bash
# Grades with a fraction: 87.5 is kept as typed in a percentage column, and
# 17.5 of 20 points shows 90 (17.5 rounds to 18 points).
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"

# g2 becomes Points Correct with 20 points possible.
send_keys Right Right Right  # last name, first name, g1, g2
wait_for "Test/Assignmt"
send_keys F3; wait_for "Options Menu"
send_keys Enter
wait_for "Grade Number g2"
send_keys Down Down Down
wait_for "Change input score type"
send_keys Space
wait_for "Points Correct"
send_keys Down
type_text "20"; send_keys Enter
wait_for "Points Possible (1-999) : 20"
send_keys Escape
wait_gone "Marktally Options"

send_keys Left  # g1
type_text "87.5"; send_keys Enter
wait_for "Class Ave: 87.5"
[ "$(row 5 | cut -c40-43)" = "87.5" ] || fail "g1 does not show 87.5"

send_keys Home Right  # row 1, g2
wait_for "P+"
type_text "17.5"; send_keys Enter
wait_for "Class Ave: 90.0"
[ "$(row 5 | cut -c45-46)" = "90" ] || fail "17.5 of 20 does not show 90"
[ "$(row 5 | cut -c35-37)" = " 88" ] || fail "the average of 87.5 and 90 is not 88"
