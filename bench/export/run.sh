#!/usr/bin/env bash
# Export benchmark, measured inside WebKit (MiniBrowser driven by
# WebKitWebDriver under Xvfb): buildStandaloneHtml against renderHighlightedHtml
# of the same text in the same page, as ratios.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../lib/webkit.sh"
bench_build_page "$here/vite.config.mjs"
bench_serve "$BENCH_TMP/site" "$BENCH_TMP/driver.log" 1280x1600x24
python3 "$here/drive.py" "$DRIVER_URL" "$WEB_URL/index.html"
