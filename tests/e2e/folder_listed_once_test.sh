#!/usr/bin/env bash
# A class read or written in a subject folder of many files lists that folder
# once for as long as the program runs: the finish of a killed save lists it,
# the names looked for after that (the side file of student IDs a class
# without them lacks) are found in that listing, and the folder's watch keeps
# it current, so the next Loads and Saves list nothing. A file another
# program makes there meanwhile is still seen.
source "$(dirname "$0")/lib.sh"
command -v strace >/dev/null || skip "no strace"

binary=$(realpath "$1")
MATH="$E2E_WORK/MATH"
# Under strace the leak checker cannot trace the program itself.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

printf 'Last name,First name\nAdams,Amy\nBaker,Bob\n' >"$E2E_WORK/roster.csv"
printf 'Last name,First name,Quiz\nAdams,Amy,90\nBaker,Bob,80\n' >"$E2E_WORK/quiz.csv"
run_command "$binary" --import-roster roster.csv MATH 1 ALG1 --apply
[ "$status" = 0 ] || fail "roster import: $(cat "$err")"
[ ! -e "$MATH/ALG1.ID1" ] || fail "a class without IDs has a side file"
# Other classes' files and backups beside it.
for n in $(seq 100 399); do
  for extension in GP1 CF1 BK1 CB1; do : >"$MATH/C$n.$extension"; done
done

# listings TRACE: the calls that read a folder's names in the trace.
listings() { grep -c 'getdents64(' "$1" || true; }

# The command line: a read and a write in one run read the names no more
# often than a read alone.
run_command strace -f -qq -o "$E2E_TMP/trace" -e trace=getdents64 "$binary" \
  --export-csv MATH 1 ALG1
[ "$status" = 0 ] || fail "export: $(cat "$err")"
read_alone=$(listings "$E2E_TMP/trace")
[ "$read_alone" -ge 1 ] || fail "the export read no folder's names: is getdents64 traced?"
run_command strace -f -qq -o "$E2E_TMP/trace" -e trace=getdents64 "$binary" \
  --import-grades quiz.csv MATH 1 ALG1 --column g1=Quiz --apply
[ "$status" = 0 ] || fail "grade import: $(cat "$err")"
grep -q '"90"' "$MATH/ALG1.GP1" || fail "the grades were not written"
[ "$(listings "$E2E_TMP/trace")" = "$read_alone" ] ||
  fail "a read and a write read the names $(listings "$E2E_TMP/trace") times, a read $read_alone"

# On the screen: the first Load lists, the Saves and Loads after it do not.
trace="$E2E_TMP/screen-trace"
start_traced "$binary" "$trace" -e trace=getdents64 -y
wait_for "Marktally Version"; send_keys x; wait_for "File Menu-F1"
# menu_back: the File menu opened and closed, so every key before it is done.
menu_back() { send_keys F1; wait_for "File Menu"; send_keys Escape; wait_gone "Load File"; }
# listed_since WHAT: fails when the trace has grown since the first Load.
listed_since() {
  [ "$(listings "$trace")" = "$loaded" ] || fail "$1 listed: $(grep getdents64 "$trace" | tail -3)"
}
file_action 1 MATH 1 ALG1; wait_for "Adams"; menu_back
loaded=$(listings "$trace")
[ "$loaded" -ge 1 ] || fail "the first Load read no folder's names"
for round in 1 2 3; do
  save_file; wait_for "Saved ALG1.GP1"; menu_back
  listed_since "Save $round"
  file_action 1 MATH 1 ALG1; wait_for "Adams"; menu_back
  listed_since "Load $round"
done

# Another program's save of the class killed between its staged file and
# its rename: the next Load sweeps the staged file away, with no listing.
printf 'torn' >"$MATH/.mkt+ALG1.GP1+Ab3dE9"
file_action 1 MATH 1 ALG1; wait_for "Adams"; menu_back
[ ! -e "$MATH/.mkt+ALG1.GP1+Ab3dE9" ] || fail "the staged file a killed save left stays"
listed_since "the Load after another program's staged file"
echo "the subject folder is listed once; the Loads and Saves after it list nothing"
