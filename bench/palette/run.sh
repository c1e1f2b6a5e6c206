#!/usr/bin/env bash
# Palette benchmark: key press → painted frame in WebKitGTK (MiniBrowser driven
# by WebKitWebDriver) while typing into the command palette over 10,000 and
# 50,000 workspace files, against a plain text field in the same run. Writes
# screenshots of the palette and the preferences in both themes to out/;
# ROUNDS=0 stops after them.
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

python3 drive.py "http://127.0.0.1:$driver_port" "http://127.0.0.1:$web_port/index.html" "$here/out" "${ROUNDS:-3}"
