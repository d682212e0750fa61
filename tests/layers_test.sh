#!/usr/bin/env bash
# Folders under src/ depend downwards only: a file may include headers of its
# own folder and of the folders below it in the order src/layers.txt gives.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
order=$(grep -v -e '^#' -e '^[[:space:]]*$' "$root/src/layers.txt" | tr '\n' ' ')
[ -n "$order" ] || { echo "src/layers.txt names no layer"; exit 1; }
declare -A rank
i=0
for folder in $order; do rank[$folder]=$i; i=$((i + 1)); done
top=$i  # src/main.cpp sits above every folder
failures=0
while IFS= read -r file; do
  relative=${file#"$root/src/"}
  if [[ $relative == */* ]]; then
    own=${relative%%/*}
    if [ -z "${rank[$own]+x}" ]; then echo "$relative: folder $own is not in src/layers.txt"; failures=$((failures + 1)); continue; fi
    own_rank=${rank[$own]}
  else
    own_rank=$top
  fi
  while IFS= read -r included; do
    folder=${included%%/*}
    if [ -z "${rank[$folder]+x}" ]; then
      echo "$relative includes $included: folder $folder is not in src/layers.txt"
      failures=$((failures + 1))
    elif [ "${rank[$folder]}" -gt "$own_rank" ]; then
      echo "$relative includes $included, a folder above its own"
      failures=$((failures + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(find "$root/src" -name '*.h' -o -name '*.cpp' | sort)
[ "$failures" -eq 0 ] && echo "layers in order: $order"
exit $((failures > 0))
