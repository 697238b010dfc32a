#!/usr/bin/env bash
# Sets up and runs the test suite: deps, configure, build (Debug), ctest.
#   scripts/test.sh             the suite
#   scripts/test.sh --sanitize  the same suite built with AddressSanitizer + UBSan
#   scripts/test.sh --tsan      the headless tests built with ThreadSanitizer (build/tsan);
#                               scripts/tsan-suppressions.txt names what it may not report
set -euo pipefail
cd "$(dirname "$0")/.."

sanitize=OFF
tsan=OFF
build=build/debug
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=ON; build=build/sanitize ;;
    --tsan) tsan=ON; build=build/tsan ;;
    *) echo "usage: scripts/test.sh [--sanitize | --tsan]" >&2; exit 2 ;;
  esac
done

bash scripts/deps.sh

# HV_JOBS bounds the build and test parallelism (several builds sharing one machine).
jobs=${HV_JOBS:-$(nproc 2>/dev/null || echo 2)}
# CI keeps the line tables that stack traces and sanitizer reports need, not the full debug
# information a developer's debugger reads.
debuginfo=full
if [ "${CI:-}" = true ]; then debuginfo=light; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHV_SANITIZE="$sanitize" -DHV_TSAN="$tsan" \
  -DHV_BUILD_BENCH=OFF -DHV_DEBUG_INFO="$debuginfo" >/dev/null
if [ "$tsan" = ON ]; then
  # The headless areas only: the window areas run Qt's uninstrumented GUI threads.
  cmake --build "$build" -j "$jobs" --target hv_text_tests hv_net_tests hv_platform_tests \
    hv_project_tests hv_engine_tests hv_scan_engine_tests hv_documents_tests hv_workbench_tools_tests
else
  cmake --build "$build" -j "$jobs"
fi

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
if [ "$sanitize" = ON ]; then
  export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
fi
if [ "$tsan" = ON ]; then
  # Any report fails the test that caused it. Tests start helper programs (the proxy) by fork and
  # exec; the child runs no test code, so threads after the fork are no concern.
  export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:die_after_fork=0:suppressions=$PWD/scripts/tsan-suppressions.txt"
fi
cd "$build"
exclude=()
# ThreadSanitizer's shadow memory makes the resident size say nothing about the engine's.
if [ "$tsan" = ON ]; then
  exclude=(-E 'MemoryBudgetTest')
fi
ctest --output-on-failure -j "$jobs" "${exclude[@]}"
