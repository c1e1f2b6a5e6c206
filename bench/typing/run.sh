#!/usr/bin/env bash
# Typing benchmark: key press -> painted frame with the live preview beside the
# editor against the editor alone, in WebKitGTK (MiniBrowser driven by
# WebKitWebDriver under Xvfb), and the preview's static update against
# markdown-it's own render. PRESSES=N sets the presses per layout and round.
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
ln -sfn ../../ui/node_modules node_modules
(cd ../../ui && npx vite build --config "$here/vite.config.mts")

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
web_port=$(free_port)
driver_port=$(free_port)
log=$(mktemp /tmp/plumeta-bench-typing.XXXXXX)

python3 -m http.server "$web_port" --bind 127.0.0.1 --directory dist >/dev/null 2>&1 &
server=$!
setsid xvfb-run -a -s "-screen 0 1280x1024x24" WebKitWebDriver --port="$driver_port" >"$log" 2>&1 &
driver=$!
# The driver runs in its own process group (with Xvfb and the browser it starts).
trap 'kill "$server" 2>/dev/null; kill -- "-$driver" 2>/dev/null || true; rm -f "$log"' EXIT

# The same markdown-it measurement in Node, for comparison.
npx tsc --outDir out --module es2022 --target es2022 --skipLibCheck ../render/page/generate.ts
NODE_PROBE=$(node -e 'import("./probe.mjs").then((m) => { const o = {}; for (const s of [20480, 204800, 1048576]) o[s] = m.probe(s, s > 500000 ? 5 : 15); console.log(JSON.stringify(o)); })') \
python3 -u drive.py "http://127.0.0.1:$driver_port" "http://127.0.0.1:$web_port/index.html" "${PRESSES:-15}"
