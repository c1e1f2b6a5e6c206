#!/usr/bin/env bash
# Workspace-store read benchmark: parse_config against the JSON library's
# plain parse, for files of 16,000 to 256,000 recent entries; prints the
# times, their ratio, and the time per entry relative to the smallest file.
# Uses the test build (build-test/), configuring and building it when needed.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${PLUMETA_TEST_BUILD_DIR:-build-test}
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLUMETA_TEST_BUILD=ON >/dev/null
fi
cmake --build "$build" --target workspace_read_bench >/dev/null
"$build/bench/workspace_read/workspace_read_bench" "$@"
