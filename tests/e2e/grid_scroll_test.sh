#!/usr/bin/env bash
# The grid scrolled a row at a time (Down past student 20, Up above the top
# row) on the terminals the program moves rows on: the screen, colours
# included, is the one a full repaint of the same screen shows (a resize
# repaints everything).
source "$(dirname "$0")/lib.sh"

# Every cell as it looks: its character, colours, bold and reverse; a blank
# without the colour of a character it does not show, and none at the end of
# a row (tmux leaves out the erased cells there, whatever their colour).
cells() {
  screen_colors | python3 -c '
import re, sys
pen = {}  # carried from line to line, as tmux gives the colours
for line in sys.stdin.read().split("\n"):
    row = []
    for part in re.split(r"(\x1b\[[0-9;]*m)", line):
        if part.startswith("\x1b["):
            codes = [int(c or 0) for c in part[2:-1].split(";")]
            while codes:
                c = codes.pop(0)
                if c in (38, 48) and len(codes) >= 2:
                    pen["fg" if c == 38 else "bg"] = codes[1]
                    codes = codes[2:]
                elif c == 0:
                    pen = {}
                elif 30 <= c <= 37 or 90 <= c <= 97:
                    pen["fg"] = c
                elif 40 <= c <= 47 or 100 <= c <= 107:
                    pen["bg"] = c
                elif c in (39, 49):
                    pen.pop("fg" if c == 39 else "bg", None)
                else:
                    pen[c] = True
            continue
        for ch in part:
            shown = dict(pen)
            if ch == " ":
                shown.pop("fg", None)
            row.append(ch + repr(sorted(shown.items(), key=str)) if ch != " " or shown else " ")
    while row and row[-1][0] == " ":
        row.pop()
    print("".join(row))
'
}

# Too small, then large again: the whole screen painted afresh.
repainted() {
  tmx resize-window -t "$E2E_SESSION" -x 60 -y 20
  wait_for "needs a terminal of 80 x 25"
  tmx resize-window -t "$E2E_SESSION" -x 80 -y 25
  wait_for "File Menu-F1"
  cells
}

# row_starts N TEXT: until row N begins with TEXT.
row_starts() { [[ "$(row "$1")" == "$2"* ]]; }
wait_row() { e2e_poll "$E2E_TIMEOUT" row_starts "$1" "$2" || fail "row $1 does not begin with: $2"; }

checked=0
for type in xterm-256color "$(e2e_term)" linux vt100; do
  infocmp "$type" >/dev/null 2>&1 || continue
  E2E_APP_ENV=("TERM=$type")
  start_app "$1"
  wait_for "Marktally"
  send_keys Space
  wait_for "File Menu-F1"
  for r in $(seq 1 24); do
    type_text "Last$r"$'\r'"First$r"$'\r'
  done
  send_keys Home Right Right
  for r in $(seq 1 24); do type_text "$((50 + r))"$'\r'; done
  send_keys Home
  wait_row 24 "20  Last20"
  for _ in $(seq 1 21); do send_keys Down; done
  wait_row 24 "22  Last22"
  scrolled=$(cells)
  [ "$(repainted)" = "$scrolled" ] || fail "$type: Down past student 20 shows another screen than a repaint"
  for _ in $(seq 1 21); do send_keys Up; done
  wait_row 5 " 1  Last1"
  scrolled=$(cells)
  [ "$(repainted)" = "$scrolled" ] || fail "$type: Up above the top row shows another screen than a repaint"
  send_keys F5
  wait_for "Changes Not Saved, Save? (y/n)"
  type_text n
  send_keys Enter
  wait_exit
  [ "$(app_status)" = 0 ] || fail "$type: exit status $(app_status), not 0"
  stop_app
  checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || skip "none of the terminal descriptions is installed"
