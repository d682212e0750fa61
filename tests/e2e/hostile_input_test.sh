#!/usr/bin/env bash
# Hostile input at the prompts: names that would leave the start folder are
# refused, long pastes are cut to the field, control characters and
# characters that are no letters are ignored, and nothing is written outside.
source "$(dirname "$0")/lib.sh"

start_app "$1"
wait_for "File Menu-F1"
# Tab ends the last name; in the first name the accented letter is taken and
# the arrow, which is no letter, is not.
type_text "$(printf 'A%.0s' $(seq 60))"; send_keys C-a C-b Tab; type_text "é→"; send_keys Enter
wait_for "AAAAAAAAAAAAAAAé"  # both names typed in
[ "$(row 5 | cut -c5-19)" = "AAAAAAAAAAAAAAA" ] || fail "the last name is not cut to 15 characters"

for subject in "../evil" "/tmp" "a\\b" ".." ".hidden"; do
  send_keys F1; wait_for "File Menu"
  send_keys Up Up Enter  # Save As
  wait_for "Enter Subject:"
  send_keys C-u; type_text "$subject"; send_keys Enter
  wait_for "Invalid name:"
  send_keys Space
  wait_gone "Invalid name:"
  # The prompt starts with the last answer: clear it for the next one.
  send_keys F1; wait_for "File Menu"; send_keys Up Up Enter; wait_for "Enter Subject:"
  send_repeated 8 BSpace
  send_keys Escape; wait_gone "Enter Subject:"
done
# Every key typed has been read by now.
[ "$(row 5 | cut -c20-)" = "é" ] || fail "the first name is not just é"
[ -z "$(ls -A "$E2E_WORK" | grep -v -e '^@XMKT.CFG$' -e '^.marktally$')" ] || fail "something was created in the start folder: $(ls -A "$E2E_WORK")"
[ "$(ls -A "$E2E_TMP" | sort | tr '\n' ' ')" = "stty.before tmux.sock work " ] ||
  fail "something was written outside the start folder: $(ls -A "$E2E_TMP")"
