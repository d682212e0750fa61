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

# The class and its arithmetic stand on nothing but the code page and numbers.
while IFS= read -r file; do
  while IFS= read -r included; do
    case ${included%%/*} in
      model | numbers | codepage) ;;
      *)
        echo "${file#"$root/src/"} includes $included: model/ includes only model/, numbers/ and codepage/"
        failures=$((failures + 1))
        ;;
    esac
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$file")
done < <(find "$root/src/model" -name '*.h' -o -name '*.cpp' | sort)

# The class on disk, its recovery copy and the command line's exchange work
# with no screen and no printer: no header they include, directly or through
# another header, is the console's, the terminal's or a device's.
declare -A reached
Reach() {  # every header of src/ the file includes, through any header
  local included
  while IFS= read -r included; do
    if [ -z "${reached[$included]+x}" ] && [ -f "$root/src/$included" ]; then
      reached[$included]=1
      Reach "$root/src/$included"
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\/[^"]*\)".*/\1/p' "$1")
}
while IFS= read -r file; do
  reached=()
  Reach "$file"
  for included in "${!reached[@]}"; do
    case $included in
      platform/console.h | terminal/* | devices/*)
        echo "${file#"$root/src/"} reaches $included: no screen or printer below the features"
        failures=$((failures + 1))
        ;;
    esac
  done
done < <(find "$root/src/storage" "$root/src/recovery" "$root/src/exchange" -name '*.h' -o -name '*.cpp' | sort)

# The program put together (app/program.h) is app/'s alone: every feature
# below takes only the parts it uses.
while IFS= read -r line; do
  echo "$line: takes the whole Program outside app/"
  failures=$((failures + 1))
done < <(grep -rnE '\bProgram[[:space:]]*[&*]' "$root/src" --include='*.h' --include='*.cpp' |
  grep -v "^$root/src/app/" | sed "s|^$root/src/||")

[ "$failures" -eq 0 ] && echo "layers in order: $order"
exit $((failures > 0))
