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
# A compiler warning fails the run. It is read from the build's output rather than given to the
# compiler as -Werror, so the commands stay those of a developer's build and a compiler cache
# shared with one serves both.
t=$SECONDS
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSUITE_ONLY= -DSUITE_BUILD_TESTS=ON -DSUITE_BUILD_BENCHMARKS=ON
cmake --build build 2>&1 | tee build/build.log
if grep -E ': warning: ' build/build.log; then
  echo "the build has compiler warnings (above); they count as errors" >&2
  exit 1
fi
stage "build" $t
cd build
ctest --output-on-failure --timeout 300 -j"$(nproc)"
