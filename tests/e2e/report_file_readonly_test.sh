#!/usr/bin/env bash
# A report file in a start folder the teacher cannot write to: the box, and
# under it which file could not be made and why. Run as root, the program runs
# as nobody, for whom the folder is read-only as it is for a teacher.
source "$(dirname "$0")/lib.sh"

binary=$(realpath "$1")
binary=$(as_teacher "$binary")
# The settings file first, with the File port, while the folder can be written.
start_app "$binary"
wait_for "File Menu-F1"
send_keys F2; wait_for "Print Menu"
send_keys Down Down Enter; wait_for "Select Port"
send_keys Up Enter; wait_gone "Select Port"
stop_app
chmod 555 "$E2E_WORK"

start_app "$binary"
wait_for "File Menu-F1"
type_text "Smith"; send_keys Enter
send_keys F2; wait_for "Print Menu"
send_keys Enter
wait_for "PROBLEM  70"
said="Cannot create new-class-classlist-$(date +%Y-%m-%d).prn: read-only folder"
row 25 | grep -qF " $said" || fail "the bottom row does not say: $said"
send_keys Space
wait_gone "PROBLEM  70"
row 25 | grep -qF "File: <New File>" || fail "the status line does not show the file again"
chmod 755 "$E2E_WORK"
[ -z "$(find "$E2E_WORK" -name '*.prn')" ] || fail "a report file was made"
