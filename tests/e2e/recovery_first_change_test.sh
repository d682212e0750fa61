#!/usr/bin/env bash
# A kill (SIGKILL) as soon as the screen shows the first change after a
# Load: the next start brings the change back. That change writes only a
# copy on the class's files (its record and the files' stamps); the whole
# copy follows at the pause.
source "$(dirname "$0")/lib.sh"

start_past_title "$1"
type_text "Smith"; send_keys Enter
file_action 3 MATH 1 ALG1
wait_for "Saved ALG1.GP1"
file_action 1 MATH 1 ALG1
wait_gone "Loading"
wait_for "File: "
send_keys Up Right Right  # g1 of Smith's row
wait_for "Test/Assignmt: <None>"
type_text "87"; send_keys Enter
wait_for "Class Ave: 87.0"
kill -KILL "$(app_pid)"
wait_exit
stop_app
ls "$E2E_WORK"/.marktally/recovery/*.[012] >/dev/null 2>&1 || fail "no recovery copy"

start_app "$1"
wait_for "Marktally"
send_keys Space
wait_for "Recover ALG1.GP1 from "
send_keys y Enter
wait_for "File Menu-F1"
wait_for "MATH/ALG1.GP1"
# Smith's average and g1.
row 5 | grep -q "Smith  *87  *87" || fail "the grade is not back"
