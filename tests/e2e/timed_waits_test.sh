#!/usr/bin/env bash
# Grades typed while the recovery copy waits for a pause: the waits between
# the keys have that pause as their time limit, yet each is a plain read (no
# poll), the copy still goes to the disk once the typing stops, and then the
# program sleeps without waking. Without a timer for the limits, those waits
# are polls with the limit, as before.
source "$(dirname "$0")/lib.sh"
can_attach || skip "strace cannot attach here"

start_app "$1"
wait_for "File Menu-F1"
send_keys Right Right  # g1 of row 1
wait_for "Test/Assignmt: <None>"
pid=$(app_pid)
trace="$E2E_TMP/trace"
attach_strace "$pid" -o "$trace" -e trace=read,write,poll,ppoll,select,pselect6,fsync,timer_settime

for grade in 81 82 83 84 85 86; do
  type_text "$grade"
  send_keys Enter
done
wait_for "Class Ave: 83.5"
e2e_poll "$E2E_TIMEOUT" grep -q '^fsync(' "$trace" || fail "the copy was not flushed at the pause"
detach_strace
grep -q '^read(0, "8' "$trace" || fail "the keys were not read: $(head -5 "$trace")"
grep -q '^timer_settime(' "$trace" || fail "no timer kept the pause"
if grep -E '^p?(poll|select|select6)\(' "$trace"; then fail "a wait between keys polled"; fi

# Idle once flushed: no wake-ups without a key.
expect_idle "$pid"

# Without a timer for the limits (its timer_create refused), the waits with a
# limit are polls and end at it as before: the copy still flushed at the pause.
stop_app
start_traced "$1" "$trace" -e inject=timer_create:error=EAGAIN:when=2 -e trace=timer_create,ppoll,fsync
wait_for "Recover new class"  # the first program's copy, left by the hang-up
send_keys n Enter
wait_for "File Menu-F1"
send_keys Right Right
wait_for "Test/Assignmt: <None>"
type_text "90"
send_keys Enter
wait_for "Class Ave: 90.0"
e2e_poll "$E2E_TIMEOUT" grep -q '^[0-9]* *fsync(' "$trace" || fail "no flush at the pause without the timer"
grep -Eq '^[0-9]* *ppoll\(.*\{tv_sec=([1-9]|0, tv_nsec=[1-9])' "$trace" ||
  fail "the waits with a limit were not polls with that limit"
echo "PASS"
