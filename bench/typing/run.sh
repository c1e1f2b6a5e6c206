#!/usr/bin/env bash
# Typing benchmark: key press -> painted frame with the live preview beside the
# editor against the editor alone, in WebKitGTK (MiniBrowser driven by
# WebKitWebDriver under Xvfb), and the preview's static update against
# markdown-it's own render. PRESSES=N sets the presses per layout and round.
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
source ../lib/webkit.sh
ln -sfn ../../ui/node_modules node_modules
(cd ../../ui && npx vite build --config "$here/vite.config.mts")

bench_serve dist "$BENCH_TMP/driver.log"

# The same markdown-it measurement in Node, for comparison (not with
# STATIC_ONLY=1, which times only the preview's static update and its parts).
NODE_PROBE={}
if [ "${STATIC_ONLY:-}" != 1 ]; then
  npx tsc --outDir out --module es2022 --target es2022 --skipLibCheck ../render/page/generate.ts
  NODE_PROBE=$(node -e 'import("./probe.mjs").then((m) => { const o = {}; for (const s of [20480, 204800, 1048576]) o[s] = m.probe(s, s > 500000 ? 5 : 15); console.log(JSON.stringify(o)); })')
fi
NODE_PROBE=$NODE_PROBE python3 -u drive.py "$DRIVER_URL" "$WEB_URL/index.html" "${PRESSES:-15}"
