#!/usr/bin/env bash
# The road of one grade: a name, then page 2 column 3, 8 and Enter; then a
# burst of grades typed at once, none lost.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"

type_text "Smith"
send_keys Enter
wait_for "Smith"
wait_for "│ Test/Assignmt: <None>"  # the status bar names the column
send_keys Escape  # back on the first name; Esc has no use there and only beeps
for _ in $(seq 11); do send_keys Right; done  # from the first name to g11: page 2, column 3
wait_for "g9   g10  g11"
type_text "8"
send_keys Enter
wait_for "Class Ave:  8.0"
[ "$(row 5 | cut -c35-37)" = "  8" ] || fail "row 1 does not show the average 8"
[ "$(row 5 | cut -c50-53)" = "8" ] || fail "row 1 does not show the grade 8 in g11"
row 3 | grep -qF "Std Deviation:   0.0" || fail "the deviation is not shown"

# Nine grades in one burst, each followed by Enter, down the same column.
type_text $'90\r80\r70\r60\r50\r40\r30\r20\r10\r'
wait_for "Class Ave: 45.8"
for r in 2 3 4 5 6 7 8 9 10; do
  expected=$(( (11 - r) * 10 ))
  got=$(row $((r + 4)) | cut -c50-53 | tr -d ' ')
  [ "$got" = "$expected" ] || fail "row $r holds '$got', not $expected"
done

send_keys F5
wait_for "Changes Not Saved, Save? (y/n)"
type_text "n"; send_keys Enter
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status), not 0"
expect_terminal_restored
