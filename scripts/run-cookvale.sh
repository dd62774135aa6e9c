#!/usr/bin/env bash
# Installs what is missing, builds cookvale with its shipped data and starts it.
# Only cookvale's own packages are installed; tests and benchmarks stay out of this build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh cookvale
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSUITE_ONLY="platform/db;platform/ui;cookvale" -DSUITE_BUILD_TESTS=OFF -DSUITE_BUILD_BENCHMARKS=OFF
cmake --build build --target cookvale cookvale_data cookvale_templates
exec build/bin/cookvale "$@"
