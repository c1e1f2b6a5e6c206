#!/usr/bin/env bash
# Drafts benchmark in the real program (the test build): key press → painted
# frame while typing into a 1 MB unsaved document with drafts on, against the
# same with drafts off (the test build's PLUMETA_BENCH_NO_DRAFTS keeps the
# page's drafts session from starting); then start-up until 20 documents are
# restored from their drafts, against start-up with no drafts. Runs alternate
# between the two sides; ratios of medians. PRESSES=N and ROUNDS=N set the
# presses per start and the starts per side; STARTUP=0 skips the start-up
# part, VERBOSE=1 tells each step.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib/webkit.sh"
program="$(cd "$here/../.." && pwd)/${PLUMETA_BIN:-build-test/plumeta}"
[ -x "$program" ] || { echo "drafts bench: $program not found; run 'make build-test' first" >&2; exit 1; }

# Each side's programs keep their state (drafts included) in a folder of
# their own, which the driver script empties or fills before each start.
export XDG_CONFIG_HOME="$BENCH_TMP/config" XDG_DATA_HOME="$BENCH_TMP/data" XDG_CACHE_HOME="$BENCH_TMP/cache"
unset DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1
XDG_STATE_HOME="$BENCH_TMP/state-on" bench_driver "$BENCH_TMP/driver-on.log" 1280x900x24
on_url="$DRIVER_URL"
XDG_STATE_HOME="$BENCH_TMP/state-off" PLUMETA_BENCH_NO_DRAFTS=1 bench_driver "$BENCH_TMP/driver-off.log" 1280x900x24
off_url="$DRIVER_URL"
python3 -u "$here/drive.py" "$program" "$on_url" "$BENCH_TMP/state-on" "$off_url" "$BENCH_TMP/state-off"
