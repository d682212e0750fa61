#!/usr/bin/env bash
# A lock file removed or replaced while its program holds it, the program
# idle at the main screen: it is made and locked again within half a second,
# with no timer, and a second program is still told the class is in use.
# The same for the recovery copy's lock.
source "$(dirname "$0")/lib.sh"

as_a() { E2E_SESSION=e2e "$@"; }
as_b() { E2E_SESSION=b "$@"; }
start_b() {
  tmx new-session -d -s b -x 80 -y 25 -c "$E2E_WORK" -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
    -e ASAN_OPTIONS="log_path=$E2E_SANITIZER_LOG:detect_leaks=1" \
    -e UBSAN_OPTIONS="log_path=$E2E_SANITIZER_LOG:print_stacktrace=1" \
    "$(printf '%q' "$(realpath "$1")"); echo 'b ended'; exec sleep 100000"
}
file_action() {
  local downs=$1
  send_keys F1; wait_for "File Menu"
  for _ in $(seq "$downs"); do send_keys Down; done
  send_keys Enter
  wait_for "Enter Subject:"; for _ in $(seq 8); do send_keys BSpace; done
  type_text "MATH"; send_keys Enter
  wait_for "Enter Grading Period"; send_keys BSpace; type_text "1"; send_keys Enter
  wait_for "Enter Class"; for _ in $(seq 8); do send_keys BSpace; done
  type_text "ALG1"; send_keys Enter
}
lock="$E2E_WORK/MATH/.mkt+lock+ALG1.GP1"
# locked_by_a FILE: the program holds a lock on the file now under that name.
locked_by_a() {
  local inode
  inode=$(stat -c %i "$1" 2>/dev/null) || return 1
  grep -q ":$inode " /proc/locks
}

start_app "$1"
as_a wait_for "File Menu-F1"
as_a type_text "Smith"; as_a send_keys Enter
as_a wait_for "Smith"
as_a file_action 3
as_a wait_for "/MATH/ALG1.GP1"
as_a wait_gone "Saving "
# An unsaved change, so the recovery copy and its lock exist too.
as_a type_text "Bob"; as_a send_keys Enter
as_a wait_for "Bob"
e2e_poll "$E2E_TIMEOUT" eval 'ls "$E2E_WORK"/.marktally/recovery/*.lock >/dev/null 2>&1' ||
  fail "no recovery lock"
copy_lock=$(ls "$E2E_WORK"/.marktally/recovery/*.lock)
locked_by_a "$lock" || fail "the class lock is not held"
pid=$(E2E_SESSION=e2e app_pid)
switches() { awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s}' "/proc/$pid/status"; }
# poll_ms LIMIT CMD...: CMD holds within LIMIT milliseconds.
poll_ms() {
  local limit=$1 start
  shift
  start=$(date +%s%N)
  until "$@"; do
    [ $(( ($(date +%s%N) - start) / 1000000 )) -lt "$limit" ] || return 1
    sleep 0.01
  done
}

# Removed, then replaced by another file, while the program is idle.
for how in remove replace; do
  for file in "$lock" "$copy_lock"; do
    if [ "$how" = remove ]; then rm -f "$file"; else : >"$file.new"; mv "$file.new" "$file"; fi
    poll_ms 500 locked_by_a "$file" || fail "$how $(basename "$file"): not locked again in 0.5 s"
  done
done

# Idle again: no wake-ups without a key (a few tries, as the first may
# still see it settling into its wait).
idle=no
for _ in 1 2 3; do
  before=$(switches)
  sleep 0.5  # a measuring window, not a wait for the screen
  [ "$(switches)" = "$before" ] && { idle=yes; break; }
done
[ "$idle" = yes ] || fail "the idle program keeps waking up"

# The subject folder swapped for another holding the class (in one rename,
# as a sync tool would): the lock is taken again where the class now is.
mkdir "$E2E_WORK/MATH.new"
cp "$E2E_WORK"/MATH/ALG1.* "$E2E_WORK/MATH.new/"
python3 -c 'import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
if libc.renameat2(-100, sys.argv[1].encode(), -100, sys.argv[2].encode(), 2) != 0:
    sys.exit(os.strerror(ctypes.get_errno()))' "$E2E_WORK/MATH.new" "$E2E_WORK/MATH" ||
  fail "the folders could not be exchanged"
e2e_poll "$E2E_TIMEOUT" locked_by_a "$lock" || fail "the class is not held again in the new folder"

start_b "$1"
as_b wait_for "File Menu-F1"
as_b file_action 1
as_b wait_for "ALG1 in use elsewhere"

# The subject folder moved away with nothing in its place: the status line
# says the class is no longer held.
mv "$E2E_WORK/MATH" "$E2E_WORK/MATH.gone"
as_a wait_for "ALG1 not held: MATH is gone"
# Both programs end before the folder goes, or A would make its lock again
# while the folder is being removed.
pid_b=$(E2E_SESSION=b app_pid)
kill -KILL "$pid" "$pid_b"
e2e_poll "$E2E_TIMEOUT" eval '! kill -0 "$pid" 2>/dev/null && ! kill -0 "$pid_b" 2>/dev/null' ||
  fail "the programs did not end"
echo "PASS"
