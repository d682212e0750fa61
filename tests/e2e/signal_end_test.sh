#!/usr/bin/env bash
# Every signal that ends the program gives the terminal back first, then ends
# it by that same signal (as its parent sees it), crash signals included.
source "$(dirname "$0")/lib.sh"

binary=$(realpath "$1")
q=$(printf '%q' "$E2E_TMP")
# perl (part of every Debian system) tells a death by signal from an exit.
runner="system(@ARGV); open(my \$f, '>', '$E2E_TMP/ended.new');"
runner+=" print \$f ((\$? & 127) ? 'signal ' . (\$? & 127) : 'exit ' . (\$? >> 8));"
runner+=" close \$f; rename '$E2E_TMP/ended.new', '$E2E_TMP/ended';"

for signal in HUP TERM INT QUIT USR1 USR2 PIPE ALRM XCPU XFSZ VTALRM PROF SEGV BUS FPE ILL ABRT; do
  rm -f "$E2E_TMP/ended" "$E2E_TMP/stty.before" "$E2E_TMP/stty.after"
  command="ulimit -c 0; stty -g >$q/stty.before; perl -e $(printf '%q' "$runner") $(printf '%q' "$binary");"
  command+=" stty -g >$q/stty.after; exec sleep 100000"
  tmx start-server \; \
    set-option -g default-terminal "$(e2e_term)" \; \
    new-session -d -s "$E2E_SESSION" -x 80 -y 25 -c "$E2E_WORK" \
      -e LANG=C.UTF-8 -e LC_ALL=C.UTF-8 \
      -e ASAN_OPTIONS="log_path=$E2E_SANITIZER_LOG:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0" \
      "$command"
  wait_for "Marktally Version 1.3"
  send_keys x  # past the title
  wait_for "File Menu-F1"
  perl_pid=$(ps -o pid= --ppid "$(pane_format '#{pane_pid}')" | awk 'NR == 1 {print $1}')
  pid=$(ps -o pid= --ppid "$perl_pid" | awk 'NR == 1 {print $1}')
  [ -n "$pid" ] || fail "SIG$signal: no program"
  kill -"$signal" "$pid"
  e2e_poll "$E2E_TIMEOUT" test -e "$E2E_TMP/ended" || fail "SIG$signal: the program did not end"
  e2e_poll "$E2E_TIMEOUT" test -s "$E2E_TMP/stty.after" || fail "SIG$signal: the shell did not go on"
  [ "$(cat "$E2E_TMP/ended")" = "signal $(kill -l "$signal")" ] ||
    fail "SIG$signal: ended by '$(cat "$E2E_TMP/ended")', not by the signal"
  expect_terminal_restored
  stop_app
done
