#!/usr/bin/env bash
# The start window: frame, title and shadow on the screen, colours on the
# terminal, no wake-ups while it waits, and a key ends the program cleanly.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "Marktally"

shade() { printf '░%.0s' $(seq "$1"); }
[ "$(row 9)" = "$(shade 20)╔═════════════ Marktally ════════════╗$(shade 22)" ] ||
  fail "row 9 is not the window's top line with its title"
[ "$(row 10)" = "$(shade 20)║$(printf '%36s' '')║$(shade 22)" ] || fail "row 10 is not a frame side"
[ "$(row 15)" = "$(shade 20)╚════════════════════════════════════╝$(shade 22)" ] ||
  fail "row 15 is not the window's bottom line"
row 12 | grep -qF "Press any key to end." || fail "the window's text is missing"
[ "$(row 25)" = "$(shade 80)" ] || fail "row 25 is not fully drawn"

# Grey on blue desk, black on grey window, grey on black shadow.
colors=$(screen_colors)
sed -n 1p <<<"$colors" | grep -qF $'\e[37m\e[44m' || fail "the desk is not grey on blue"
sed -n 9p <<<"$colors" | grep -qF $'\e[30m\e[47m╔' || fail "the window is not black on grey"
sed -n 10p <<<"$colors" | grep -qF $'\e[37m\e[40m░░' || fail "no see-through shadow beside the window"

# A waiting program sleeps: some half second passes without a single context
# switch (a few tries, as the first may still see it settling into its wait).
pid=$(app_pid)
switches() { awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s}' "/proc/$pid/status"; }
idle=no
for try in 1 2 3; do
  before=$(switches)
  sleep 0.5  # a measuring window, not a wait for the screen
  after=$(switches)
  if [ "$before" = "$after" ]; then
    idle=yes
    break
  fi
done
[ "$idle" = yes ] || fail "the waiting program keeps waking up ($((after - before)) in half a second)"

send_keys x
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status), not 0"
expect_terminal_restored
