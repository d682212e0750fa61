#!/usr/bin/env bash
# Grades typed at full speed, the program killed (SIGKILL) at a random moment,
# started again and the class recovered, KILLS times: every grade the screen
# showed when the program was killed is back, in its own cell, nothing is
# doubled or shifted, and every average is right.
#
# Grades go down g1 (rows 1 to 40), then down g2. Row r holds 40 + r in g1
# and 42 + r in g2, so its average is 40 + r with g1 alone and 41 + r with
# both: a grade in the wrong cell, twice, or lost shows at once.
#
# Every third grade is taken back with Ctrl-Z at once and typed again, so
# the kills fall among undos too; after each restart and Yes, Ctrl-Z takes
# back the last grade typed before the kill (the history came back with the
# class, over however many earlier runs) and Ctrl-Y makes it again.
source "$(dirname "$0")/lib.sh"

BINARY=$(realpath "$1")
KILLS=${KILLS:-200}
CELLS=80  # two columns of 40 rows
POLL=0.01
E2E_SESSION=k  # for the screen that fail shows

start() {
  tmx kill-session -t k 2>/dev/null || true
  tmx start-server \; set-option -g default-terminal "$(e2e_term)" \; \
    new-session -d -s k -x 80 -y 25 -c "$E2E_WORK" \
    -e ASAN_OPTIONS="log_path=$E2E_SANITIZER_LOG:detect_leaks=0" \
    -e UBSAN_OPTIONS="log_path=$E2E_SANITIZER_LOG" "$BINARY" \; \
    set-option -t k remain-on-exit on
}
cap() { tmx capture-pane -p -t k -S 0 -E 24; }
has() { cap | grep -qF -- "$1"; }
poll() {
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out: $*"
    sleep "$POLL"
  done
}
dead() { [ "$(tmx display-message -p -t k '#{pane_dead}')" = 1 ]; }
question_or_main() { has "Recover new class" || has "File Menu-F1"; }
keys() { tmx send-keys -t k "$@"; }
bottom_shown() { cap | grep -q '^40'; }

# The grade cells and averages on a screen: "row g1 g2 ave" for each grid row,
# leaving out the cell under the cursor (its grade may still be in the editor)
# and rows a window covers.
cells() {
  awk -v cx="$2" -v cy="$3" 'NR >= 5 && NR <= 24 {
    if ($0 ~ /[║═╔╚▒]/) next
    n = substr($0, 1, 3) + 0
    if (n < 1) next
    a = substr($0, 35, 4); g1 = substr($0, 40, 4); g2 = substr($0, 45, 4)
    gsub(/ /, "", a); gsub(/ /, "", g1); gsub(/ /, "", g2)
    if (NR == cy + 1 && cx >= 39 && cx < 44) g1 = "?"
    if (NR == cy + 1 && cx >= 44 && cx < 49) g2 = "?"
    print n, (g1 == "" ? "-" : g1), (g2 == "" ? "-" : g2), (a == "" ? "-" : a)
  }' <<<"$1"
}

# Checks the recovered class (rows 1 to 40 as "row g1 g2 ave"), prints how
# many cells it holds.
check_class() {
  awk '{
    r = $1; g1[r] = $2; g2[r] = $3; a[r] = $4
  } END {
    filled = 0
    for (r = 1; r <= 40; r++) {
      if (g1[r] != "-" && g1[r] != 40 + r) { print "g1 row " r " holds " g1[r]; exit 1 }
      if (g2[r] != "-" && g2[r] != 42 + r) { print "g2 row " r " holds " g2[r]; exit 1 }
      want = g2[r] != "-" ? 41 + r : (g1[r] != "-" ? 40 + r : "-")
      if (a[r] != want) { print "row " r " average " a[r] ", not " want; exit 1 }
      filled += (g1[r] != "-") + (g2[r] != "-")
    }
    # Cells fill in order: g1 top to bottom, then g2.
    for (k = 0; k < filled; k++) {
      r = k % 40 + 1
      if ((k < 40 ? g1[r] : g2[r]) == "-") { print "gap at cell " k; exit 1 }
    }
    print filled
  }'
}

# Every grade shown before the kill is in the recovered class. The copy is
# written before the screen is sent, so it may be one step ahead of what the
# screen showed: a Ctrl-Z already in the copy may have taken back the last
# grade shown, the cell right after the recovered ones, one of the cells
# typed twice ($3: how many the recovered class holds).
check_shown() {
  awk -v filled="$3" 'NR == FNR { g1[$1] = $2; g2[$1] = $3; next }
    function lost(column, row, grade) {
      k = (column - 1) * 40 + row - 1
      if (k == filled && k % 3 == 1) return
      print "row " row " g" column " " grade " lost"; exit 1
    }
    {
      if ($2 != "-" && $2 != "?" && g1[$1] != $2) lost(1, $1, $2)
      if ($3 != "-" && $3 != "?" && g2[$1] != $3) lost(2, $1, $3)
    }' "$1" "$2"
}

filled=0
kills=0
shown_total=0
undone=0
midway=0
typed=0
resets=0
round=0
start
while [ "$kills" -lt "$KILLS" ]; do
  round=$((round + 1))
  poll has "Marktally Version"
  keys Space
  poll question_or_main
  if has "Recover new class"; then
    keys y Enter
    poll has "File Menu-F1"
    poll has "File: <new file>"
    top=$(cap)
    keys End
    poll bottom_shown
    bottom=$(cap)
    keys Home
    { cells "$top" -1 -1; cells "$bottom" -1 -1; } | sort -n >"$E2E_TMP/recovered"
    filled=$(check_class <"$E2E_TMP/recovered") || fail "round $round: $filled"
    # A kill in the middle of the typing (not after its last grade).
    [ "$filled" -lt "$typed" ] && midway=$((midway + 1))
    if [ -s "$E2E_TMP/shown" ]; then
      why=$(check_shown "$E2E_TMP/recovered" "$E2E_TMP/shown" "$filled") || fail "round $round: $why"
      shown=$(awk '$2 ~ /^[0-9]+$/ {n++} $3 ~ /^[0-9]+$/ {n++} END {print n + 0}' "$E2E_TMP/shown")
      shown_total=$((shown_total + shown))
    fi
    if [ "$filled" -gt 0 ]; then
      last=$((filled - 1))
      cell="g$((last / 40 + 1)) of row $((last % 40 + 1))"
      keys C-z
      poll has "Undone: $cell"
      keys C-y
      poll has "Redone: $cell"
      undone=$((undone + 1))
      # Back to row 1's last name, where the typing below starts.
      keys Home Left Left Left
    fi
  else
    if [ -s "$E2E_TMP/shown" ] && awk '$2 ~ /^[0-9]+$/ || $3 ~ /^[0-9]+$/ {found = 1} END {exit !found}' "$E2E_TMP/shown"; then
      fail "round $round: no copy, but the screen showed grades: $(cat "$E2E_TMP/shown")"
    fi
    filled=0
  fi
  if [ "$filled" -ge $((CELLS - 16)) ]; then
    # A full class is dropped ("don't save" at Quit) and a new one begun.
    keys F5
    poll has "Changes Not Saved"
    keys n Enter
    poll dead
    [ -z "$(ls "$E2E_WORK/.marktally/recovery")" ] || fail "a copy is left after don't save"
    resets=$((resets + 1))
    start
    : >"$E2E_TMP/shown"
    continue
  fi
  # To the first empty cell (Enter, then "n" at "Field Not Empty", moves
  # down over a filled one), then grades at full speed, one key string each.
  typed=$((filled + 16))
  column=$((filled / 40))
  row=$((filled % 40))
  nav="Right Right"
  [ "$column" = 1 ] && nav="$nav Right"
  keys $nav
  for _ in $(seq "$row"); do keys -l $'\rn\r'; done
  (
    for k in $(seq "$filled" $((filled + 15))); do
      r=$((k % 40 + 1))
      grade="$(((k < 40 ? 40 : 42) + r))"
      keys -l "$grade"$'\r'
      # Undone (the cursor goes back to it) and typed again.
      [ $((k % 3)) = 1 ] && { keys C-z; keys -l "$grade"$'\r'; }
    done
  ) &
  typist=$!
  sleep "0.0$((RANDOM % 90 + 10))"
  pid=$(tmx display-message -p -t k '#{pane_pid}')
  kill -KILL "$pid"
  wait "$typist" 2>/dev/null || true
  kills=$((kills + 1))
  poll dead
  screen_now=$(cap)
  cursor=$(tmx display-message -p -t k '#{cursor_x} #{cursor_y}')
  # shellcheck disable=SC2086
  cells "$screen_now" $cursor >"$E2E_TMP/shown"
  tmx respawn-pane -k -t k
done

echo "kill campaign: $kills SIGKILLs ($midway in the middle of the typing), $resets classes" \
  "dropped at Quit; $shown_total grades shown before a kill, every one of them recovered," \
  "none doubled or moved, every average right; after $undone restarts Ctrl-Z took back the" \
  "last grade typed before the kill"
