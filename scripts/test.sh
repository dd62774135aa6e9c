#!/usr/bin/env bash
# Installs what is missing, checks the format, builds everything and runs every test: first the
# sanitizer build of the data, format, registry and popup-decision tests, then the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
stage() { echo "== $1 took $(( SECONDS - $2 )) s"; }
t=$SECONDS; bash scripts/setup-debian.sh; stage "package set-up" $t
t=$SECONDS; bash scripts/format.sh --check; stage "format check" $t
t=$SECONDS; bash scripts/test-sanitizers.sh; stage "sanitizer build and run" $t
# Every folder, tests and benchmarks, even when run-cookvale.sh configured build/ narrower.
t=$SECONDS
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSUITE_WERROR=ON \
  -DSUITE_ONLY= -DSUITE_BUILD_TESTS=ON -DSUITE_BUILD_BENCHMARKS=ON
cmake --build build
stage "build" $t
cd build
ctest --output-on-failure --timeout 300 -j"$(nproc)"
