#!/usr/bin/env bash
# After a kill with unsaved work, the next start asks to recover on a clean
# screen: the title is gone, the question window stays where it is (its title
# on row 10), and after the answer the main screen is drawn as at any start.
source "$(dirname "$0")/lib.sh"

blank() { [ -z "$(row "$1" | tr -d ' ')" ]; }

start_app "$1"
wait_for "File Menu-F1"
type_text "Smith"; send_keys Enter
e2e_poll "$E2E_TIMEOUT" recovery_copy_has "Smith" || fail "the name never reached the copy"
kill -KILL "$(app_pid)"
wait_exit
stop_app

start_app "$1"
wait_for "Marktally Version"
send_keys Space
wait_for "Recover new class from "
e2e_screen_lacks "Marktally Version" || fail "the title is still up beside the question"
e2e_screen_lacks "█" || fail "the title's block letters are still up"
row 10 | grep -qF "Recover" || fail "the question's title is not on row 10"
row 12 | grep -qF "Recover new class from " || fail "the question is not on row 12"
for r in 1 2 3 4 5 6 7 8 9 17 18 19 20 21 22 23 24; do
  blank "$r" || fail "row $r is not blank beside the question: $(row "$r")"
done

send_keys y Enter
wait_for "File Menu-F1"
wait_for "Smith"
e2e_screen_lacks "Recover" || fail "the question is still up"
row 4 | grep -qF "Lastname" || fail "the main screen's heading is not on row 4"
row 25 | grep -qF "File: <new file>" || fail "the status line is not the main screen's"
