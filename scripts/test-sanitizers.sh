#!/usr/bin/env bash
# Builds the data, file-format, registry and popup-decision tests with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize/ and runs them. Any report fails the run.
# (The fuzz tests of the main run already build their targets with both sanitizers.)
set -euo pipefail
cd "$(dirname "$0")/.."
tests=(
  platform_db_tests
  registry_tests
  reg_tool_tests
  system_atomic_file_test
  cookvale_store_tests
  cookvale_interchange_tests
  popquell_interceptor_test
)
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
  -DSUITE_SANITIZE=ON -DSUITE_WERROR=ON -DSUITE_BUILD_TESTS=ON -DSUITE_BUILD_BENCHMARKS=OFF \
  -DSUITE_ONLY="platform/db;platform/registry;platform/ui;platform/system;cookvale;popquell" \
  >/dev/null
cmake --build build-sanitize --target "${tests[@]}" reg
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen
failed=()
for t in "${tests[@]}"; do
  exe=$(find build-sanitize -type f -name "$t" -perm -u+x | head -n1)
  if [ -z "$exe" ]; then
    echo "sanitizer run: $t was not built" >&2
    failed+=("$t")
    continue
  fi
  echo "== $t (address and undefined-behaviour sanitizers)"
  if ! (cd "$(dirname "$exe")" && "./$t" --gtest_brief=1); then
    failed+=("$t")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "sanitizer run failed: ${failed[*]}" >&2
  exit 1
fi
echo "sanitizer run passed: ${#tests[@]} test programs"
