#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the program need.
# Idempotent and non-interactive; the only place package names live.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format mold
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libgl-dev libxkbcommon-dev
  libcurl4-openssl-dev libssl-dev zlib1g-dev
  libicu-dev
  libgtest-dev libgmock-dev googletest
  libbenchmark-dev
  tinyproxy
  curl
  python3
  nginx-light wrk wget2
  xvfb xauth
  libxml2-utils tidy linkchecker
  qt6-qpa-plugins
  qt6-webengine-dev qt6-translations-l10n
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "deps: installing ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# tinyproxy is started by the tests themselves on loopback, never as a system service: stop the
# one the package may have started (its service, or the daemon its pid file names) and keep it
# off. Every other tinyproxy on the machine (another user's, a test's) is left running.
if printf '%s\n' "${missing[@]}" | grep -qx tinyproxy; then
  if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now tinyproxy >/dev/null 2>&1 || true; fi
  # HV_TINYPROXY_CONF names another configuration than the package's (the tests' own).
  conf=${HV_TINYPROXY_CONF:-/etc/tinyproxy/tinyproxy.conf}
  pidfile=$(sed -n 's/^[[:space:]]*[Pp][Ii][Dd][Ff][Ii][Ll][Ee][[:space:]]\{1,\}"\{0,1\}\([^"]*\)"\{0,1\}[[:space:]]*$/\1/p' \
    "$conf" 2>/dev/null | head -n 1 || true)
  if [ -n "$pidfile" ] && [ -s "$pidfile" ]; then
    $SUDO start-stop-daemon --stop --quiet --oknodo --pidfile "$pidfile" \
      --exec "$(command -v tinyproxy || echo /usr/bin/tinyproxy)" >/dev/null 2>&1 || true
  fi
fi
# nginx serves the engine benchmark's site from a configuration the benchmark writes, never as
# a system service: stop the one the package may have started (by its pid file) and keep it off.
if printf '%s\n' "${missing[@]}" | grep -qx nginx-light; then
  if command -v systemctl >/dev/null 2>&1; then $SUDO systemctl disable --now nginx >/dev/null 2>&1 || true; fi
  if [ -s /run/nginx.pid ]; then $SUDO nginx -s quit >/dev/null 2>&1 || true; fi
fi
