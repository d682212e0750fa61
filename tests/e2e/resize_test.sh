#!/usr/bin/env bash
# A terminal made too small shows a notice; made large again it shows the
# same screen, and the program is still waiting for its key.
source "$(dirname "$0")/lib.sh"

# The bottom row is drawn last: with it the screen is whole.
start_app "$1"
wait_for "File: <new file>"
before=$(screen)

tmx resize-window -t "$E2E_SESSION" -x 60 -y 20
wait_for "needs a terminal of 80 x 25"
wait_gone "File Menu-F1"

tmx resize-window -t "$E2E_SESSION" -x 80 -y 25
wait_for "File: <new file>"
[ "$(screen)" = "$before" ] || fail "the screen after the resize differs from before"

send_keys F5
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status), not 0"
expect_terminal_restored
