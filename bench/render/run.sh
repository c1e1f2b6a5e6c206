#!/usr/bin/env bash
# Render benchmark, measured inside WebKit (MiniBrowser driven by
# WebKitWebDriver under Xvfb). Prints ratios against markdown-it's own render
# measured in the same run, then markdown-it's own render in WebKit and in Node.
# Set SHOTS=DIR to also save sample screenshots, PARSERS_ONLY=1 to time only
# markdown-it's full render, MATH_ONLY=1 to time only a document of 500
# formulas.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib/webkit.sh"
bench_build_page "$here/vite.config.mjs"
bench_serve "$BENCH_TMP/site" "$BENCH_TMP/driver.log" 1280x1600x24
# Figures under load are read against the load they ran under.
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 "$here/drive.py" "$DRIVER_URL" "$WEB_URL/index.html" ${SHOTS:+"$SHOTS"}
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
(cd "$here/../../ui" && BENCH_OUT="$BENCH_TMP/node" npx vite build --config "$here/node.vite.mjs")
echo "load average before Node: $(cut -d' ' -f1-3 /proc/loadavg)"
node "$BENCH_TMP/node/node.mjs"
echo "load average after Node: $(cut -d' ' -f1-3 /proc/loadavg)"
