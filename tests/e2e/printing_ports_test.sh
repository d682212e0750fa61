#!/usr/bin/env bash
# The two newer ports: a report file in the start folder, and the system
# print queue through a stand-in lp that records its arguments and input. The
# program finds only the stand-in, whatever print system the machine has.
source "$(dirname "$0")/lib.sh"

bin="$E2E_TMP/bin"
mkdir -p "$bin"
stand_in_lp() {  # $1: what the stand-in does after noting its arguments
  printf '#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/lp.argv"\n%s\n' "$E2E_TMP" "$1" >"$bin/lp"
  chmod +x "$bin/lp"
}
stand_in_lp "/bin/cat > '$E2E_TMP/lp.stdin'"
E2E_APP_ENV=(-u LPDEST -u PRINTER PATH="$bin")

start_app "$1"
wait_for "File Menu-F1"
type_text "Smith"; send_keys Enter

# Select Port: seven lines; Up from the first wraps to "File".
send_keys F2; wait_for "Print Menu"
send_keys Down Down Enter
wait_for "Select Port"
wait_for "Print queue"
row 16 | grep -qF "     File      " || fail "no File line under Print queue"
send_keys Up Enter
wait_gone "Select Port"

today=$(date +%Y-%m-%d)
send_keys F2; wait_for "Print Menu"
send_keys Enter
wait_for "/new-class-classlist-$today.prn"
[ -s "$E2E_WORK/new-class-classlist-$today.prn" ] || fail "no report file"
grep -qa "Smith" "$E2E_WORK/new-class-classlist-$today.prn" || fail "the report file lacks the name"
send_keys F2; wait_for "Print Menu"
send_keys Enter
wait_for "classlist-$today-2.prn"

# The system printer, sixth in the menu.
send_keys F2; wait_for "Print Menu"
send_keys Down Down Enter
wait_for "Select Port"
send_keys Up Up Enter
wait_gone "Select Port"
send_keys F2; wait_for "Print Menu"
send_keys Down Enter
wait_for "Sent to the default printer"
[ "$(cat "$E2E_TMP/lp.argv")" = "$(printf -- '-o\nraw')" ] || fail "lp got: $(cat "$E2E_TMP/lp.argv")"
grep -qa "Class Grades" "$E2E_TMP/lp.stdin" || fail "lp did not get the grades report"

# lp that refuses the job, then no lp at all: each its box over what was
# said, then the status line again.
refused="echo 'lp: Destination \"hall\" is not accepting jobs.' >&2; exit 1"
for case in "$refused|PROBLEM  25|lp: Destination \"hall\" is not accepting jobs." \
  "none|PROBLEM  68|No print system here: lp not found"; do
  IFS='|' read -r lp box said <<<"$case"
  if [ "$lp" = none ]; then rm "$bin/lp"; else stand_in_lp "$lp"; fi
  send_keys F2; wait_for "Print Menu"
  send_keys Enter
  wait_for "$box"
  row 25 | grep -qF " $said" || fail "the bottom row does not say: $said"
  send_keys Space
  wait_gone "$box"
  row 25 | grep -qF "File: <New File>" || fail "the status line does not show the file again"
  row 25 | grep -qF "Test/Assignmt:" || fail "the right half of the bottom row did not come back"
  row 5 | grep -qF "Smith" || fail "the main screen did not come back"
done
