#!/usr/bin/env bash
# The real program killed at random moments of Save File, each time followed
# by a fresh start and Load File: the class and its backups are always all
# from before the save or all from after it, and the load shows that class.
source "$(dirname "$0")/lib.sh"

KILLS=${KILLS:-24}
MATH="$E2E_WORK/MATH"

load_class() { file_action 1 MATH 1 ALG1; wait_for "Smith"; }
four_files() { cat "$MATH/ALG1.GP1" "$MATH/ALG1.CF1" "$MATH/ALG1.BK1" "$MATH/ALG1.CB1" | md5sum; }

# The class saved twice, so all four files exist: the state before each save.
start_past_title "$1"
type_text "Smith"; send_keys Enter
send_keys F1; wait_for "File Menu"; send_keys Up Up Enter
wait_for "Enter Subject:"; type_text "MATH"; send_keys Enter
wait_for "Enter Grading Period"; type_text "1"; send_keys Enter
wait_for "Enter Class"; type_text "ALG1"; send_keys Enter
wait_gone "Saving "; wait_for "Saved ALG1.GP1"
save_file; wait_gone "Saving "
send_keys F5; wait_exit; stop_app
mkdir "$E2E_TMP/before"; cp "$MATH"/ALG1.* "$E2E_TMP/before/"
before=$(four_files)

# One whole save of the change, for the state after it.
start_past_title "$1"; load_class
send_keys Down; type_text "Adams"; send_keys Enter; wait_for "Adams"
save_file; wait_gone "Saving "
send_keys F5; wait_exit; stop_app
after=$(four_files)
[ "$before" != "$after" ] || fail "the save changed nothing"

saw_before=0 saw_after=0 journals=0
for i in $(seq "$KILLS"); do
  rm -f "$MATH"/ALG1.* "$MATH"/.mkt+ALG1.* "$MATH"/.mkt+save+*; cp "$E2E_TMP"/before/ALG1.* "$MATH/"
  start_past_title "$1"; load_class
  send_keys Down; type_text "Adams"; send_keys Enter; wait_for "Adams"
  pid=$(app_pid)
  save_file
  # The random moment of the kill: anywhere from before the save to after it.
  sleep "0.0$(printf %02d $((RANDOM % 12)))"
  kill -KILL "$pid"
  wait_exit; stop_app
  [ -e "$MATH/.mkt+save+ALG1.GP1" ] && journals=$((journals + 1))
  # The unsaved Adams is in a recovery copy; this test is about the class files.
  rm -rf "$E2E_WORK/.marktally"

  start_past_title "$1"; load_class
  now=$(four_files)
  if [ "$now" = "$before" ]; then
    saw_before=$((saw_before + 1))
    e2e_screen_lacks "Adams" || fail "kill $i: the files are of before the save, the screen is not"
  elif [ "$now" = "$after" ]; then
    saw_after=$((saw_after + 1))
    e2e_screen_has "Adams" || fail "kill $i: the files are of after the save, the screen is not"
  else
    fail "kill $i: the class files are a mix of two saves"
  fi
  left=$(ls -A "$MATH" | grep '^\.' | grep -v '^\.mkt+lock+ALG1.GP1$' || true)
  [ -z "$left" ] || fail "kill $i: left behind after the load: $left"
  send_keys F5; wait_exit; stop_app
done
echo "$KILLS kills of the real program: $saw_before before the save, $saw_after after it," \
  "$journals left a journal that the load finished; 0 mixed, 0 lost"
