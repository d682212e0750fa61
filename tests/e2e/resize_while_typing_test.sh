#!/usr/bin/env bash
# A terminal shrunk below 80 x 25 and enlarged again in the middle of typing a
# grade: the screen comes back whole and the grade is kept.
source "$(dirname "$0")/lib.sh"

# The g1 column's status line, then the 8 in its cell: the screen is the
# whole answer to the keys.
grade_shown() { [ "$(row 5 | cut -c40)" = "$1" ]; }
start_app "$1"
wait_for "File Menu-F1"
send_keys Right Right
wait_for "Test/Assignmt: <None>"
type_text "8"
e2e_poll "$E2E_TIMEOUT" grade_shown 8 || fail "the 8 typed is not shown"
before=$(screen)

tmx resize-window -t "$E2E_SESSION" -x 60 -y 20
wait_for "needs a terminal of 80 x 25"
tmx resize-window -t "$E2E_SESSION" -x 80 -y 25
wait_for "Test/Assignmt: <None>"  # the bottom row, drawn last
[ "$(screen)" = "$before" ] || fail "the screen after the resize differs from before"

type_text "7"; send_keys Enter
wait_for "Class Ave: 87.0"
[ "$(row 5 | cut -c40-41)" = "87" ] || fail "the grade typed across the resize was not kept"
