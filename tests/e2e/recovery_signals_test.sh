#!/usr/bin/env bash
# Unsaved work, then the program ended from outside: the window closed
# (SIGHUP), SIGTERM, SIGINT. The next start asks to recover the class, and Yes
# brings it back, still unsaved. After Save, after "don't save" at Quit and
# after a run that changed nothing, no copy is left.
source "$(dirname "$0")/lib.sh"

copies() { ls -A "$E2E_WORK/.marktally/recovery" 2>/dev/null | grep -v '\.prev$' || true; }
# While the program runs, the lock (empty) and the slot made ready for the
# next change are there, the slot holding only the start of a copy on the
# class's files: no whole copy, and no other file with anything in it.
held() {
  local file
  for file in "$E2E_WORK"/.marktally/recovery/*; do
    [ -s "$file" ] || continue
    case $file in *.prev) continue ;; esac
    [ "$(head -c 26 "$file")" = "MKT recovery copy on files" ] || echo "$file"
  done
}

# A saved class with unsaved changes: Smith saved as MATH/ALG1.GP1, then a grade.
start_app "$1"
wait_for "File Menu-F1"
type_text "Smith"; send_keys Enter; type_text "Bob"; send_keys Enter
send_keys F1; wait_for "File Menu"; send_keys Up Up Enter; wait_for "Enter Subject:"
type_text "MATH"; send_keys Enter; wait_for "Grading Period"
type_text "1"; send_keys Enter; wait_for "Enter Class"
type_text "ALG1"; send_keys Enter; wait_for "ALG1.GP1"
wait_gone "Saving"
[ -z "$(held)" ] || fail "a copy is left after Save: $(held)"

# One grade a round, in g1, g2, g3 of Smith's row.
rights="Right Right"
for round in "window 61" "TERM 82" "INT 93"; do
  read -r how grade <<<"$round"
  send_keys Up $rights; type_text "$grade"; send_keys Enter
  rights="$rights Right"
  # Entered, not still in the editor: the program has waited since.
  e2e_poll "$E2E_TIMEOUT" recovery_copy_has "$grade" || fail "grade $grade never reached the copy"
  case $how in
    window) stop_app ;;  # the pane's terminal goes: SIGHUP
    *)
      kill -"$how" "$(app_pid)"
      wait_exit
      stop_app
      ;;
  esac
  [ -n "$(copies)" ] || fail "after $how: no recovery copy"
  start_app "$1"
  wait_for "Marktally"
  send_keys Space
  wait_for "Recover ALG1.GP1 from "
  e2e_screen_has "? (y/n)" || fail "the question lacks (y/n)"
  send_keys y Enter
  wait_for "File Menu-F1"
  wait_for "$grade"
  e2e_screen_has "Smith" || fail "after $how: the name is not back"
  e2e_screen_has "MATH/ALG1.GP1" || fail "after $how: the class file name is not back"
done
for grade in 61 82 93; do e2e_screen_has "$grade" || fail "grade $grade is not back"; done

# Still unsaved after the recovery: Quit asks; "don't save" removes the copy.
send_keys F5
wait_for "Changes Not Saved"
send_keys n Enter
wait_exit
[ -z "$(copies)" ] || fail "a copy is left after don't save: $(copies)"
stop_app

# A run that changes nothing leaves no copy and asks nothing.
start_app "$1"
wait_for "Marktally"
send_keys Space
wait_for "File Menu-F1"
e2e_screen_lacks "Recover" || fail "a question without a copy"
send_keys Down Right Left F5
wait_exit
[ -z "$(copies)" ] || fail "a copy is left after an unchanged run: $(copies)"
