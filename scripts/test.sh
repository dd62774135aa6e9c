#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
bash scripts/format.sh --check
# Every folder, tests and benchmarks, even when run-cookvale.sh configured build/ narrower.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSUITE_ONLY= -DSUITE_BUILD_TESTS=ON -DSUITE_BUILD_BENCHMARKS=ON
cmake --build build
cd build
ctest --output-on-failure --timeout 300 -j"$(nproc)"
