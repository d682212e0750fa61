#!/usr/bin/env bash
# First start in an empty folder: the title box, the settings file with its
# default bytes, monochrome; Color chosen and kept for the next start; the
# calendar of today's month on F4.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "Marktally Version 1.3"
row 10 | grep -qF "V1.3" || fail "the title box has no V1.3"
row 3 | grep -qE "^ {8}┌─" || fail "the title box frame is not at column 9"
send_keys x  # ends the title wait and is swallowed
wait_for "File Menu-F1"
[ "$(row 5 | cut -c5-19 | tr -d ' ')" = "" ] || fail "the key of the title wait reached the grid"
cfg="$E2E_WORK/@XMKT.CFG"
[ "$(stat -c %s "$cfg")" = 67 ] || fail "the settings file is not 67 bytes"
[ "$(od -An -tx1 -N8 "$cfg" | tr -d ' ')" = "0000000100010300" ] || fail "the settings file does not start with its tags"
# Monochrome: the grid is light grey on black.
screen_colors | sed -n 5p | grep -qF $'\e[44m' && fail "the first start is not monochrome"

# F4: the month of today's date, with today in reverse.
send_keys F4
wait_for "Press any key to continue"
month=$(date +%B)
row 3 | grep -qF "$month" || fail "the calendar does not show $month"
row 5 | grep -qF "Sunday" || fail "no day names"
day=$(date +%-d)
screen_colors | grep -F $'\e[7m' | grep -qE "(^|[^0-9])$day([^0-9]|$)" ||
  screen_colors | grep -F $'\e[30m\e[47m' | grep -qE "(^|[^0-9])$day([^0-9]|$)" ||
  fail "today ($day) is not in reverse"
send_keys Escape
wait_for "File Menu-F1"

# Options menu, Display Type, Color.
send_keys F3; wait_for "Options Menu"
send_keys Up Up Up Enter  # Display Type, above Student and Categories
wait_for "1. Monochrome  -or-  2. Color (1/2)?"
type_text "2"; send_keys Enter
wait_gone "Select Display Type"
[ "$(od -An -tx1 -j13 -N1 "$cfg" | tr -d ' ')" = "01" ] || fail "field 5 was not set to colour"
send_keys F5
wait_exit
stop_app

start_app "$1"
wait_for "File Menu-F1"
screen_colors | sed -n 5p | grep -qF $'\e[44m' || fail "the second start is not in colour (blue grid)"
send_keys F5
wait_exit
expect_terminal_restored

# A terminal that cannot place the cursor cannot show the screen: refused at
# once, as an unknown terminal type is, and the terminal left as it was.
stop_app
E2E_APP_ENV=(TERM=dumb)
start_app "$1"
wait_for "marktally ended"
screen | grep -qxF 'marktally: terminal type "dumb" cannot place the cursor' ||
  fail "TERM=dumb was not refused: $(screen | head -3)"
[ "$(app_status)" = 1 ] || fail "TERM=dumb: exit status $(app_status)"
expect_terminal_restored
