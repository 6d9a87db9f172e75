#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those missing; arguments name more
# packages to install with them (make fuzz adds clang's). Inkscape, its Python modules and a
# virtual X server are for the tests of the Inkscape extensions; the Noto fonts for the SVG
# suite's reference images, which draw text in Noto Sans.
set -euo pipefail
packages=(cmake g++ ninja-build pkg-config ccache libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev libpugixml-dev libcli11-dev libcairo2-dev librsvg2-dev libboost-dev zlib1g-dev python3
          binutils qpdf poppler-utils time nodejs chromium fonts-noto-core
          inkscape python3-lxml python3-cssselect python3-numpy xvfb xauth "$@")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# The browser tests drive Debian's Chromium with Playwright (never a browser of its own).
browser_tests="$(dirname "$0")/../tests/browser"
if [ ! -d "$browser_tests/node_modules/playwright-core" ]; then
  command -v npm >/dev/null || { echo "npm is missing (the nodejs package brings it)"; exit 1; }
  (cd "$browser_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
