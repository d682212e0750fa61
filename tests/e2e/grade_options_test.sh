#!/usr/bin/env bash
# A column set to Points Correct with 50 points: 45 shows 90. A typed roster
# alphabetized, with the grid following its students.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"

send_keys F3; wait_for "Options Menu"
send_keys Enter
wait_for "Marktally Options"
row 6 | grep -qF "Grade Number g1" || fail "the editor does not open on grade number 1"
send_keys Down Down Down  # Description, Statistical Analysis, Score Type
wait_for "Change input score type"
send_keys Space
wait_for "Points Correct"
send_keys Down
type_text "50"; send_keys Enter
wait_for "Points Possible (1-999) : 50"
send_keys Escape
wait_gone "Marktally Options"

for name in Smith Adams Brown; do
  type_text "$name"; send_keys Enter
  type_text "x"; send_keys Enter
done
wait_for "Brown"
send_keys Home Right Right  # one Up at a time would be needed: waiting arrows are dropped
wait_for "P+"
type_text "45"; send_keys Enter   # Smith
type_text "30"; send_keys Enter   # Adams
wait_for "Class Ave: 75.0"
[ "$(row 5 | cut -c40-41)" = "90" ] || fail "45 of 50 does not show 90"

send_keys F3; wait_for "Options Menu"
send_keys Down Down Enter
wait_for "Alphabetize the class list? (y/n)"
type_text "y"; send_keys Enter
wait_gone "Alphabetize the class list"
row 5 | grep -qE "^ 1  Adams .* 60$" || fail "row 1 is not Adams with 60"
row 6 | grep -qE "^ 2  Brown" || fail "row 2 is not Brown"
row 7 | grep -qE "^ 3  Smith .* 90$" || fail "row 3 is not Smith with 90"
