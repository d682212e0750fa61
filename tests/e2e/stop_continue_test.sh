#!/usr/bin/env bash
# Stopped from a job-control shell, the program gives the terminal back; when
# it continues it takes the terminal again and shows the same screen.
source "$(dirname "$0")/lib.sh"

binary=$(realpath "$1")
tmx start-server \; \
  set-option -g default-terminal "$(e2e_term)" \; \
  set-option -g default-size 80x25 \; \
  set-option -g history-limit 0 \; \
  new-session -d -s "$E2E_SESSION" -x 80 -y 25 -c "$E2E_WORK" "${E2E_PANE_ENV[@]}" \
    "env PS1='shell> ' bash --norc --noprofile -i"
wait_for "shell>"
type_text "$(printf '%q' "$binary")"; send_keys Enter
wait_for "Marktally Version 1.3"
send_keys x
wait_for "File Menu-F1"
type_text "Smith"; send_keys Enter
wait_for " 1  Smith"
# The screen kept once it has settled: the same in two looks half a second
# apart, so a loaded machine's second burst of drawing is in it.
settled() {
  local first
  first=$(screen)
  sleep 0.5  # the interval between two looks, not a wait for the program
  before=$(screen)
  [ "$first" = "$before" ]
}
e2e_poll "$E2E_TIMEOUT" settled || fail "the screen does not settle"

kill -TSTP "$(app_pid)"
wait_for "Stopped"
modes=$(pane_format '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}')
[ "$modes" = "0 1 0 0" ] || fail "stopped, the terminal is not the shell's (modes: $modes)"

type_text "fg"; send_keys Enter
wait_for "File Menu-F1"
e2e_poll "$E2E_TIMEOUT" eval '[ "$(screen)" = "$before" ]' || fail "the screen after fg differs from before"
modes=$(pane_format '#{alternate_on} #{cursor_flag}')
[ "${modes%% *}" = 1 ] || fail "continued, the program is not on the alternate screen"

# Keys still work: the next row, then F5 and its question end the program and
# the shell is back with its terminal.
send_keys Down
type_text "Jones"; send_keys Enter
wait_for "Jones"
send_keys F5; wait_for "Changes Not Saved, Save? (y/n)"
type_text "n"; send_keys Enter
e2e_poll "$E2E_TIMEOUT" eval '[ -z "$(app_pid)" ]' || fail "the program did not end"
modes=$(pane_format '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}')
[ "$modes" = "0 1 0 0" ] || fail "terminal not restored at the end (modes: $modes)"
