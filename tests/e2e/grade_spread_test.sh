#!/usr/bin/env bash
# A teacher types a test's grades, presses F6 and reads how the class did;
# Esc gives the main screen back as it was.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"

# Six students with a grade each in g1, one of them "I".
names=(Avery Blake Casey Drew Ellis Frost)
grades=(92 85 78 I 64 88)
for name in "${names[@]}"; do
  type_text "$name"; send_keys Enter  # last name; the cursor goes to the first name
  send_keys Escape Left Down           # first name left empty, on to the next row
done
wait_for "Frost"
send_keys Home Right Right  # row 1, g1
wait_for "Test/Assignmt"
for grade in "${grades[@]}"; do type_text "$grade"; send_keys Enter; done
wait_for "Class Ave: 67.8"
before=$(screen_colors)

send_keys F6
wait_for "g1 (Percentage Correct)"
wait_for "Marked I"
s=$(screen)
grep -qE "90-100 +1 █" <<<"$s" || fail "90-100 does not hold one grade"
grep -qE "80-89 +2 ████" <<<"$s" || fail "80-89 does not hold two grades with twice the bar"
grep -qE "│ A +1 █" <<<"$s" || fail "A does not hold one grade"
grep -qE "Grades +5 " <<<"$s" || fail "the window does not count five grades"
grep -qE "Marked I +1 " <<<"$s" || fail "the window does not count the I"
# The statistics line's figure, each I a 0, beside the mean of the five.
grep -qE "Mean +81\.4 +I as 0: 67\.8 " <<<"$s" || fail "the mean does not agree with Class Ave"
grep -qE "Median +85\.0 " <<<"$s" || fail "the median of the five is not 85"
grep -qE "Lowest +64 +Ellis " <<<"$s" || fail "the lowest grade does not name Ellis"
grep -qE "Highest +92 +Avery " <<<"$s" || fail "the highest grade does not name Avery"
row 3 | grep -qF "Class Ave: 67.8" || fail "the statistics line is covered"

send_keys Right
wait_for "No grades in this column."
send_keys Home
wait_for "Student averages"
send_keys Escape
wait_gone "Student averages"
after=$(screen_colors)
[ "$before" = "$after" ] || fail "the main screen is not as it was before F6"

send_keys F5
wait_for "Changes Not Saved, Save? (y/n)"
type_text "n"; send_keys Enter
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status), not 0"
expect_terminal_restored
