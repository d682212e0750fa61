#!/usr/bin/env bash
# Printing with no printer attached: the box with code 68, then the main
# screen with its "File: " status line.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"
send_keys F2; wait_for "Print Menu"
send_keys Enter
wait_for "Nothing to print"
row 10 | grep -qF "PROBLEM  99" || fail "no code 99 for nothing to print"
send_keys Space
wait_gone "Nothing to print"

type_text "Smith"; send_keys Enter
send_keys F2; wait_for "Print Menu"
send_keys Enter
if [ -e /dev/lp0 ] || [ -e /dev/usb/lp0 ]; then
  echo "a printer device exists here; the failing device is not tested" >&2
  exit 0
fi
wait_for "Device Unavailable"
row 10 | grep -qF "PROBLEM  68" || fail "no code 68"
send_keys Space
wait_gone "Device Unavailable"
row 25 | grep -qF "File: <New File>" || fail "the status line does not show the file again"
row 5 | grep -qF "Smith" || fail "the main screen did not come back"
