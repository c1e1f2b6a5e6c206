#!/usr/bin/env bash
# Editor benchmark: key press → painted frame in WebKitGTK (MiniBrowser driven by
# WebKitWebDriver), our editor against a bare CodeMirror editor, at 10 KB, 1 MB
# and 5 MB. Also checks typing and one formatting command, and writes
# screenshots of the editor in both themes to out/. CHECK_ONLY=1 skips the timing.
set -euo pipefail
cd "$(dirname "$0")"
here=$(pwd)
ln -sfn ../../ui/node_modules node_modules
mkdir -p out
(cd ../../ui && npx vite build --config "$here/vite.config.mts")

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
web_port=$(free_port)
driver_port=$(free_port)

python3 -m http.server "$web_port" --bind 127.0.0.1 --directory dist >/dev/null 2>&1 &
server=$!
setsid xvfb-run -a -s "-screen 0 1280x1024x24" WebKitWebDriver --port="$driver_port" >out/driver.log 2>&1 &
driver=$!
# The driver runs in its own process group (with Xvfb and the browser it starts).
trap 'kill "$server" 2>/dev/null; kill -- "-$driver" 2>/dev/null || true' EXIT

python3 drive.py "http://127.0.0.1:$driver_port" "http://127.0.0.1:$web_port/index.html" "$here/out" "${PRESSES:-20}" ${CHECK_ONLY:+check}
