#!/usr/bin/env bash
# Export benchmark, measured inside WebKit (MiniBrowser driven by
# WebKitWebDriver under Xvfb): buildStandaloneHtml against renderHighlightedHtml
# of the same text in the same page, as ratios.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
ui="$here/../../ui"
out="$(mktemp -d /tmp/plumeta-bench-export.XXXXXX)"
pids=()
cleanup() {
  # Each helper runs in its own process group (xvfb-run leaves Xvfb and the
  # driver behind when only it is killed).
  for pid in "${pids[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  rm -rf "$out"
}
trap cleanup EXIT

(cd "$ui" && BENCH_OUT="$out/site" npx vite build --config "$here/vite.config.mjs" >/dev/null)

free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
http_port="$(free_port)"
setsid python3 -m http.server "$http_port" --bind 127.0.0.1 --directory "$out/site" >/dev/null 2>&1 &
pids+=($!)
driver_port="$(free_port)"
setsid xvfb-run -a -s "-screen 0 1280x1600x24" WebKitWebDriver --port="$driver_port" >"$out/driver.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 50); do
  if curl -sf "http://127.0.0.1:$driver_port/status" >/dev/null && curl -sf "http://127.0.0.1:$http_port/" >/dev/null; then break; fi
  sleep 0.2
done

python3 "$here/drive.py" "http://127.0.0.1:$driver_port" "http://127.0.0.1:$http_port/index.html"
