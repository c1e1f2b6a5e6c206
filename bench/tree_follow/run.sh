#!/usr/bin/env bash
# The tree following the disk over a root of 50,000 files: the work to show
# one change made outside (the changed folder listed again) against listing
# the whole root again from scratch; prints both medians and their ratio
# (target: at most 0.1). Uses the test build (build-test/).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${PLUMETA_TEST_BUILD_DIR:-build-test}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMETA_TEST_BUILD=ON >/dev/null
fi
cmake --build "$build" --target tree_follow_bench >/dev/null
"$build/bench/tree_follow/tree_follow_bench" "$@"
