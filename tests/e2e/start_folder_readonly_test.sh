#!/usr/bin/env bash
# A start folder the teacher cannot write to: the settings file cannot be
# made, and under the problem box the bottom row says why; the row is clear
# again after the key. Run as root, the program runs as nobody, for whom the
# folder is read-only as it is for a teacher.
source "$(dirname "$0")/lib.sh"

binary=$(realpath "$1")
if [ "$(id -u)" = 0 ]; then
  command -v setpriv >/dev/null || skip "no setpriv to run the program as another user"
  chmod 777 "$E2E_TMP"  # the sanitizers' logs
  runner="$E2E_TMP/as-nobody"
  printf '#!/bin/sh\nexec setpriv --reuid=nobody --regid=nogroup --clear-groups -- %q "$@"\n' \
    "$binary" >"$runner"
  chmod 755 "$runner"
  binary=$runner
fi
chmod 555 "$E2E_WORK"

start_app "$binary"
wait_for "PROBLEM  70"
row 25 | grep -qxF " Cannot write @XMKT.CFG: permission denied" ||
  fail "the bottom row does not say why: $(row 25)"
send_keys Space
wait_gone "PROBLEM  70"
[ -z "$(row 25 | tr -d ' ')" ] || fail "the reason stays on the bottom row: $(row 25)"
send_keys Space
wait_for "File Menu-F1"
[ ! -e "$E2E_WORK/@XMKT.CFG" ] || fail "a settings file was made"
echo "PASS"
