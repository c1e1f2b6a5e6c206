#!/usr/bin/env bash
# Runs the end-to-end tests: the test build of the program under a private X
# server, driven through WebKitWebDriver. Extra arguments go to `node --test`
# (for example a single file: tests/e2e/run.sh tests/e2e/bridge.test.mjs).
set -euo pipefail
cd "$(dirname "$0")/../.."

export PLUMETA_BIN="${PLUMETA_BIN:-build-test/plumeta}"
if [ ! -x "$PLUMETA_BIN" ]; then
  echo "e2e: $PLUMETA_BIN not found; run 'make build-test' first" >&2
  exit 1
fi
for tool in xvfb-run WebKitWebDriver node; do
  command -v "$tool" >/dev/null || { echo "e2e: $tool is missing; run 'make deps'" >&2; exit 1; }
done

# Helper that closes a window the way a window manager does.
mkdir -p tests/e2e/out
if [ ! -x tests/e2e/out/close_window ] || [ tests/e2e/tools/close_window.c -nt tests/e2e/out/close_window ]; then
  cc -O2 -o tests/e2e/out/close_window tests/e2e/tools/close_window.c -lX11
fi

if [ "$#" -gt 0 ]; then
  files=("$@")
else
  files=(tests/e2e/*.test.mjs)
fi

# The programs keep their web storage, configuration and caches in a private
# home for this run, never in the user's.
scratch=$(mktemp -d -t plumeta-e2e-home.XXXXXX)
trap 'rm -rf "$scratch"' EXIT
export XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" XDG_CACHE_HOME="$scratch/cache"

# xvfb-run stops the X server when the tests end; the harness stops the
# drivers and the programs they started. A private session bus keeps the
# programs of this run apart from any other Plumeta running on the machine.
unset DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" \
  dbus-run-session -- node --test --test-concurrency=1 --test-reporter=spec "${files[@]}"
