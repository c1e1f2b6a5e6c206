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
# A new prefix is ready once wineboot's processes have all ended; one cut
# short (a busy machine) lacks its system DLLs and is made again.
ready() { [ -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; }
for attempt in 1 2 3; do
  ready && break
  rm -rf "$WINEPREFIX"
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w || true
done
if ! ready; then
  echo "test-windows: could not set up a Wine prefix in $WINEPREFIX" >&2
  exit 1
fi
status=0
wine "$build/host_tests.exe" --gtest_color=no "$@" || status=$?
wineserver -k >/dev/null 2>&1 || true
exit "$status"
