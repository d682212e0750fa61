#!/usr/bin/env bash
# A teacher excuses a quiz with X: the cell shows EX, the student's average and
# the class average leave it out, F6 counts it apart, and a grade typed over
# it takes the mark away.
source "$(dirname "$0")/lib.sh"

# wait_row N REGEX WHY: until screen row N matches, as the whole change of a
# key may reach the terminal in more than one write.
row_matches() { grep -qE "$2" <<<"$(row "$1")"; }
wait_row() { e2e_poll "$E2E_TIMEOUT" row_matches "$1" "$2" || fail "$3: $(row "$1")"; }

start_past_title "$1"

for name in Adams Baker; do
  type_text "$name"; send_keys Enter
  send_keys Escape Left Down
done
wait_for "Baker"
send_keys Home Right Right  # row 1, g1
wait_for "Test/Assignmt"
for grade in 80 90; do type_text "$grade"; send_keys Enter; done
send_keys Up Up Right  # row 1, g2
type_text "x"; send_keys Enter
type_text "60"; send_keys Enter
wait_for "Class Ave: 60.0"
wait_row 5 "^ 1 +Adams +80  80   EX *$" "Adams's g2 is not EX, or it counts in the average"
wait_row 6 "^ 2 +Baker +75  90   60 *$" "Baker's average is not 75"

send_keys F6
wait_for "g2 (Percentage Correct)"
wait_for "Excused"
s=$(screen)
grep -qE "Grades +1 " <<<"$s" || fail "the window counts the excused cell as a grade"
grep -qE "Excused +1 " <<<"$s" || fail "the window does not count the excused cell"
send_keys Escape
wait_gone "g2 (Percentage Correct)"

# Typed over after the question, the cell holds a grade again.
send_keys Up Up  # from row 3, where the last Enter left the cursor
type_text "7"
wait_for "Field Not Empty, OK to Change?"
type_text "y"; send_keys Enter
type_text "0"; send_keys Enter
wait_for "Class Ave: 65.0"
wait_row 5 "^ 1 +Adams +75  80   70 *$" "the grade typed over EX does not count"

send_keys F5
wait_for "Changes Not Saved, Save? (y/n)"
type_text "n"; send_keys Enter
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status), not 0"
expect_terminal_restored
