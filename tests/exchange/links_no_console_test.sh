#!/usr/bin/env bash
# The exchange reads and writes classes with no screen: its test program
# holds no console, program state or trap code, and its sources name none.
set -euo pipefail
binary=$1
sources=$2
found=$(nm -C "$binary" | grep -E 'mkt::(Console|HeadlessConsole|TerminalConsole|Program|RaiseError|RunAction|ShowProblem)\b' || true)
if [ -n "$found" ]; then
  echo "the exchange tests link console or trap code:"
  echo "$found" | head -20
  exit 1
fi
if grep -nE 'Console|Program\b|error_trap|ui/|app/|filing/' "$sources"/*.h "$sources"/*.cpp; then
  echo "the exchange code names a console, the program or a layer above storage"
  exit 1
fi
echo "no console code in the exchange"
