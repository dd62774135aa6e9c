#!/usr/bin/env bash
# Installs the Debian 12 packages that the build and the tests need.
# Only missing packages are installed, so a second run costs a few dpkg queries.
# Usage: setup-debian.sh [cookvale]   (cookvale: only what building and running cookvale needs)
set -euo pipefail

# Building and running cookvale: the compiler, Qt (WebEngine for the HTML preview), SQLite,
# and gumbo for reading recipes from saved web pages.
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev qt6-webengine-dev
  libsqlite3-dev sqlite3 libgumbo-dev
)

if [ "${1:-}" != cookvale ]; then
  # The other programs, the tests, the benchmarks and the desktop and browser checks.
  packages+=(
    qt6-websockets-dev
    libgtest-dev libbenchmark-dev
    libcurl4-openssl-dev
    chromium xvfb xauth x11-utils xdotool trayer openbox
    desktop-file-utils poppler-utils publicsuffix
    libx11-dev libasound2-dev
    g++-mingw-w64-x86-64-posix wine wine64
    clang libclang-rt-14-dev clang-format
  )
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
