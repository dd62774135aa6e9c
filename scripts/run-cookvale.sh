#!/usr/bin/env bash
# Installs what is missing, builds cookvale with its shipped data and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-debian.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --target cookvale cookvale_data cookvale_templates
exec build/bin/cookvale "$@"
