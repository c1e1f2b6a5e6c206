#!/usr/bin/env bash
# Office export in the real program (the test build): the issue's sample
# document exported to .docx and .odt through the export menu, and the time
# of each conversion through the program against the same converter started
# directly on the same HTML, as ratios. pandoc first; LibreOffice too when
# installed (the program then finds no pandoc on its search path).
# KEEP=DIR keeps the exported .html, .docx and .odt files there. RUNS=N sets
# the conversions per converter and format (default 3).
set -euo pipefail
cd "$(dirname "$0")/../.."
export PLUMETA_BIN="${PLUMETA_BIN:-build-test/plumeta}"
[ -x "$PLUMETA_BIN" ] || { echo "office bench: $PLUMETA_BIN not found; run 'make build-test' first" >&2; exit 1; }
unset DBUS_SESSION_BUS_ADDRESS
export NO_AT_BRIDGE=1
xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" dbus-run-session -- node bench/office/drive.mjs
