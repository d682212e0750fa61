#!/usr/bin/env bash
# The options: help, version and bad usage; a roster imported, loaded and
# graded on the screen, then exported; refusals that write nothing; the
# manual page; make install.
source "$(dirname "$0")/lib.sh"

binary=$(realpath "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)

# run ARGS...: the program without a terminal (run_command, lib.sh).
run() { run_command "$binary" "$@"; }

run --help
[ "$status" = 0 ] || fail "--help exit status $status"
grep -q '^Usage: marktally' "$out" || fail "--help does not show the usage"
grep -q -- '--export-csv SUBJECT PERIOD CLASS' "$out" || fail "--help does not name --export-csv"
[ ! -s "$err" ] || fail "--help wrote to standard error"

run --version
[ "$status" = 0 ] || fail "--version exit status $status"
[ "$(cat "$out")" = "marktally 1.3" ] || fail "--version shows: $(cat "$out")"

# A full disk on standard output is a failure, said so.
for option in --help --version; do
  set +e
  env -u TERM "$binary" "$option" >/dev/full 2>"$err"
  status=$?
  set -e
  [ "$status" = 1 ] || fail "$option >/dev/full: exit status $status"
  [ "$(cat "$err")" = "marktally: cannot write to standard output" ] || fail "$option >/dev/full: $(cat "$err")"
done

for bad in "--bogus" "-x" "stray" "--export-csv MATH 3" "--export-csv MATH 3 ALG1 -o" \
  "--import-roster names.csv MATH 3" "--version extra" "--help me" "--export-csv MATH 9 ALG1" \
  "--import-roster names.csv MATH 3 ALGEBRA101" "--import-grades g.csv MATH 0 ALG1"; do
  # shellcheck disable=SC2086
  run $bad
  [ "$status" = 2 ] || fail "'$bad' exit status $status"
  [ ! -s "$out" ] || fail "'$bad' wrote to standard output"
  grep -q '^Usage: marktally' "$err" || fail "'$bad' shows no usage on standard error"
done

run --export-csv MATH 3 ALG1
[ "$status" = 1 ] || fail "export of a missing class: exit status $status"
[ "$(cat "$err")" = "marktally: MATH does not exist" ] || fail "missing class: $(cat "$err")"
[ ! -s "$out" ] || fail "missing class: something on standard output"

# Refusals leave the start folder as it was.
printf 'Last name,First name\r\n' >"$E2E_WORK/big.csv"
for i in $(seq 1 41); do printf 'Student%s,A\r\n' "$i" >>"$E2E_WORK/big.csv"; done
printf 'Adams,Amy\n王,Wei\n' >"$E2E_WORK/wide.csv"
printf 'Abcdefghijklmnop,Amy\n' >"$E2E_WORK/long.csv"
before=$(cd "$E2E_WORK" && find . | sort)
for csv in big wide; do
  run --import-roster "$csv.csv" MATH 3 ALG1
  [ "$status" = 1 ] || fail "$csv.csv: exit status $status"
  grep -q "^marktally: $csv.csv, line [0-9]*: " "$err" || fail "$csv.csv: no line named: $(cat "$err")"
  [ "$(cd "$E2E_WORK" && find . | sort)" = "$before" ] || fail "$csv.csv: something was written"
done
run --import-roster big.csv MATH 3 ALG1
[ "$(head -1 "$err")" = "marktally: big.csv, line 42: more than 40 students" ] ||
  fail "the 41st student is not named: $(cat "$err")"

printf '\xEF\xBB\xBFLast name,First name\r\nNúñez,José\r\n"O'"'"'Brien, Jr.",Ann\r\n' >"$E2E_WORK/names.csv"
run --import-roster names.csv Math 3 Alg1
[ "$status" = 0 ] || fail "import: exit status $status: $(cat "$err")"
[ -s "$E2E_WORK/Math/Alg1.GP3" ] && [ -s "$E2E_WORK/Math/Alg1.CF3" ] || fail "import wrote no class"
# The same list on the class that now exists: every student matched, nothing written.
before=$(cd "$E2E_WORK" && find . -type f ! -name '.mkt+lock+*' -exec md5sum {} + | sort)
run --import-roster names.csv MATH 3 ALG1
[ "$status" = 0 ] || fail "roster on an existing class: status $status: $(cat "$err")"
grep -qx 'line 2: row 1 Núñez, José (by name)' "$out" &&
  grep -qx 'nothing written: --apply writes it' "$out" || fail "roster dry run: $(cat "$out")"
[ "$(cd "$E2E_WORK" && find . -type f ! -name '.mkt+lock+*' -exec md5sum {} + | sort)" = "$before" ] ||
  fail "the roster dry run wrote"
# A name too long for the class is cut, and said so in one line.
run --import-roster long.csv Math 3 Long
[ "$status" = 0 ] || fail "long.csv: exit status $status: $(cat "$err")"
[ "$(grep -c 'long.csv, line 1: last name' "$err")" = 1 ] &&
  grep -qF 'marktally: long.csv, line 1: last name "Abcdefghijklmnop" is longer than 15 characters: cut to "Abcdefghijklmno"' "$err" ||
  fail "long.csv: $(cat "$err")"
run --export-csv Math 3 Long
grep -q '^1,Abcdefghijklmno,Amy,' "$out" || fail "long.csv: the class holds $(cat "$out")"
# The school's list into that class: an ID filled in, a late student added.
printf 'Last name,First name,Student ID\nAbcdefghijklmno,Amy,S-1\nBaker,Bob,S-2\n' >"$E2E_WORK/school.csv"
run --import-roster school.csv Math 3 Long --apply
[ "$status" = 0 ] && grep -qx 'line 3: row 2 Baker, Bob (new): ID S-2' "$out" &&
  grep -qx 'written' "$out" || fail "roster --apply: status $status: $(cat "$out" "$err")"
run --export-csv Math 3 Long --for moodle
grep -q '^Amy,Abcdefghijklmno,S-1,' "$out" && grep -q '^Bob,Baker,S-2,' "$out" ||
  fail "roster --apply wrote: $(cat "$out")"

# The imported class in the program: load it, grade, save.
start_app "$binary"
wait_for "File Menu-F1"
send_keys F1; wait_for "File Menu"
send_keys Down Enter
wait_for "Enter Subject:"; type_text "MATH"; send_keys Enter
wait_for "Enter Grading Period"; type_text "3"; send_keys Enter
wait_for "Enter Class"; type_text "ALG1"; send_keys Enter
wait_for "Núñez"
row 5 | grep -qF "José" || fail "the first name was not imported"
row 6 | grep -qF "O'Brien, Jr.   Ann" || fail "the second student was not imported"
# While the program holds the class, a roster is shown but not written.
before=$(cd "$E2E_WORK" && find . -type f ! -name '.mkt+lock+*' -exec md5sum {} + | sort)
run --import-roster school.csv MATH 3 ALG1 --apply
[ "$status" = 1 ] && grep -q 'in use elsewhere' "$err" || fail "roster --apply on an open class: $status $(cat "$err")"
[ "$(cd "$E2E_WORK" && find . -type f ! -name '.mkt+lock+*' -exec md5sum {} + | sort)" = "$before" ] ||
  fail "roster --apply on an open class wrote"
send_keys Right Right; type_text "90"; send_keys Enter
wait_for "Class Ave: 90.0"
send_keys F1; wait_for "File Menu"
send_keys Down Down Enter
wait_for "Alg1.GP3"
wait_gone "Saving "
send_keys F5
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status)"

run --export-csv math 3 alg1
[ "$status" = 0 ] || fail "export: exit status $status: $(cat "$err")"
expected=$'Row,Last name,First name,Average,g1 (Percent)\r\n1,Núñez,José,90,90\r\n2,"O\'Brien, Jr.",Ann,,\r\n'
[ "$(cat "$out"; echo .)" = "$expected." ] || fail "export: $(od -c "$out" | head -20)"
run --export-csv math 3 alg1 -o "$E2E_TMP/alg1.csv"
[ "$status" = 0 ] && [ ! -s "$out" ] || fail "export -o: status $status"
[ "$(cat "$E2E_TMP/alg1.csv"; echo .)" = "$expected." ] || fail "export -o wrote something else"

# -o at a file the program keeps, by any path and in any letter case: refused,
# nothing written.
ln -s "$E2E_WORK/Math/Alg1.CF3" "$E2E_TMP/columns.csv"
ln -s "$E2E_WORK/Math" "$E2E_TMP/subject"
kept() { (cd "$E2E_WORK" && find . -exec sh -c 'echo "$1 $(md5sum <"$1" 2>/dev/null)"' _ {} \; | sort); }
before=$(kept)
for target in Math/Alg1.GP3:Math/Alg1.GP3 Math/alg1.gp3:Math/alg1.gp3 Math/Alg1.CF3:Math/Alg1.CF3 \
  Math/Alg1.BK3:Math/Alg1.BK3 Math/Alg1.CB3:Math/Alg1.CB3 Math/ALG1.ID3:Math/ALG1.ID3 \
  Math/Alg1.IB3:Math/Alg1.IB3 Math/.mkt+lock+ALG1.GP3:Math/.mkt+lock+ALG1.GP3 \
  @XMKT.CFG:@XMKT.CFG ./@xmkt.cfg:@xmkt.cfg "$E2E_WORK/Math/../Math/Alg1.GP3:Math/Alg1.GP3" \
  "$E2E_TMP/columns.csv:Math/Alg1.CF3" "$E2E_TMP/subject/Alg1.BK3:Math/Alg1.BK3"; do
  run --export-csv math 3 alg1 -o "${target%:*}"
  [ "$status" = 1 ] || fail "-o ${target%:*}: exit status $status"
  [ "$(cat "$err")" = "marktally: refusing to write over a class file: ${target##*:}" ] ||
    fail "-o ${target%:*}: $(cat "$err")"
  [ "$(kept)" = "$before" ] || fail "-o ${target%:*} changed the start folder"
done
# Nor anything in the program's own folder, where the recovery copies are.
mkdir -p "$E2E_WORK/.marktally/recovery"
before=$(kept)
for target in .marktally/recovery/new-1-2.0 .marktally/x.csv "$E2E_WORK/.marktally/recovery/a"; do
  run --export-csv math 3 alg1 -o "$target"
  [ "$status" = 1 ] || fail "-o $target: exit status $status"
  [ "$(cat "$err")" = "marktally: refusing to write in .marktally: ${target#"$E2E_WORK/"}" ] ||
    fail "-o $target: $(cat "$err")"
  [ "$(kept)" = "$before" ] || fail "-o $target changed the start folder"
done
run --export-csv math 3 alg1 -o Math/alg1.csv
[ "$status" = 0 ] && [ -s "$E2E_WORK/Math/alg1.csv" ] || fail "-o Math/alg1.csv: status $status"

# Standard output, a pipe and a device by name are written to, not replaced.
run --export-csv math 3 alg1 -o /dev/stdout
[ "$status" = 0 ] || fail "export -o /dev/stdout: status $status: $(cat "$err")"
[ "$(cat "$out"; echo .)" = "$expected." ] || fail "export -o /dev/stdout wrote something else"
mkfifo "$E2E_TMP/pipe"
cat "$E2E_TMP/pipe" >"$E2E_TMP/piped" &
reader=$!
run --export-csv math 3 alg1 -o "$E2E_TMP/pipe"
wait "$reader"
[ "$status" = 0 ] || fail "export -o FIFO: status $status: $(cat "$err")"
[ "$(cat "$E2E_TMP/piped"; echo .)" = "$expected." ] || fail "export -o FIFO wrote something else"
run --export-csv math 3 alg1 -o /dev/null
[ "$status" = 0 ] && [ -c /dev/null ] || fail "export -o /dev/null: status $status"

# A platform's layout for a class without IDs: by name, with a warning.
run --export-csv math 3 alg1 --for moodle
[ "$status" = 0 ] || fail "export --for moodle: status $status"
grep -q '^First name,Last name,ID number,Email address,g1' "$out" || fail "--for moodle: $(cat "$out")"
grep -q 'Moodle cannot match them' "$err" || fail "--for moodle without IDs gave no warning"

# Grades in: the dry run writes nothing, --apply writes.
printf 'Last name,First name,Quiz\nNunez,Jose,75\n' >"$E2E_TMP/quiz.csv"
before=$(cd "$E2E_WORK" && find . -type f ! -name '.mkt+lock+*' -exec md5sum {} + | sort)
run --import-grades "$E2E_TMP/quiz.csv" math 3 alg1 --column g2=Quiz
[ "$status" = 0 ] || fail "import-grades dry run: status $status: $(cat "$err")"
grep -q '^g2, row 1 Núñez, José: 75$' "$out" || fail "import-grades dry run: $(cat "$out")"
after=$(cd "$E2E_WORK" && find . -type f ! -name '.mkt+lock+*' -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "the dry run wrote"
run --import-grades "$E2E_TMP/quiz.csv" math 3 alg1 --column g2=Quiz --apply
[ "$status" = 0 ] || fail "import-grades --apply: status $status: $(cat "$err")"
run --export-csv math 3 alg1
grep -q '^Row,Last name,First name,Average,g1 (Percent),Quiz (Percent)' "$out" ||
  fail "the imported column: $(cat "$out")"

# The manual page renders without a warning.
warnings=$(groff -man -ww -z "$root/doc/marktally.1" 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
if command -v man >/dev/null; then
  page=$(MANWIDTH=80 man -l "$root/doc/marktally.1" 2>"$err")
  [ ! -s "$err" ] || fail "man -l: $(cat "$err")"
  for section in SYNOPSIS OPTIONS KEYS FILES PRINTING RECOVERY "EXIT STATUS"; do
    grep -q "^$section" <<<"$page" || fail "the manual page has no $section"
  done
fi

# make install of the program under test through cmake --install: stripped,
# with its manual page and copyright; make uninstall takes them away again.
dest="$E2E_TMP/dest"
build=$(dirname "$binary")
make -s -C "$root" install DESTDIR="$dest" PREFIX=/opt/mt BUILD="$build" >/dev/null
installed="$dest/opt/mt/bin/marktally"
[ -x "$installed" ] || fail "make install did not install the program"
[ "$("$installed" --version)" = "marktally 1.3" ] || fail "the installed program does not run"
! readelf -S "$installed" | grep -q '\.symtab' || fail "the installed program is not stripped"
cmp -s <(gzip -dc "$dest/opt/mt/share/man/man1/marktally.1.gz") "$root/doc/marktally.1" ||
  fail "make install did not install the manual page"
[ -s "$dest/opt/mt/share/doc/marktally/copyright" ] || fail "make install did not install the copyright"
make -s -C "$root" uninstall DESTDIR="$dest" BUILD="$build" >/dev/null
[ -z "$(find "$dest" -type f)" ] || fail "make uninstall left: $(find "$dest" -type f)"
