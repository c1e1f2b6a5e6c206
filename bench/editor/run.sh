#!/usr/bin/env bash
# Editor benchmark: key press → painted frame in WebKitGTK (MiniBrowser driven by
# WebKitWebDriver), our editor against a bare CodeMirror editor, at 10 KB, 1 MB
# and 5 MB. Also checks typing and one formatting command, and writes
# screenshots of the editor in both themes to out/. CHECK_ONLY=1 skips the timing;
# the run ends with the split of a keystroke in the editor setup alone (Markdown
# parse in one piece, by sections and none at all, 20 KB, 1 MB and 5 MB); PARSE_ONLY=1
# runs that split alone.
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
source ../lib/webkit.sh
ln -sfn ../../ui/node_modules node_modules
mkdir -p out
(cd ../../ui && npx vite build --config "$here/vite.config.mts")

bench_serve dist out/driver.log

PARSE_ONLY="${PARSE_ONLY:-}" python3 drive.py "$DRIVER_URL" "$WEB_URL/index.html" "$here/out" "${PRESSES:-20}" ${CHECK_ONLY:+check}
