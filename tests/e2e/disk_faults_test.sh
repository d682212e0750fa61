#!/usr/bin/env bash
# The disk failing under a class: a student ID side file that cannot be read
# whole is never written over unasked (on the command line and on the
# screen), and a rename of a save that fails, whichever it is, leaves the old
# class or the new one whole for the next read.
source "$(dirname "$0")/lib.sh"
command -v strace >/dev/null || skip "no strace"

binary=$(realpath "$1")
MATH="$E2E_WORK/MATH"
# Under strace the leak checker cannot trace the program itself.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

run() { run_command "$@"; }
# faulted FAULT ARGS...: the program with strace's FAULT injected.
faulted() {
  local fault=$1
  shift
  run strace -f -qq -o /dev/null -e inject="$fault" "$binary" "$@"
}
apply() { run "$binary" --import-grades "$1" MATH 1 ALG1 --column g1=Quiz --apply; }
export_class() { run "$binary" --export-csv MATH 1 ALG1; }
side_files() { cat "$MATH/ALG1.ID1" "$MATH/ALG1.IB1" 2>/dev/null | md5sum; }
# Puts the class back as it was before the save under test.
restore() {
  rm -rf "$MATH"
  mkdir "$MATH"
  cp "$E2E_TMP/old/"* "$MATH/"
}

printf 'Last name,First name,ID number,Email address\nAdams,Amy,S-1,amy@school.org\n'"\
"'Baker,Bob,S-2,bob@school.org\nClark,Cy,S-3,cy@school.org\n' >"$E2E_WORK/roster.csv"
printf 'ID number,Last name,First name,Quiz\nS-1,Adams,Amy,90\nS-2,Baker,Bob,80\nS-3,Clark,Cy,70\n' >"$E2E_WORK/quiz1.csv"
printf 'ID number,Last name,First name,Quiz\nS-1,Adams,Amy,60\nS-2,Baker,Bob,65\nS-3,Clark,Cy,75\n' >"$E2E_WORK/quiz2.csv"
run "$binary" --import-roster roster.csv MATH 1 ALG1
[ "$status" = 0 ] || fail "roster import: $(cat "$err")"
apply quiz1.csv
[ "$status" = 0 ] || fail "first grades: $(cat "$err")"
# The class before the save under test (with backups), and its export after that save.
mkdir "$E2E_TMP/old"
cp "$MATH"/ALG1.* "$E2E_TMP/old/"
export_class
cp "$out" "$E2E_TMP/old.csv"
apply quiz2.csv
export_class
cp "$out" "$E2E_TMP/new.csv"
cmp -s "$E2E_TMP/old.csv" "$E2E_TMP/new.csv" && fail "the second grades changed nothing"
cp "$MATH/ALG1.ID1" "$E2E_TMP/new.ID1"

# --- A side file not read whole, on the command line -------------------------
damaged=$'marktally student ids 1\n1\tS-1\tamy@school.org\nnot a line of ours\n3\tS-3\tcy@school.org\n'
# The openat of the side file when a grades import reads the class.
side_file_open() {
  run strace -f -qq -o "$E2E_TMP/trace" -e trace=openat "$binary" --import-grades quiz2.csv \
    MATH 1 ALG1 --column g1=Quiz
  grep -n '"ALG1.ID1"' "$E2E_TMP/trace" | head -1 | cut -d: -f1
}
# A side file made unreadable by its mode: root reads it anyway, so as root
# the program runs as nobody.
teacher=("$binary")
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  chmod 777 "$E2E_TMP"
  teacher=(setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$binary")
fi
for fault in damaged eio mode; do
  restore
  [ "$fault" = damaged ] && printf '%s' "$damaged" >"$MATH/ALG1.ID1"
  if [ "$fault" = mode ]; then
    [ "$(id -u)" != 0 ] || [ "${#teacher[@]}" -gt 1 ] || continue
    [ "$(id -u)" != 0 ] || chown -R nobody "$E2E_WORK"
    chmod 000 "$MATH/ALG1.ID1"
  fi
  before=$(side_files)
  when=$(side_file_open)
  [ -n "$when" ] || fail "$fault: the side file is never opened"
  # Two saves, so a backup made of the side file would show too.
  for save in 2 1; do
    if [ "$fault" = eio ]; then
      faulted "openat:error=EIO:when=$when" --import-grades quiz$save.csv MATH 1 ALG1 \
        --column g1=Quiz --apply
    elif [ "$fault" = mode ]; then
      run "${teacher[@]}" --import-grades quiz$save.csv MATH 1 ALG1 --column g1=Quiz --apply
    else
      apply quiz$save.csv
    fi
    [ "$status" = 0 ] || fail "$fault, save $save: exit status $status: $(cat "$err")"
    grep -qx 'marktally: ALG1.ID1 kept as it was: not read whole' "$err" ||
      fail "$fault, save $save: no warning: $(cat "$err")"
    grep -qx written "$out" || fail "$fault, save $save: the grades were not written"
    [ "$(side_files)" = "$before" ] || fail "$fault, save $save: the side file or its backup changed"
  done
  [ "$fault" != mode ] || [ "$(stat -c %a "$MATH/ALG1.ID1")" = 0 ] || fail "mode: the side file's mode changed"
done

# --- Every rename of a save failing in turn, on the command line -------------
# The journal's own rename is the first; the class's files follow.
for when in 1 2 3 4 5 6 7; do
  restore
  faulted "renameat:error=EIO:when=$when" --import-grades quiz2.csv MATH 1 ALG1 --column g1=Quiz --apply
  [ "$status" = 1 ] || fail "rename $when: exit status $status"
  if [ "$when" = 1 ]; then
    grep -qx 'marktally: nothing written' "$err" || fail "rename $when: $(cat "$err")"
    expected=old
  else
    grep -q 'input/output error' "$err" || fail "rename $when does not say why: $(cat "$err")"
    grep -q 'nothing written' "$err" && fail "rename $when says nothing was written"
    expected=new
  fi
  export_class
  [ "$status" = 0 ] || fail "rename $when: the class does not read: $(cat "$err")"
  cmp -s "$out" "$E2E_TMP/$expected.csv" || fail "rename $when: the class is not the $expected one"
  if [ "$expected" = new ]; then
    cmp -s "$MATH/ALG1.ID1" "$E2E_TMP/new.ID1" || fail "rename $when: the side file is not the new one"
  fi
  [ -z "$(find "$MATH" -name '.mkt+save+*' -o -name '.mkt+ALG1*')" ] ||
    fail "rename $when: staged files or a journal left after the next read"
done

# --- On the screen -----------------------------------------------------------
load_class() { file_action 1 MATH 1 ALG1; wait_for "${1:-Adams}"; }
# From the first last name to the first grade.
to_first_grade() { send_keys Right Right; wait_for "Test/Assignmt: Quiz"; }
# A grade typed over the first grade of Adams, where the cursor is after
# load_class: its first key asks, y and Enter answer, then the rest of the
# grade is typed; Up brings the cursor back from Baker.
change_grade() {
  type_text "${1:0:1}"; wait_for "Field Not Empty"
  send_keys y Enter; wait_gone "Field Not Empty"
  type_text "${1:1}"; send_keys Enter
  wait_for "Adams          Amy             $1  $1"
  send_keys Up
}
question="ALG1.ID1 not read whole, write it anew (y/n)? "

restore
printf '%s' "$damaged" >"$MATH/ALG1.ID1"
before=$(side_files)
start_past_title "$binary"; load_class "ALG1.ID1: student IDs not"
send_keys Space; wait_gone "ALG1.ID1: student IDs not"; to_first_grade
for answer in "n Enter" Escape; do
  change_grade 4$((RANDOM % 10))
  save_file; wait_for "$question"
  # shellcheck disable=SC2086
  send_keys $answer; wait_gone "$question"; wait_gone "Saving "
  [ "$(side_files)" = "$before" ] || fail "answered $answer: the side file or its backup changed"
done
# Yes writes the IDs the class holds: the good lines, and nothing of the damaged one.
change_grade 55
save_file; wait_for "$question"; send_keys y Enter; wait_gone "$question"; wait_gone "Saving "
printf 'marktally student ids 1\n1\tS-1\tamy@school.org\n3\tS-3\tcy@school.org\n' |
  cmp -s - "$MATH/ALG1.ID1" || fail "yes did not write the IDs the class holds: $(cat "$MATH/ALG1.ID1")"
send_keys F5; wait_exit; stop_app

# Every rename of the screen's Save failing in turn, the program attached to
# just before it: the problem box, and the class the old or the new one whole.
if can_attach; then
  for when in 1 3 4 5 7; do
    restore
    rm -rf "$E2E_WORK/.marktally"
    start_past_title "$binary"; load_class; to_first_grade
    change_grade 33
    attach_strace "$(app_pid)" -e inject="renameat:error=EIO:when=$when"
    save_file
    wait_for "PROBLEM"
    send_keys Space; wait_gone "PROBLEM"
    detach_strace
    send_keys F5; wait_for "Changes Not Saved"; send_keys n Enter; wait_exit; stop_app
    export_class
    [ "$status" = 0 ] || fail "screen, rename $when: the class does not read: $(cat "$err")"
    # The journal's own rename failing writes nothing; any later one leaves
    # the save for the next read to finish.
    if [ "$when" = 1 ]; then
      cmp -s "$out" "$E2E_TMP/old.csv" || fail "screen, rename 1: not the old class: $(cat "$out")"
    else
      grep -q '^1,Adams,Amy,33,33' "$out" || fail "screen, rename $when: not the new class: $(cat "$out")"
    fi
  done
fi
echo "disk faults: side files kept, no save torn"
