#!/usr/bin/env bash
# Two programs on one class: the one that has it keeps it; the other is told
# so at Load File and at Save As and writes nothing; once the first is killed,
# the class is free again and loads whole.
source "$(dirname "$0")/lib.sh"

# Program A in the session "e2e", program B in "b" (start_b, as_a and as_b).

start_app "$1"
as_a wait_for "File Menu-F1"
as_a type_text "Smith"; as_a send_keys Enter
as_a type_text "Bob"; as_a send_keys Enter
as_a wait_for "Bob"
as_a file_action 3 MATH 1 ALG1
as_a wait_for "Saved ALG1.GP1"
as_a wait_gone "Saving "
saved=$(cat "$E2E_WORK/MATH/ALG1.GP1")

start_b "$1"
as_b wait_for "File Menu-F1"
# B loads the class A holds: told at once, nothing loaded.
as_b file_action 1 MATH 1 ALG1
as_b wait_for "ALG1 in use elsewhere"
as_b wait_for "PROBLEM  70"
as_b send_keys Space
as_b wait_gone "in use elsewhere"
as_b e2e_screen_lacks "Smith" || as_b fail "B loaded the class A holds"

# B types its own class and tries to save it over A's: told before any question.
as_b type_text "Jones"; as_b send_keys Enter
as_b wait_for "Jones"
as_b file_action 3 math 1 alg1
as_b wait_for "ALG1 in use elsewhere"
as_b e2e_screen_lacks "File Exists" || as_b fail "B was asked to overwrite A's class"
as_b send_keys Space
as_b wait_gone "in use elsewhere"
[ "$(cat "$E2E_WORK/MATH/ALG1.GP1")" = "$saved" ] || as_b fail "B's save reached A's class"

# A adds a student and saves again: B's attempts cost A nothing.
as_a type_text "Adams"; as_a send_keys Enter
as_a wait_for "Adams"
as_a send_keys F1; as_a wait_for "File Menu"; as_a send_keys Down Down Enter
as_a wait_gone "Saving "
grep -q '"Adams"' "$E2E_WORK/MATH/ALG1.GP1" || as_a fail "A's second save is missing"
grep -q '"Smith"' "$E2E_WORK/MATH/ALG1.GP1" || as_a fail "A's first student is missing"

# A is killed: its lock goes with it, and B loads A's class whole (B's own
# unsaved class comes first with the usual question).
kill -KILL "$(E2E_SESSION=e2e app_pid)"
as_a wait_exit
as_b send_keys F1; as_b wait_for "File Menu"; as_b send_keys Down Enter
as_b wait_for "Changes Not Saved, Save (y/n)?"
as_b type_text "n"; as_b send_keys Enter
as_b answer_class MATH 1 ALG1
as_b wait_for "Adams"
as_b wait_for "Smith"
as_b e2e_screen_lacks "Jones" || as_b fail "B's unsaved class is still shown"
