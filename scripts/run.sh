#!/usr/bin/env bash
# Sets up, builds (Release) and starts the program.
#   HV_JOBS=4            bounds the build's parallel jobs (default: every core)
#   HARVELLA_HOME=dir    the program folder (default: the per-user data folder, below)
#   HV_RUN_DRY=1         prints the commands and the program folder instead of running them
set -euo pipefail
cd "$(dirname "$0")/.."

dry=${HV_RUN_DRY:-}
# Runs a command, or prints it on a dry run.
run() {
  if [ -n "$dry" ]; then
    printf '%q ' "$@"
    echo
  else
    "$@"
  fi
}

run bash scripts/deps.sh

jobs=${HV_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ -n "$dry" ]; then
  run cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHV_BUILD_TESTS=OFF
else
  cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHV_BUILD_TESTS=OFF >/dev/null
fi
run cmake --build build/release -j "$jobs" --target harvella

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found. Start the program under a virtual display:"
  echo "  xvfb-run -a scripts/run.sh"
  echo "or without any display: QT_QPA_PLATFORM=offscreen scripts/run.sh"
  exit 1
fi

# The program keeps its settings, projects, workbench cache and content/ in its program folder,
# which is the executable's own folder when that is writable: here build/release/src/, which
# the next clean build would wipe. So the program gets the per-user data folder it falls back
# to itself (XDG_DATA_HOME when absolute, else ~/.local/share), unless HARVELLA_HOME names
# another folder.
if [ -z "${HARVELLA_HOME:-}" ]; then
  data=${XDG_DATA_HOME:-}
  case "$data" in
    /*) ;;
    *) data="$HOME/.local/share" ;;
  esac
  HARVELLA_HOME="$data/Harvella/Harvella II"
fi
mkdir -p "$HARVELLA_HOME"
export HARVELLA_HOME
if [ -n "$dry" ]; then
  echo "HARVELLA_HOME=$HARVELLA_HOME"
fi
run exec build/release/src/harvella "$@"
