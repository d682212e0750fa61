#!/usr/bin/env bash
# The files named on the command line are the teacher's own: a roster read,
# an export written, by any path a shell would take (the working folder,
# "..", a link), each failure with its reason. Run as root, the program runs
# as nobody, for whom a file of mode 000 cannot be read.
source "$(dirname "$0")/lib.sh"

binary=$(realpath "$1")
binary=$(as_teacher "$binary")

# run ARGS...: the program without a terminal (run_command, lib.sh).
run() { run_command "$binary" "$@"; }

roster=$'Last name,First name\r\nAdams,Amy\r\n'
printf '%s' "$roster" >"$E2E_TMP/f.csv"
printf '%s' "$roster" >"$E2E_WORK/here.csv"
printf '%s' "$roster" >"$E2E_TMP/secret.csv"
chmod 000 "$E2E_TMP/secret.csv"
ln -s ../f.csv "$E2E_WORK/link.csv"
chmod 644 "$E2E_TMP/f.csv" "$E2E_WORK/here.csv"

# path | exit status | standard error
n=0
while IFS='|' read -r path want said; do
  n=$((n + 1))
  run --import-roster "$path" MATH 1 "C$n"
  [ "$status" = "$want" ] || fail "--import-roster $path: exit status $status: $(cat "$err")"
  [ "$(cat "$err")" = "$said" ] || fail "--import-roster $path: $(cat "$err")"
  if [ "$want" = 0 ]; then
    [ -s "$E2E_WORK/MATH/C$n.GP1" ] || fail "--import-roster $path made no class"
  fi
done <<EOF_TABLE
../f.csv|0|
./here.csv|0|
$E2E_TMP/f.csv|0|
$E2E_WORK/../f.csv|0|
link.csv|0|
missing.csv|1|marktally: missing.csv: File not found (53): no such file or folder
nodir/f.csv|1|marktally: nodir/f.csv: Path not found (76): no such file or folder
..|1|marktally: ..: Operation failure (75): is a folder
../secret.csv|1|marktally: ../secret.csv: Operation failure (70): permission denied
EOF_TABLE

# The export, written where the path leads: a link's file, not the link.
ln -s ../linked.csv "$E2E_WORK/out-link.csv"
while IFS='|' read -r path file want said; do
  run --export-csv MATH 1 C1 -o "$path"
  [ "$status" = "$want" ] || fail "-o $path: exit status $status: $(cat "$err")"
  [ "$(cat "$err")" = "$said" ] || fail "-o $path: $(cat "$err")"
  if [ "$want" = 0 ]; then
    grep -q '^1,Adams,Amy' "$file" || fail "-o $path did not write $file"
  fi
done <<EOF_TABLE
../up.csv|$E2E_TMP/up.csv|0|
./here-out.csv|$E2E_WORK/here-out.csv|0|
$E2E_WORK/../abs.csv|$E2E_TMP/abs.csv|0|
out-link.csv|$E2E_TMP/linked.csv|0|
nodir/x.csv||1|marktally: nodir/x.csv: Path not found (76): no such file or folder
..||1|marktally: ..: Operation failure (75): is a folder
/root/x.csv||1|marktally: /root/x.csv: Operation failure (70): permission denied
/dev/full||1|marktally: /dev/full: Disk full (61)
EOF_TABLE
[ -L "$E2E_WORK/out-link.csv" ] || fail "the link written through is no longer a link"

# A read-only file system, where the machine lets the test mount one of its own.
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
  readonly_fs="$E2E_TMP/readonly"
  mkdir "$readonly_fs"
  set +e
  (cd "$E2E_WORK" && unshare -m sh -c 'mount -t tmpfs -o ro tmpfs "$1" && shift && exec "$@"' _ \
    "$readonly_fs" "$binary" --export-csv MATH 1 C1 -o "$readonly_fs/x.csv" </dev/null >"$out" 2>"$err")
  status=$?
  set -e
  [ "$status" = 1 ] || fail "-o on a read-only file system: exit status $status: $(cat "$err")"
  [ "$(cat "$err")" = "marktally: $readonly_fs/x.csv: Operation failure (70): read-only file system" ] ||
    fail "-o on a read-only file system: $(cat "$err")"
fi
echo "PASS"
