#!/usr/bin/env bash
# Runs the Windows unit tests under Wine, headless, in a private Wine prefix
# inside the build folder. Arguments go to the test program (for example
# --gtest_filter=Files*).
set -euo pipefail
build="${1:?usage: tests/windows/run.sh BUILD_DIR [gtest arguments]}"
shift
export WINEPREFIX="$(cd "$build" && pwd)/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -d "$WINEPREFIX" ]; then
  wineboot --init >/dev/null 2>&1 || true
fi
status=0
wine "$build/host_tests.exe" --gtest_color=no "$@" || status=$?
wineserver -k >/dev/null 2>&1 || true
exit "$status"
