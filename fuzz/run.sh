#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, then runs each for FUZZ_SECONDS (60).
#   fuzz/run.sh [target ...]     targets: class_files settings_file
# Findings land in build-fuzz/findings/<target>/; the corpus grows in
# build-fuzz/corpus/<target>/, seeded from tests/fixtures.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-60}
cxx=${FUZZ_CXX:-$(command -v clang++ || command -v clang++-14)}
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -I"$root/src"
       -fsanitize=address,undefined -fno-sanitize-recover=all)
read -r -a curses_cflags <<<"$(pkg-config --cflags ncursesw)"
read -r -a curses_libs <<<"$(pkg-config --libs ncursesw)"

mkdir -p "$out/obj"
# Every program module but the entry point, compiled once for all targets.
objects=()
while IFS= read -r source; do
  rel=${source#"$root/src/"}
  object="$out/obj/${rel//\//_}.o"
  objects+=("$object")
  if [ ! -e "$object" ] || [ "$source" -nt "$object" ] ||
     find "$root/src" -name '*.h' -newer "$object" | grep -q .; then
    echo "$source $object"
  fi
done < <(find "$root/src" -name '*.cpp' ! -path "$root/src/main.cpp" | sort) |
  xargs -r -P "$(nproc)" -n 2 sh -c \
    "\"$cxx\" ${flags[*]} ${curses_cflags[*]:-} -fsanitize=fuzzer-no-link -c \"\$0\" -o \"\$1\""
mapfile -t objects < <(find "$root/src" -name '*.cpp' ! -path "$root/src/main.cpp" | sort |
  sed "s|^$root/src/||; s|/|_|g; s|^|$out/obj/|; s|\$|.o|")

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

targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(class_files settings_file)
for target in "${targets[@]}"; do
  binary="$out/${target}_fuzz"
  "$cxx" "${flags[@]}" -fsanitize=fuzzer "$root/fuzz/${target}_fuzz.cpp" "${objects[@]}" \
    "${curses_libs[@]}" -o "$binary"
  corpus="$out/corpus/$target"
  findings="$out/findings/$target"
  mkdir -p "$corpus" "$findings"
  "seed_$target" "$corpus"
  echo "== $target: $seconds s"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus"
done
