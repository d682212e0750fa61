#!/usr/bin/env bash
# A term's grading policy as a teacher sets it: a student who left is
# withdrawn in the Student window and leaves the class average, two
# categories of equal weight with the lowest grade of each dropped make the
# averages, and Ctrl-Z takes the categories back.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"

for name in Adams Brown Clark; do
  type_text "$name"; send_keys Enter
  type_text "A"; send_keys Enter
done
wait_for "Clark"

# g1 to g5 a column at a time: Home goes back to row 1 in the same column;
# each column's class average on the statistics line says it is all in.
grades=("90 60 30" "50 100 40" "70 80 50" "80 90 20" "60 70 10")
averages=(60.0 63.3 66.7 63.3 46.7)
send_keys Home Right Right  # row 1, g1
wait_for "Test/Assignmt"
for g in 0 1 2 3 4; do
  [ $g = 0 ] || send_keys Home Right
  for grade in ${grades[g]}; do type_text "$grade"; send_keys Enter; done
  wait_for "Class Ave: ${averages[g]}"
done
row 5 | grep -qE "^ 1  Adams +A +70 " || fail "Adams does not average 70: $(row 5)"
row 6 | grep -qE "^ 2  Brown +A +80 " || fail "Brown does not average 80: $(row 6)"

# Clark withdraws: g5's class average leaves his 10 out.
send_keys Up
send_keys F3; wait_for "Options Menu"
send_keys Up Up Enter
wait_for "Student 3: Clark, A"
send_keys Down Down
type_text "y"
wait_for "Withdrawn (y/n): Yes"
send_keys Escape
wait_gone "Withdrawn (y/n)"
wait_for "Class Ave: 65.0"

# Quizzes g1-g3 and Tests g4-g5, half each, the lowest of each dropped:
# Adams (90 50 70 | 80 60) 80, Brown (60 100 80 | 90 70) 90.
send_keys F3; wait_for "Options Menu"
send_keys Up Enter
wait_for "Sum of the weights: 0%"
type_text "Quizzes"; send_keys Enter Right
type_text "50"; send_keys Enter Right
type_text "1"; send_keys Enter Right
type_text "1-3"; send_keys Enter Down Left Left Left
type_text "Tests"; send_keys Enter Right
type_text "50"; send_keys Enter Right
type_text "1"; send_keys Enter Right
type_text "4-5"; send_keys Enter
wait_for "Grade numbers in no category: 43 of 48"
screen | grep -qF "Sum of the weights: 100%" || fail "the weights do not add up to 100"
send_keys Escape
wait_gone "Sum of the weights"
row 5 | grep -qE "^ 1  Adams +A +80 " || fail "Adams does not average 80 by category: $(row 5)"
row 6 | grep -qE "^ 2  Brown +A +90 " || fail "Brown does not average 90 by category: $(row 6)"

send_keys C-z
wait_for "Undone: Categories"
row 5 | grep -qE "^ 1  Adams +A +70 " || fail "Ctrl-Z did not bring back Adams's 70: $(row 5)"

send_keys F5
wait_for "Changes Not Saved, Save? (y/n)"
type_text "n"; send_keys Enter
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status), not 0"
