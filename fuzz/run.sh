#!/usr/bin/env bash
# Builds the fuzz targets through CMake (clang, libFuzzer, the address and
# undefined-behaviour sanitizers, the program's own warning flags, errors with
# WERROR=ON as CI sets it), then runs each for FUZZ_SECONDS (60).
#   fuzz/run.sh [target ...]     targets: the fuzz/*_fuzz.cpp names without _fuzz
# Findings land in build-fuzz/findings/<target>/; the corpus grows in
# build-fuzz/corpus/<target>/, seeded from tests/fixtures where a seeder exists.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
cxx=${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14)}

cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DMARKTALLY_FUZZ=ON ${WERROR:+-DMARKTALLY_WERROR="$WERROR"} >/dev/null
cmake --build "$out" --target fuzz_targets

seed_class_files() {
  local dir=$1 cf
  for cf in "$root"/tests/fixtures/*.CF1 "$root"/tests/fixtures/fuzz/*.CF1; do
    [ -e "$cf" ] || continue
    { cat "$cf"; printf '\377'; cat "${cf%.CF1}.GP1" 2>/dev/null || true; } \
      >"$dir/$(basename "${cf%.CF1}")"
  done
  for f in "$root"/tests/fixtures/fuzz/class_files_*; do
    [ -e "$f" ] && cp "$f" "$dir/"
  done
  return 0
}

seed_settings_file() {
  local dir=$1 f
  # The 67 default bytes, and a file with colours chosen.
  printf '\0\0\0\1\0\1\3\0\1\0\1\0\6\0\7\0\0\7\7\0\7\0\0' >"$dir/defaults"
  printf '0123456789' >>"$dir/defaults"
  printf '0000000000' >>"$dir/defaults"
  printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\6\0\4\0' >>"$dir/defaults"
  printf '\0\0\0\1\0\1\3\0\1\0\1\0\6\1' >"$dir/color_short"
  for f in "$root"/tests/fixtures/fuzz/settings_file_*; do
    [ -e "$f" ] && cp "$f" "$dir/"
  done
  return 0
}

seed_key_decoder() {
  local dir=$1
  # Ctrl-F, Ctrl-Up, Ctrl-C and keypad Enter; F5 two ways, keypad 0 and point; UTF-8 and a
  # stray byte.
  printf '\006\033[1;5A\003\033OM' >"$dir/keys"
  printf '\033[[E\033[15~\033Op\033On' >"$dir/function_keys"
  printf 'N\303\272\303\261ez\r\377\033[B' >"$dir/utf8"
  return 0
}

seed_recovery_copy() {
  local dir=$1 f
  # Slots the tests leave: a copy, its history and a few changes.
  for f in "$root"/tests/fixtures/fuzz/recovery_copy_*; do
    [ -e "$f" ] && cp "$f" "$dir/"
  done
  return 0
}

seed_roster_csv() {
  local dir=$1 f
  for f in "$root"/tests/fixtures/exchange/rosters/*.csv "$root"/tests/fixtures/exchange/*.csv; do
    [ -e "$f" ] && cp "$f" "$dir/"
  done
  return 0
}

seed_save_journal() {
  local dir=$1
  # Whole journals of MATH/ALG1.GP1, period 1: two staged files, and none.
  printf 'marktally save 1\n.mkt+ALG1.GP1+abc123\tALG1.GP1\n.mkt+ALG1.CF1+Zx9Q0a\tALG1.CF1\nend 2 a1c735f8b766b33f\n' \
    >"$dir/two"
  printf 'marktally save 1\nend 0 91a4709ac0bb611c\n' >"$dir/none"
  return 0
}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/*_fuzz.cpp; do
    name=$(basename "$source" .cpp)
    targets+=("${name%_fuzz}")
  done
fi
for target in "${targets[@]}"; do
  binary="$out/${target}_fuzz"
  corpus="$out/corpus/$target"
  findings="$out/findings/$target"
  mkdir -p "$corpus" "$findings"
  if declare -F "seed_$target" >/dev/null; then "seed_$target" "$corpus"; fi
  echo "== $target: $seconds s"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus"
done
