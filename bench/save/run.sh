#!/usr/bin/env bash
# Save benchmark: write_file of 1, 10 and 100 MB against dd conv=fsync of the
# same bytes into the same folder; prints the median times and their ratios.
# Uses the test build (build-test/), configuring and building it when needed.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${PLUMETA_TEST_BUILD_DIR:-build-test}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMETA_TEST_BUILD=ON >/dev/null
fi
cmake --build "$build" --target save_bench >/dev/null
out=bench/out/save
mkdir -p "$out"
"$build/bench/save/save_bench" "$out" "$@"
