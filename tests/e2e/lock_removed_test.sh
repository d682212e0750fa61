#!/usr/bin/env bash
# A lock file removed or replaced while its program holds it, the program
# idle at the main screen: it is made and locked again with no key pressed
# and no timer (the idle program does not wake), and a second program is
# still told the class is in use.
# The same for the recovery copy's lock.
source "$(dirname "$0")/lib.sh"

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
as_a file_action 3 MATH 1 ALG1
as_a wait_for "Saved ALG1.GP1"
as_a wait_gone "Saving "
# An unsaved change, so the recovery copy and its lock exist too.
as_a type_text "Bob"; as_a send_keys Enter
as_a wait_for "Bob"
e2e_poll "$E2E_TIMEOUT" eval 'ls "$E2E_WORK"/.marktally/recovery/*.lock >/dev/null 2>&1' ||
  fail "no recovery lock"
copy_lock=$(ls "$E2E_WORK"/.marktally/recovery/*.lock)
locked_by_a "$lock" || fail "the class lock is not held"
pid=$(E2E_SESSION=e2e app_pid)

# Removed, then replaced by another file, while the program is idle.
for how in remove replace; do
  for file in "$lock" "$copy_lock"; do
    if [ "$how" = remove ]; then rm -f "$file"; else : >"$file.new"; mv "$file.new" "$file"; fi
    e2e_poll "$E2E_TIMEOUT" locked_by_a "$file" || fail "$how $(basename "$file"): not locked again"
  done
done

# Idle again: no wake-ups without a key.
expect_idle "$pid"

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
as_b file_action 1 MATH 1 ALG1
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
