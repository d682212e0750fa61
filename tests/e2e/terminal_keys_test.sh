#!/usr/bin/env bash
# Keys as a terminal sends them: the numeric keypad in application mode
# enters a grade, a stray byte that is no character changes nothing, and keys
# without a use (F11, Alt with a letter) type nothing.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"
modes=$(pane_format '#{keypad_flag}')
[ "$modes" = 1 ] || fail "the keypad is not in application mode"

type_text "Smith"; send_keys Enter
wait_for " 1  Smith"
send_keys Right  # from the first name to g1
wait_for "Test/Assignmt: <None>"
send_keys KP8 KP5 KPEnter
wait_for "Class Ave: 85.0"
[ "$(row 5 | cut -c40-44 | tr -d ' ')" = 85 ] || fail "g1 of row 1 does not hold 85"

# Enter went on to row 2. 0xFF is no UTF-8: nothing happens, and the next
# keys work.
send_keys -H ff
send_keys Left Left  # row 2, last name
type_text "Jones"; send_keys Enter
wait_for " 2  Jones"
row 5 | grep -qF " 1  Smith" || fail "row 1 lost its name"
[ "$(row 5 | cut -c40-44 | tr -d ' ')" = 85 ] || fail "row 1 lost its grade"

# Row 3, last name: F11 and Alt-x only beep; the next letter starts the name.
send_keys Down Left  # Enter left the cursor on the first name
send_keys F11 M-x M-q
type_text "Brown"; send_keys Enter
wait_for " 3  Brown"
[ "$(row 7)" = " 3  Brown" ] || fail "row 3 is not 'Brown' alone: $(row 7)"

send_keys F5
wait_for "Changes Not Saved, Save? (y/n)"
type_text "n"; send_keys Enter
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status), not 0"
expect_terminal_restored
