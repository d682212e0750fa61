#!/usr/bin/env bash
# Keys that arrive in one read (a paste, a link that batches them) all count,
# in order: a Down between two grades skips a row, and five Downs move five.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"
send_keys Right Right  # g1 of row 1
wait_for "Test/Assignmt: <None>"

# 6 Enter Down 7 Enter: 6 on row 1, 7 on row 3.
send_keys -H 36 0d 1b 5b 42 37 0d
wait_for "Class Ave:  6.5"
[ "$(row 5 | cut -c40-43 | tr -d ' ')" = 6 ] || fail "row 1 does not hold 6"
[ -z "$(row 6 | cut -c40-43 | tr -d ' ')" ] || fail "row 2 got a grade: $(row 6 | cut -c40-43)"
[ "$(row 7 | cut -c40-43 | tr -d ' ')" = 7 ] || fail "row 3 does not hold 7"

# From row 4, five Downs and 9 Enter: 9 on row 9.
send_keys -H 1b 5b 42 1b 5b 42 1b 5b 42 1b 5b 42 1b 5b 42 39 0d
wait_for "Class Ave:  7.3"
[ "$(row 13 | cut -c40-43 | tr -d ' ')" = 9 ] || fail "row 9 does not hold 9: $(screen)"

# Up twice and 8 Enter, then Down 5 Enter, in one read: 8 on row 8, 5 on row 10.
send_keys -H 1b 5b 41 1b 5b 41 38 0d 1b 5b 42 35 0d
wait_for "Class Ave:  7.0"
[ "$(row 12 | cut -c40-43 | tr -d ' ')" = 8 ] || fail "row 8 does not hold 8"
[ "$(row 14 | cut -c40-43 | tr -d ' ')" = 5 ] || fail "row 10 does not hold 5"
