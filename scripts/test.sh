#!/usr/bin/env bash
# Sets up and runs the test suite: deps, configure, build (Debug), ctest.
#   scripts/test.sh             the suite
#   scripts/test.sh --sanitize  the same suite built with AddressSanitizer + UBSan
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
build=build/debug
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=ON; build=build/sanitize ;;
    *) echo "usage: scripts/test.sh [--sanitize]" >&2; exit 2 ;;
  esac
done

bash scripts/deps.sh

# HV_JOBS bounds the build and test parallelism (several builds sharing one machine).
jobs=${HV_JOBS:-$(nproc 2>/dev/null || echo 2)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHV_SANITIZE="$sanitize" -DHV_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs"

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
if [ "$sanitize" = ON ]; then
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
cd "$build"
ctest --output-on-failure -j "$jobs" --timeout 300
