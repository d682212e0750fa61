#!/usr/bin/env bash
# Grades in from a learning platform's own export and out in its layout, from
# the shell: the exit status and what standard output and standard error say.
source "$(dirname "$0")/lib.sh"

binary=$(realpath "$1")
fixtures=$(cd "$(dirname "$0")/../fixtures/exchange" && pwd)

# run ARGS...: the program without a terminal (run_command, lib.sh).
run() { run_command "$binary" "$@"; }

run --import-roster "$fixtures/rosters/participants.csv" MATH 3 ALG1
[ "$status" = 0 ] || fail "import-roster: status $status: $(cat "$err")"

# The export's "-" cells are no grade: the dry run and --apply both exit 0.
moodle="$fixtures/moodle_grade_export.csv"
columns=(--column g1="Quiz 1" --column g2="Quiz 2")
run --import-grades "$moodle" MATH 3 ALG1 "${columns[@]}"
[ "$status" = 0 ] || fail "dry run of the Moodle export: status $status: $(cat "$err")"
grep -qx 'column "Quiz: Quiz 1 (Real)" -> g1 (Percent)' "$out" || fail "heading: $(cat "$out")"
grep -qx 'g2, row 2 Baker, Bob: 85' "$out" && fail "a \"-\" became a grade: $(cat "$out")"
grep -qx '1 cells with no grade in the file ("-" or empty): left as they are' "$out" ||
  fail "no count of the cells without a grade: $(cat "$out")"
run --import-grades "$moodle" MATH 3 ALG1 "${columns[@]}" --apply
[ "$status" = 0 ] || fail "--apply of the Moodle export: status $status: $(cat "$err")"
[ "$(tail -1 "$out")" = written ] || fail "--apply: $(cat "$out")"

# A value that does not fit is named and skipped, the rest goes in, and the
# status says so.
printf 'ID number,Quiz 1\nS-1001,abc\nS-1002,77\n' >"$E2E_TMP/quiz.csv"
for apply in "" --apply; do
  run --import-grades "$E2E_TMP/quiz.csv" MATH 3 ALG1 $apply
  [ "$status" = 1 ] || fail "a value skipped ($apply): status $status"
  grep -qx 'line 2, column "Quiz 1": "abc" does not fit g1 (Percent): skipped' "$out" ||
    fail "the value skipped is not named ($apply): $(cat "$out")"
  grep -qx 'marktally: .*quiz.csv: 1 value skipped (named in the report): they do not fit their columns' "$err" ||
    fail "standard error ($apply): $(cat "$err")"
done
run --export-csv MATH 3 ALG1
grep -q '^2,Baker,Bob,[0-9]*,77,' "$out" || fail "the value that fits did not go in: $(cat "$out")"

# Out in Moodle's layout: the students it cannot match are named.
printf 'Last name,First name\nNunez,Jose\n' >"$E2E_TMP/names.csv"
run --import-roster "$E2E_TMP/names.csv" MATH 3 GEOM
run --export-csv MATH 3 GEOM --for moodle
[ "$status" = 0 ] || fail "--for moodle: status $status: $(cat "$err")"
[ "$(cat "$err")" = "marktally: GEOM: 1 student has no ID number or e-mail; Moodle cannot match them: Nunez, Jose" ] ||
  fail "--for moodle: $(cat "$err")"
