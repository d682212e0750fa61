#!/usr/bin/env bash
# SIGTERM and SIGHUP end the program with 128 + signal and give the terminal back.
source "$(dirname "$0")/lib.sh"

for signal in TERM HUP; do
  start_app "$1"
  wait_for "File Menu-F1"
  kill -"$signal" "$(app_pid)"
  wait_exit
  expected=$((128 + $(kill -l "$signal")))
  [ "$(app_status)" = "$expected" ] || fail "SIG$signal: exit status $(app_status), not $expected"
  expect_terminal_restored
  stop_app
done
