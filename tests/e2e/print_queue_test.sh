#!/usr/bin/env bash
# The system printer through a real print queue: a scheduler of the test's
# own (cupsd with a private configuration folder and socket), a raw queue and
# a queue with the PDF driver, each job caught in a file by a small backend.
# What the teacher sees for each state of the queue, and what comes out.
source "$(dirname "$0")/lib.sh"

for tool in cupsd lpadmin lp lpstat lpoptions cupsenable cupsdisable cupsaccept cupsreject \
  pdfinfo pdftotext; do
  command -v "$tool" >/dev/null || skip "no $tool here (the print system's packages are not installed)"
done
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
[ -r "$ppd" ] && [ -x /usr/lib/cups/filter/texttopdf ] || skip "no PDF driver (cups-filters)"

# Filters run as the scheduler's own user, so the folder must be open to it.
cups=$(mktemp -d /tmp/marktally-cups.XXXXXX)
on_exit rm -rf "$cups"
chmod 755 "$cups"
mkdir -p "$cups"/{etc,spool/tmp,cache,run,log,out,home,bin/backend}
chmod 777 "$cups/out"
for part in filter daemon cgi-bin notifier monitor driver; do
  ln -s "/usr/lib/cups/$part" "$cups/bin/$part"
done
cat >"$cups/bin/backend/capture" <<'EOF'
#!/bin/sh
# Each job into a file of its own: the device URI's path, "-", the job id.
[ $# -eq 0 ] && { echo 'file capture "Unknown" "Capture"'; exit 0; }
out=${DEVICE_URI#capture:}
if [ -n "$6" ]; then cat "$6"; else cat; fi >"$out.part-$1" && mv "$out.part-$1" "$out-$1"
EOF
chmod 755 "$cups/bin/backend/capture"
cat >"$cups/etc/cups-files.conf" <<EOF
ServerRoot $cups/etc
ServerBin $cups/bin
RequestRoot $cups/spool
TempDir $cups/spool/tmp
CacheDir $cups/cache
StateDir $cups/run
ErrorLog $cups/log/error_log
AccessLog $cups/log/access_log
PageLog $cups/log/page_log
SystemGroup root
FileDevice Yes
EOF
cat >"$cups/etc/cupsd.conf" <<EOF
Listen $cups/run/cups.sock
LogLevel info
Browsing Off
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

cupsd -f -c "$cups/etc/cupsd.conf" -s "$cups/etc/cups-files.conf" >"$cups/log/cupsd" 2>&1 &
cupsd_pid=$!
stop_cupsd() {
  [ -n "$cupsd_pid" ] || return 0
  kill "$cupsd_pid" 2>/dev/null
  wait "$cupsd_pid" 2>/dev/null
  cupsd_pid=
}
on_exit stop_cupsd

# The tools here and the program see only this scheduler and no one's defaults.
export CUPS_SERVER="$cups/run/cups.sock" CUPS_SERVERROOT="$cups/etc" HOME="$cups/home" LC_ALL=C
unset LPDEST PRINTER
scheduler_up() { [ "$(lpstat -r 2>/dev/null)" = "scheduler is running" ]; }
# A scheduler that cannot run here ends at once; a slow one gets the deadline.
up_or_ended() { scheduler_up || ! kill -0 "$cupsd_pid" 2>/dev/null; }
e2e_poll "$E2E_TIMEOUT" up_or_ended && scheduler_up ||
  skip "cupsd cannot run here: $(cat "$cups/log/cupsd" "$cups/log/error_log" 2>/dev/null | tail -3)"
lpadmin -p lab -E -v "capture:$cups/out/lab" -m raw 2>/dev/null
lpadmin -p pdf -E -v "capture:$cups/out/pdf" -P "$ppd" 2>/dev/null

jobs_out() { [ "$(find "$cups/out" -name "$1-*" ! -name '*.part-*' | wc -l)" -ge "$2" ]; }
# wait_job QUEUE N: until the queue's Nth job has come out; prints its file.
wait_job() {
  e2e_poll "$E2E_TIMEOUT" jobs_out "$1" "$2" || fail "job $2 of $1 did not come out"
  find "$cups/out" -name "$1-*" ! -name '*.part-*' -printf '%T@ %p\n' | sort -n | tail -1 |
    cut -d' ' -f2
}

# A full class, one grade in it.
{
  echo "Last name,First name"
  for i in $(seq 1 40); do echo "Student$i,Pat"; done
} >"$E2E_WORK/full.csv"
(cd "$E2E_WORK" && "$1" --import-roster full.csv MATH 1 FULL) || fail "no class to print"

E2E_APP_ENV=(-u LPDEST -u PRINTER)
start_app "$1"
wait_for "File Menu-F1"
send_keys F1; wait_for "File Menu"
send_keys Down Enter
wait_for "Enter Subject:"; type_text "MATH"; send_keys Enter
wait_for "Enter Grading Period"; type_text "1"; send_keys Enter
wait_for "Enter Class"; type_text "FULL"; send_keys Enter
wait_for "Student20"
send_keys Right Right; type_text "90"; send_keys Enter
wait_for "Class Ave: 90.0"

# choose_port N, choose_type N: the Nth line of Select Port / Select Printer.
choose() {
  send_keys F2; wait_for "Print Menu"
  local i
  for ((i = 1; i < $1; i++)); do send_keys Down; done
  send_keys Enter; wait_for "$2"
  for ((i = 1; i < $3; i++)); do send_keys Down; done
  send_keys Enter; wait_gone "$2"
}
choose_port() { choose 3 "Select Port" "$1"; }
choose_type() { choose 4 "Select Printer" "$1"; }
print_report() {  # 1 the class list, 2 the grades
  send_keys F2; wait_for "Print Menu"
  [ "$1" = 1 ] || send_keys Down
  send_keys Enter
}
# expect_problem CODE WORDS: the box, the queue's words under it, then back.
expect_problem() {
  wait_for "PROBLEM  $1"
  row 25 | grep -qF -- "$2" || fail "the bottom row does not say: $2"
  send_keys Space
  wait_gone "PROBLEM  $1"
  row 25 | grep -qF "File: " || fail "the status line does not show the file again"
  row 25 | grep -qF "Test/Assignmt:" || fail "the right half of the bottom row did not come back"
}

# The report as a file first, to compare with what the queue gets.
choose_port 7
print_report 1
wait_for "classlist-$(date +%Y-%m-%d).prn"
report=$(find "$E2E_WORK" -name 'FULL-P1-classlist-*.prn')

choose_port 6
print_report 1
expect_problem 68 "lp: Error - No default destination."

lpadmin -d lab
print_report 1
wait_for "Sent to printer lab"
cmp -s "$(wait_job lab 1)" "$report" || fail "the raw queue did not get the report's bytes unchanged"

cupsdisable lab
print_report 1
wait_for "Queued on lab (the printer is stopped)"
[ "$(lpstat -o lab | wc -l)" = 1 ] || fail "the job does not wait on the stopped queue"
cupsenable lab
wait_job lab 2 >/dev/null

cupsreject lab
print_report 1
expect_problem 25 'lp: Destination "lab" is not accepting jobs.'
cupsaccept lab

# Plain text through the driver's text filter: every line of the grades
# report on one line of the page, one sheet a page, none blank.
expect_plain_grades() {
  local pdf=$1
  [ "$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')" = 1 ] || fail "the grades page is not one sheet"
  # The filter's font maps its glyphs privately: a rule is 108 of one character.
  pdftotext -layout "$pdf" - | sed 's/^ *//; s/ *$//' >"$E2E_TMP/grades.txt"
  rules=$(grep -cE '^(.)\1{107}$' "$E2E_TMP/grades.txt" || true)
  [ "$rules" = 42 ] || fail "$rules of the 42 rules on one line; $(awk '{print length}' "$E2E_TMP/grades.txt" | sort -n | uniq -c | tr '\n' ' ')"
}

# The printer's codes to a queue with a driver: sent as plain text, the codes
# left out, and the status line says so until the next key.
lpadmin -d pdf
print_report 2
wait_for "Sent as plain text: the queue has a driver"
expect_plain_grades "$(wait_job pdf 1)"
send_keys Down
wait_gone "Sent as plain text"
row 25 | grep -qF "Test/Assignmt:" || fail "the right half of the bottom row did not come back"
send_keys Up

choose_type 8
print_report 2
wait_for "Sent to printer pdf"
expect_plain_grades "$(wait_job pdf 2)"
print_report 1
wait_for "Sent to printer pdf"
[ "$(pdfinfo "$(wait_job pdf 3)" | awk '/^Pages:/ {print $2}')" = 1 ] ||
  fail "the class list of a full class is not one sheet"
stop_app

# A destination that does not exist, then no scheduler at all.
E2E_APP_ENV=(-u LPDEST PRINTER=nosuch)
start_app "$1"
wait_for "Recover FULL.GP1"
send_keys n Enter
wait_for "File Menu-F1"
type_text "Smith"; send_keys Enter
print_report 1
expect_problem 68 "lp: Error - The printer or class does not exist."
stop_cupsd
print_report 1
expect_problem 68 "lpstat: scheduler is not running"
