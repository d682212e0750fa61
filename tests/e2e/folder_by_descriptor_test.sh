#!/usr/bin/env bash
# Save As, Save and Load traced: every call on a class file names it in a
# folder held open (openat, renameat, unlinkat, fstatat on a descriptor with
# a bare name); no call resolves a path through the subject folder by name.
source "$(dirname "$0")/lib.sh"

command -v strace >/dev/null || skip "no strace"
binary=$(realpath "$1")
trace="$E2E_TMP/trace"
E2E_APP_ENV=()
# strace -f runs the program; the pane still sees the program's terminal.
# The leak checker cannot run under a tracer.
cat >"$E2E_TMP/traced" <<SCRIPT
#!/bin/sh
ASAN_OPTIONS="\${ASAN_OPTIONS:-}:detect_leaks=0" exec strace -f -qq -o "$trace" -e trace=%file,%desc "$binary"
SCRIPT
chmod +x "$E2E_TMP/traced"
start_app "$E2E_TMP/traced"
wait_for "File Menu-F1"
type_text "Smith"; send_keys Enter
type_text "Bob"; send_keys Enter
wait_for "Bob"
# Save As.
send_keys F1; wait_for "File Menu"
send_keys Down Down Down Enter
wait_for "Enter Subject:"; type_text "MATH"; send_keys Enter
wait_for "Enter Grading Period (1-8):"; type_text "3"; send_keys Enter
wait_for "Enter Class (8 chars max):"; type_text "ALG1"; send_keys Enter
wait_for "Saved ALG1.GP3"
wait_gone "Saving "
# A change, then Save.
send_keys Up Right Right; type_text "90"; send_keys Enter
wait_for "Class Ave: 90.0"
send_keys F1; wait_for "File Menu"
send_keys Down Down Enter
wait_gone "Saving "
# Load.
send_keys F1; wait_for "File Menu"
send_keys Down Enter
# The answers of Save As are offered again.
wait_for "Enter Subject: MATH"; send_keys Enter
wait_for "Enter Grading Period"; send_keys Enter
wait_for "Enter Class"; send_keys Enter
wait_gone "Enter Class"
wait_gone "Loading "
send_keys F5
wait_exit
[ -s "$E2E_WORK/MATH/ALG1.GP3" ] || fail "the class was not saved"
grep -q 'ALG1' "$trace" || fail "the trace holds no call on the class: $(wc -l <"$trace")"
# A quoted path argument with a "/" that names the subject folder.
if grep -E '"[^"]*/(MATH|math)(/[^"]*)?"' "$trace" >"$E2E_TMP/by_name"; then
  fail "calls that walk the subject folder by name: $(head -5 "$E2E_TMP/by_name")"
fi
grep -qE 'openat\([0-9]+, "MATH", O_RDONLY\|O_NOFOLLOW\|O_CLOEXEC\|O_DIRECTORY' "$trace" ||
  grep -qE 'openat\([0-9]+, "MATH", [^)]*O_NOFOLLOW' "$trace" ||
  fail "the subject folder is not opened from a descriptor: $(grep MATH "$trace" | head -3)"
echo "PASS"
