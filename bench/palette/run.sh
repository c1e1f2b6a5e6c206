#!/usr/bin/env bash
# Palette benchmark: key press → painted frame in WebKitGTK (MiniBrowser driven
# by WebKitWebDriver) while typing into the command palette over 10,000 and
# 50,000 workspace files, against a plain text field in the same run. Writes
# screenshots of the palette and the preferences in both themes to out/;
# ROUNDS=0 stops after them.
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
source ../lib/webkit.sh
ln -sfn ../../ui/node_modules node_modules
mkdir -p out
(cd ../../ui && npx vite build --config "$here/vite.config.mts")

bench_serve dist out/driver.log

python3 drive.py "$DRIVER_URL" "$WEB_URL/index.html" "$here/out" "${ROUNDS:-3}"
