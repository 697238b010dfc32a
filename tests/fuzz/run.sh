#!/usr/bin/env bash
# Builds the fuzz targets of the file readers with clang's libFuzzer, AddressSanitizer and
# UBSan (in build/fuzz) and runs each for a while, its corpus seeded from the tests' fixtures
# and the shared test data. A developer runs it; CI does not.
#   tests/fuzz/run.sh [seconds per target (300)] [target ...]   targets: csv project_file side_lists
# Findings (inputs that crash or break a target's checks) go to build/fuzz/findings/<target>/,
# each run's figures to build/fuzz/logs/<target>.log.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-300}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(csv project_file side_lists); fi
build=build/fuzz
testdata=../shared/testdata
jobs=${HV_JOBS:-4}

launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S tests/fuzz -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/hv_fuzz_}"

# The seeds: the fixtures the tests read, and byte strings the tests build (a NUL, marks, a
# text that begins like a mark).
seed() { # folder name bytes...
  local folder=$1 name=$2
  shift 2
  printf "$@" >"$folder/$name"
}
make_seeds() {
  local target=$1 folder=$build/seeds/$1
  rm -rf "$folder"
  mkdir -p "$folder"
  case $target in
    csv)
      seed "$folder" nul 'a\0b;c\r\nend;x\r\n'
      seed "$folder" cells 'a;b;;c;\r\n\r\n;\r\n"q;r";s\r\n'
      seed "$folder" ansi '\xcf\xf0\xe8\xe2\xe5\xf2;\xec\xe8\xf0\r\n'
      seed "$folder" mark '\xEF\xBB\xBF\xd0\xbf\xc2\xbb\xd1\x97;x\r\n'
      seed "$folder" utf16 '\xFF\xFEa\0;\0b\0\r\0\n\0'
      if [ -d "$testdata/csv" ]; then find "$testdata/csv" -name '*.csv' -exec cp {} "$folder/" \;; fi
      ;;
    project_file)
      cp tests/documents/data/example_project.ccp "$folder/"
      head -c 200 tests/documents/data/example_project.ccp >"$folder/cut"
      ;;
    side_lists)
      seed "$folder" lines '\xF2\xE5\xF1\xF2\r\nabc\r\n'
      seed "$folder" nul 'a\0b\r\n\xF2\xE5\xF1\xF2\r\n'
      seed "$folder" rubric '\xD1\xEF\xEE\xF0\xF2\r\n\xFF\xFE\xE0\r\nlast'
      seed "$folder" marks '\xEF\xBB\xBF\xFE\xFF\r\n\xFF\xFE'
      cp tests/workbench/data/mass_values_initial.txt "$folder/"
      if [ -d "$testdata/cyrillic" ]; then
        find "$testdata/cyrillic" -name '_ude_*.txt' -size -64k -exec cp --backup=numbered {} "$folder/" \;
      fi
      ;;
  esac
}

mkdir -p "$build/logs"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${targets[@]}"; do
  make_seeds "$target"
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  dict=()
  if [ -f "tests/fuzz/$target.dict" ]; then dict=(-dict="tests/fuzz/$target.dict"); fi
  # The findings stop the run; its figures are in the log either way.
  "$build/hv_fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
    -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build/findings/$target/" \
    "${dict[@]}" "$build/corpus/$target" "$build/seeds/$target" \
    >"$build/logs/$target.log" 2>&1 || echo "$target: stopped on a finding (see $build/logs/$target.log)"
  grep -E '^stat::|Done [0-9]+ runs' "$build/logs/$target.log" | sed "s/^/$target: /" || true
done
