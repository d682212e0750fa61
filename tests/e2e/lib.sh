# Helpers for end-to-end tests: the real binary in tmux at 80 x 25, on a
# private tmux server, in a fresh temporary folder.
#
#   source "$(dirname "$0")/lib.sh"
#   start_app "$1"          # $1: path of build/marktally
#   wait_for "Marktally"    # bounded poll of the screen
#   send_keys Enter
#   wait_exit; [ "$(app_status)" = 0 ] || fail "..."
#
# Every wait is a poll with a time-out; nothing relies on a fixed sleep.
# A wait ends as soon as what it waits for is there, so its deadline
# (E2E_TIMEOUT seconds) costs nothing when all is well: it only bounds a
# failing test, and allows for a machine loaded with other builds and tests,
# where a save's fsync or one tmux round trip can take seconds.

set -euo pipefail

E2E_SESSION=e2e
E2E_TIMEOUT=${E2E_TIMEOUT:-60}
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/marktally-e2e.XXXXXX")
E2E_WORK="$E2E_TMP/work"  # the program's start folder
E2E_SOCKET="$E2E_TMP/tmux.sock"
mkdir -p "$E2E_WORK"

export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX

tmx() { tmux -f /dev/null -S "$E2E_SOCKET" "$@"; }

# A program built with the sanitizers writes what they find here; any report
# fails the test, whatever the test itself saw.
E2E_SANITIZER_LOG="$E2E_TMP/sanitizer"
# The environment every pane that runs the program gets (tmux -e options).
E2E_PANE_ENV=(-e LANG=C.UTF-8 -e LC_ALL=C.UTF-8
              -e ASAN_OPTIONS="log_path=$E2E_SANITIZER_LOG:detect_leaks=1"
              -e UBSAN_OPTIONS="log_path=$E2E_SANITIZER_LOG:print_stacktrace=1")

# Commands run at the end, the last one given first, before the folder goes
# (on_exit CMD ARG...).
E2E_ON_EXIT=()
on_exit() { E2E_ON_EXIT+=("$(printf '%q ' "$@")"); }

e2e_cleanup() {
  local status=$?
  local command
  local i
  for ((i = ${#E2E_ON_EXIT[@]} - 1; i >= 0; i--)); do  # the last one first
    eval "${E2E_ON_EXIT[i]}" >/dev/null 2>&1 || true
  done
  tmx kill-server >/dev/null 2>&1 || true
  local report
  for report in "$E2E_SANITIZER_LOG".*; do
    [ -e "$report" ] || continue
    echo "FAIL: the sanitizers reported:" >&2
    cat "$report" >&2
    status=1
  done
  # A program the ended session hung up on may still be putting its recovery
  # copy in the folder while it goes.
  for i in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$E2E_TMP" 2>/dev/null && break
    sleep 0.2
  done
  exit "$status"
}
trap e2e_cleanup EXIT

# The terminal type the pane gets: tmux's own where its description exists.
e2e_term() {
  local term
  for term in tmux-256color screen-256color screen; do
    if infocmp "$term" >/dev/null 2>&1; then
      echo "$term"
      return
    fi
  done
  echo screen
}

# Starts the program in a new 80 x 25 pane, run by a small shell that notes
# the terminal settings before and after it and its exit status, then stays,
# so the pane can be checked in the state the program left it. The program
# alone gets the E2E_APP_ENV array as env(1) arguments ("-u" "PRINTER" "PATH=/x"),
# so a test can choose the programs it finds whatever the machine has.
E2E_APP_ENV=()
start_app() {
  local binary
  binary=$(realpath "$1")
  [ -x "$binary" ] || { echo "FAIL: no program at $1" >&2; exit 1; }
  rm -f "$E2E_TMP/status" "$E2E_TMP/stty.before" "$E2E_TMP/stty.after"
  local q
  q=$(printf '%q' "$E2E_TMP")
  local run
  run=$(printf '%q' "$binary")
  if [ "${#E2E_APP_ENV[@]}" -gt 0 ]; then run="env $(printf '%q ' "${E2E_APP_ENV[@]}")$run"; fi
  local command="stty -g >$q/stty.before; $run; s=\$?;"
  command+=" stty -g >$q/stty.after; echo \$s >$q/status.new; mv $q/status.new $q/status;"
  command+=" echo 'marktally ended'; exec sleep 100000"
  tmx start-server \; \
    set-option -g default-terminal "$(e2e_term)" \; \
    set-option -g default-size 80x25 \; \
    set-option -g history-limit 0 \; \
    new-session -d -s "$E2E_SESSION" -x 80 -y 25 -c "$E2E_WORK" "${E2E_PANE_ENV[@]}" "$command"
  local size
  size=$(pane_format '#{pane_width}x#{pane_height}')
  [ "$size" = 80x25 ] || fail "pane is $size, not 80x25"
}

# Ends the pane and its session, so start_app can run again.
stop_app() { tmx kill-session -t "$E2E_SESSION" 2>/dev/null || true; }

# start_past_title BINARY: start_app, then a key past the title box.
start_past_title() {
  start_app "$1"
  wait_for "Marktally Version"; send_keys x; wait_for "File Menu-F1"
}

# A second program in the session "b" beside the one start_app started (in
# "e2e"), in the same start folder; as_a and as_b run a helper on either.
start_b() {
  local binary
  binary=$(realpath "$1")
  tmx new-session -d -s b -x 80 -y 25 -c "$E2E_WORK" "${E2E_PANE_ENV[@]}" \
    "$(printf '%q' "$binary"); echo 'b ended'; exec sleep 100000"
}
as_a() { E2E_SESSION=e2e "$@"; }
as_b() { E2E_SESSION=b "$@"; }

# context_switches PID: how often the process has given up the processor; the
# same figure twice means it did not wake in between.
context_switches() { awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {print s}' "/proc/$1/status"; }

# expect_idle PID: the process sleeps, some half second passing without a
# single context switch (a few tries, as the first may still see it settling
# into its wait).
expect_idle() {
  local before after
  for _ in 1 2 3; do
    before=$(context_switches "$1")
    sleep 0.5  # a measuring window, not a wait for the screen
    after=$(context_switches "$1")
    [ "$before" = "$after" ] && return 0
  done
  fail "the waiting program keeps waking up ($((after - before)) in half a second)"
}

# recovery_copy_has TEXT: a recovery copy in the start folder holds "TEXT".
recovery_copy_has() { cat "$E2E_WORK"/.marktally/recovery/*.[012] 2>/dev/null | grep -qF "\"$1\""; }

# start_traced BINARY TRACE STRACE_OPTION...: start_app with the program run
# under strace -f, its calls written to TRACE; skipped without strace. The
# leak checker cannot run under a tracer.
start_traced() {
  command -v strace >/dev/null || skip "no strace"
  local binary trace=$2
  binary=$(realpath "$1")
  shift 2
  {
    echo '#!/bin/sh'
    echo 'ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \'
    printf 'exec strace -f -qq -o %q' "$trace"
    printf ' %q' "$@" "$binary"
    echo
  } >"$E2E_TMP/traced"
  chmod +x "$E2E_TMP/traced"
  start_app "$E2E_TMP/traced"
}

send_keys() { tmx send-keys -t "$E2E_SESSION" "$@"; }

# Types text literally, character by character.
type_text() { tmx send-keys -t "$E2E_SESSION" -l -- "$1"; }

pane_format() { tmx display-message -p -t "$E2E_SESSION" "$1"; }

# The program's process id (a child of the pane's shell), once it shows
# something; empty after it ended.
app_pid() { ps -o pid= --ppid "$(pane_format '#{pane_pid}')" | awk 'NR == 1 {print $1}'; }

# All 25 rows as text.
screen() { tmx capture-pane -p -t "$E2E_SESSION" -S 0 -E 24; }

# All 25 rows with colours as escape sequences.
screen_colors() { tmx capture-pane -p -e -t "$E2E_SESSION" -S 0 -E 24; }

# Row N (1 to 25) as text.
row() { screen | sed -n "${1}p"; }

# Ends the test as skipped (ctest's SKIP_RETURN_CODE), saying why.
skip() {
  echo "SKIP: $*"
  exit 77
}

fail() {
  {
    echo "FAIL: $*"
    echo "---- screen ----"
    screen 2>/dev/null | nl -ba -w2 -s'|' || echo "(no screen)"
    echo "----------------"
  } >&2
  exit 1
}

# Polls until the condition command succeeds or the time-out (seconds) passes.
e2e_poll() {
  local timeout=$1
  shift
  local deadline=$((SECONDS + timeout))
  while ! "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

e2e_screen_has() {
  local text
  text=$(screen)
  grep -qF -- "$1" <<<"$text"
}
e2e_screen_lacks() { ! e2e_screen_has "$1"; }
e2e_app_ended() { [ -e "$E2E_TMP/status" ]; }

# wait_for TEXT [TIMEOUT]: until TEXT is on the screen.
wait_for() {
  e2e_poll "${2:-$E2E_TIMEOUT}" e2e_screen_has "$1" || fail "timed out waiting for: $1"
}

# wait_gone TEXT [TIMEOUT]: until TEXT is no longer on the screen.
wait_gone() {
  e2e_poll "${2:-$E2E_TIMEOUT}" e2e_screen_lacks "$1" || fail "still on the screen: $1"
}

# wait_exit [TIMEOUT]: until the program has ended.
wait_exit() {
  e2e_poll "${1:-$E2E_TIMEOUT}" e2e_app_ended || fail "the program did not end"
}

# The exit status of the ended program (128 + signal for a signal exit).
app_status() { cat "$E2E_TMP/status"; }

# Fails unless the ended program left the terminal as a shell expects: the
# same terminal settings as before, main screen, visible cursor, normal cursor
# and keypad keys.
expect_terminal_restored() {
  cmp -s "$E2E_TMP/stty.before" "$E2E_TMP/stty.after" ||
    fail "terminal settings not restored: $(cat "$E2E_TMP/stty.before") -> $(cat "$E2E_TMP/stty.after")"
  local modes
  modes=$(pane_format '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}')
  [ "$modes" = "0 1 0 0" ] ||
    fail "terminal not restored (alternate_on cursor_flag keypad_cursor_flag keypad_flag: $modes)"
}

# send_repeated N KEY...: the keys N times over, in one tmux call (each call
# is a round trip to the tmux server, slow on a loaded machine).
send_repeated() {
  local n=$1
  shift
  local keys=()
  for ((; n > 0; n--)); do keys+=("$@"); done
  [ "${#keys[@]}" = 0 ] || send_keys "${keys[@]}"
}

# attach_strace PID STRACE_OPTION...: strace attached to the running process
# (output to /dev/null unless an -o says otherwise), returning once it holds
# the process; its pid is E2E_TRACER. detach_strace ends it; left attached,
# it ends with the program.
attach_strace() {
  local pid=$1
  shift
  strace -qq -o /dev/null -p "$pid" "$@" &
  E2E_TRACER=$!
  e2e_poll "$E2E_TIMEOUT" grep -q "^TracerPid:[[:space:]]*$E2E_TRACER\$" "/proc/$pid/status" ||
    fail "strace did not attach"
}
detach_strace() {
  kill "$E2E_TRACER" 2>/dev/null || true
  wait "$E2E_TRACER" 2>/dev/null || true
}
# can_attach: strace may attach to a process of ours here (root, or no Yama
# restriction).
can_attach() {
  command -v strace >/dev/null &&
    { [ "$(id -u)" = 0 ] || [ "$(cat /proc/sys/kernel/yama/ptrace_scope 2>/dev/null || echo 0)" = 0 ]; }
}

# save_file: File menu, Save File.
save_file() { send_keys F1; wait_for "File Menu"; send_keys Down Down Enter; }

# file_action ITEM SUBJECT PERIOD CLASS: File menu item ITEM (1 Load File,
# 3 Save As: the Downs from New File), then answer_class.
file_action() {
  send_keys F1; wait_for "File Menu"
  send_repeated "$1" Down
  send_keys Enter
  shift
  answer_class "$@"
}

# answer_class SUBJECT PERIOD CLASS: the three prompts of Load File and Save
# As, each cleared of the answer it remembers, then answered.
answer_class() {
  wait_for "Enter Subject:"; send_repeated 8 BSpace
  type_text "$1"; send_keys Enter
  wait_for "Enter Grading Period"; send_keys BSpace; type_text "$2"; send_keys Enter
  wait_for "Enter Class"; send_repeated 8 BSpace
  type_text "$3"; send_keys Enter
}

# The command line without a terminal, in the start folder.
# run_command CMD ARGS...: its status in $status, standard output in $out and
# standard error in $err (the files $E2E_TMP/out and $E2E_TMP/err).
out="$E2E_TMP/out"
err="$E2E_TMP/err"
run_command() {
  set +e
  (cd "$E2E_WORK" && env -u TERM "$@" </dev/null >"$out" 2>"$err")
  status=$?
  set -e
}

# as_teacher BINARY: prints the command that runs the program as a teacher
# would, not as root: under root a small script that runs it as nobody, for
# whom modes and read-only folders hold (the start folder made nobody's).
as_teacher() {
  local binary=$1
  if [ "$(id -u)" != 0 ]; then
    echo "$binary"
    return
  fi
  command -v setpriv >/dev/null || skip "no setpriv to run the program as another user"
  chmod 777 "$E2E_TMP"  # nobody's way in, and the sanitizers' logs
  chown nobody "$E2E_WORK"
  local runner="$E2E_TMP/as-nobody"
  printf '#!/bin/sh\nexec setpriv --reuid=nobody --regid=nogroup --clear-groups -- %q "$@"\n' \
    "$binary" >"$runner"
  chmod 755 "$runner"
  echo "$runner"
}
