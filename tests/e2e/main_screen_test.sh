#!/usr/bin/env bash
# The main screen of an empty class as a teacher sees it, asleep while nobody
# types, and F5 ending the program with the terminal given back.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"

[ "$(row 1)" = " File Menu-F1    Print Menu-F2    Options Menu-F3    Calender-F4    Quit-F5" ] ||
  fail "row 1 is not the function-key bar"
[ "$(row 2)" = "┌─────────┬─────────────────────────────────────────────┬──────────────────────┐" ] ||
  fail "row 2 is not the top border"
[ "$(row 3)" = "│Page:  1 │                            Class Ave:       │Std Deviation:        │" ] ||
  fail "row 3 is not the page and statistics line"
[ "$(row 4)" = "    ┌──Lastname───┐┌──Firstname──┐Ave  g1   g2   g3   g4   g5   g6   g7   g8  →" ] ||
  fail "row 4 is not the heading"
[ "$(row 5)" = " 1" ] || fail "row 5 does not start with row number 1"
[ "$(row 24)" = "20" ] || fail "row 24 does not show row number 20"
[ "$(row 25)" = " File: <new file>" ] || fail "row 25 is not the status bar"

# A waiting program sleeps.
expect_idle "$(app_pid)"

send_keys F5
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status), not 0"
expect_terminal_restored
