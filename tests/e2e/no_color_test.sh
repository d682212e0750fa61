#!/usr/bin/env bash
# NO_COLOR: a program set to colour runs as on a terminal without colours,
# in the monochrome scheme (black and light grey only); an empty NO_COLOR
# counts as not set.
source "$(dirname "$0")/lib.sh"

# The settings file's defaults with field 5 (display type) set to colour.
printf '\x00\x00\x00\x01\x00\x01\x03\x00\x01\x00\x01\x00\x06\x01\x07\x00\x00\x07\x07\x00\x07\x00\x00' \
  >"$E2E_WORK/@XMKT.CFG"
printf '01234567890000000000' >>"$E2E_WORK/@XMKT.CFG"
head -c 20 /dev/zero >>"$E2E_WORK/@XMKT.CFG"
printf '\x06\x00\x04\x00' >>"$E2E_WORK/@XMKT.CFG"

export NO_COLOR=
start_app "$1"
wait_for "File Menu-F1"
screen_colors | sed -n 5p | grep -qF $'\e[44m' || fail "an empty NO_COLOR did not leave the colours"
send_keys F5
wait_exit
stop_app

export NO_COLOR=1
start_app "$1"
wait_for "File Menu-F1"
used=$(screen_colors | grep -oE $'\e\\[[0-9;]*m' | grep -oE '[0-9]+' | { grep -E '^(3|4|9|10)[0-7]$' || true; } | sort -u)
[ -z "$(grep -vE '^(30|37|40|47)$' <<<"$used")" ] || fail "NO_COLOR: colours on the screen: $used"
row 4 | grep -qF "Lastname" || fail "no heading"
screen_colors | sed -n 4p | grep -qE $'\e\\[(7|30m\e\\[47)m' || fail "NO_COLOR: the heading is not black on grey"
send_keys F5
wait_exit
[ "$(app_status)" = 0 ] || fail "exit status $(app_status)"
