#!/usr/bin/env bash
# A term's additions through a real kill: an excused cell, a withdrawn
# student, a category and a student removed are all in the recovery copy, and
# the class brought back at the next start shows them, with the undo history
# to take them back.
source "$(dirname "$0")/lib.sh"

start_past_title "$1"
for name in Adams Brown Clark Dixon; do
  type_text "$name"; send_keys Enter
  type_text "A"; send_keys Enter
done
wait_for "Dixon"
# g1 and g2: Adams 90 and excused, Brown 60 and 80, Clark 30 and 40, Dixon 50 and 50.
send_keys Home Right Right
wait_for "Test/Assignmt"
for grade in 90 60 30 50; do type_text "$grade"; send_keys Enter; done
wait_for "Class Ave: 57.5"
send_keys Home Right
for grade in x 80 40 50; do type_text "$grade"; send_keys Enter; done
wait_for "Class Ave: 56.7"
row 5 | grep -qE "^ 1  Adams +A +90  90   EX" || fail "Adams's g2 is not excused: $(row 5)"

# Clark withdraws; Dixon was entered by mistake and is removed.
send_keys Up Up
send_keys F3; wait_for "Options Menu"
send_keys Up Up Enter
wait_for "Student 3: Clark, A"
send_keys Down Down; type_text "y"
wait_for "Withdrawn (y/n): Yes"
send_keys Escape; wait_gone "Withdrawn (y/n)"
e2e_poll "$E2E_TIMEOUT" eval 'row 7 | grep -qE "^ 3  Clark +A +W +30 "' || fail "Clark is not withdrawn: $(row 7)"
send_keys Down
send_keys F3; wait_for "Options Menu"
send_keys Up Up Enter
wait_for "Student 4: Dixon, A"
send_keys Down Down Down Enter
wait_for "Remove Dixon, A (y/n)?"
type_text "y"; send_keys Enter
wait_gone "Dixon"

# One category of g2 alone: Brown's average is his 80, Adams has none there.
send_keys F3; wait_for "Options Menu"
send_keys Up Enter
wait_for "Sum of the weights: 0%"
type_text "Tests"; send_keys Enter Right
type_text "100"; send_keys Enter Right Right
type_text "2"; send_keys Enter
wait_for "Sum of the weights: 100%"
send_keys Escape; wait_gone "Sum of the weights"
e2e_poll "$E2E_TIMEOUT" eval 'row 6 | grep -qE "^ 2  Brown +A +80 +60 +80"' || fail "Brown's category average is not 80: $(row 6)"

# Killed before any save.
pid=$(app_pid)
[ -n "$pid" ] || fail "no program to kill"
kill -KILL "$pid"
wait_exit
stop_app

start_app "$1"
wait_for "Marktally Version"; send_keys x
wait_for "Recover new class"
send_keys y Enter
wait_gone "Recover new class"
wait_for "Brown"
row 5 | grep -qE "^ 1  Adams +A +90 +EX" || fail "the excused cell is not back: $(row 5)"
row 6 | grep -qE "^ 2  Brown +A +80 +60 +80" || fail "Brown's category average is not back: $(row 6)"
row 7 | grep -qE "^ 3  Clark +A +W +30 +40" || fail "Clark is not withdrawn after the kill: $(row 7)"
screen | grep -q "Dixon" && fail "the removed student is back"

# The history came back too: Ctrl-Z takes the category back, then puts Dixon
# back in his place.
send_keys C-z
wait_for "Undone:"
e2e_poll "$E2E_TIMEOUT" eval 'row 6 | grep -qE "^ 2  Brown +A +70 "' || fail "Ctrl-Z did not take the category back: $(row 6)"
send_keys C-z
wait_for "Dixon"
row 8 | grep -qE "^ 4  Dixon " || fail "Dixon is not back in row 4: $(row 8)"

send_keys F5
wait_for "Changes Not Saved, Save? (y/n)"
type_text "n"; send_keys Enter
wait_exit
echo "PASS"
