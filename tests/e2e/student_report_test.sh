#!/usr/bin/env bash
# The Student Report from the Print menu to the File port: No gives the page
# of the student under the cursor (none on a row without a name), Yes a page
# for every named student.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"
send_keys F2; wait_for "Print Menu"
send_keys Down Down Enter; wait_for "Select Port"
send_keys Up Enter; wait_gone "Select Port"
type_text "Smith"; send_keys Enter; type_text "Ann"; send_keys Enter
type_text "Jones"; send_keys Enter; type_text "Bob"; send_keys Enter
wait_for "Bob"

# The cursor is on row 3, which has no name.
send_keys F2; wait_for "Print Menu"
wait_for "Student Report"
row 14 | grep -qF "   Student Report ║" || fail "Student Report is not the last line of the Print menu"
send_keys Up Enter; wait_for "All students (y/n)?"
send_keys n Enter; wait_for "Nothing to print"
send_keys Space; wait_gone "Nothing to print"

day=$(date +%Y-%m-%d)
one="$E2E_WORK/new-class-students-$day.prn"
all="$E2E_WORK/new-class-students-$day-2.prn"
send_keys Up
send_keys F2; wait_for "Print Menu"
send_keys Up Enter; wait_for "All students (y/n)?"
send_keys n Enter; wait_for "new-class-students-$day.prn"
grep -qF "Student: Jones, Bob" "$one" || fail "not Jones's page"
! grep -qF "Smith" "$one" || fail "Smith's page printed too"

send_keys F2; wait_for "Print Menu"
send_keys Up Enter; wait_for "All students (y/n)?"
send_keys y Enter; wait_for "new-class-students-$day-2.prn"
[ "$(grep -c "Student: " "$all")" = 2 ] || fail "not two students' pages"
[ "$(tr -cd '\f' <"$all" | wc -c)" = 2 ] || fail "not a form feed after each page"
