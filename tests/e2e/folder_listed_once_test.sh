#!/usr/bin/env bash
# A class read or written in a subject folder of many files lists that folder
# once a read and once a write: the finish of a killed save lists it, and
# the names looked for after that (the side file of student IDs a class
# without them lacks) are found in that listing.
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

# traced ARGS...: the command line under strace, each opening of a folder
# to list it counted in $listings.
traced() {
  run_command strace -f -qq -o "$E2E_TMP/trace" -e trace=openat "$binary" "$@"
  listings=$(grep -cE 'openat\([0-9]+, "\.", [^)]*O_DIRECTORY' "$E2E_TMP/trace" || true)
}
traced --export-csv MATH 1 ALG1
[ "$status" = 0 ] || fail "export: $(cat "$err")"
[ "$listings" = 1 ] || fail "a read of the class listed the folder $listings times"
# A grade import reads the class and writes it back.
traced --import-grades quiz.csv MATH 1 ALG1 --column g1=Quiz --apply
[ "$status" = 0 ] || fail "grade import: $(cat "$err")"
grep -q '"90"' "$MATH/ALG1.GP1" || fail "the grades were not written"
[ "$listings" = 2 ] || fail "a read and a write of the class listed the folder $listings times"
echo "a read and a write list the subject folder once each"
