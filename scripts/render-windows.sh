#!/usr/bin/env bash
# Renders each page of cookvale's main window and each dialog to PNG files under Xvfb, on the
# shipped data with three sample recipes. Usage: bash scripts/render-windows.sh [OUT_DIR]
# (default build/windows-png). Expects the build of scripts/test.sh or scripts/run-cookvale.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build/windows-png}
[ -d build ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target cookvale-render-windows cookvale_data
samples=cookvale/shell/tools/samples
xvfb-run -a -s "-screen 0 1280x1024x24" \
  build/bin/cookvale-render-windows --data build/bin/Data --out "$out" \
  --rpf "$samples/pancakes.rpf" --rpf "$samples/ratatouille.rpf" --rpf "$samples/porridge.rpf"
