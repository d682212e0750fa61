#!/usr/bin/env bash
# Grades with a fraction: 87.5 is kept as typed in a percentage column, and
# 17.5 of 20 points shows 87 (87.5 %, floored). A lone point is no grade, and
# a trailing point goes. The points possible take no point: 12.5 is 12.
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
wait_for "Class Ave: 87.0"
[ "$(row 5 | cut -c45-46)" = "87" ] || fail "17.5 of 20 does not show 87"
[ "$(row 5 | cut -c35-37)" = " 87" ] || fail "the average of 87.5 and 87 is not 87"

# Row 2 of g1: "." is refused and the cell stays empty; then "5." is 5.
send_keys Left; wait_for "Class Ave: 87.5"
type_text "."; send_keys Enter
# Stored, it would make Up and 5 ask "Field Not Empty" and the average 30.8.
send_keys Up
type_text "5."; send_keys Enter
wait_for "Class Ave: 46.3"
[ "$(row 6 | cut -c35-43)" = "  5  5" ] || fail "5. does not show as 5"

# Points possible of g3: 12.5 gives 12.
send_keys Right Right; wait_for "Test/Assignmt"
send_keys F3; wait_for "Options Menu"
send_keys Enter
wait_for "Grade Number g3"
send_keys Down Down Down Space
wait_for "Points Correct"
send_keys Down
type_text "12.5"; send_keys Enter
wait_for "Points Possible (1-999) : 12 "
send_keys Escape
wait_gone "Marktally Options"
