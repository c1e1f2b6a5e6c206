# Sourced by the benchmarks that run a page inside WebKit: serves a built site
# over HTTP and starts WebKitWebDriver under Xvfb, each in its own process
# group, and stops both on exit. BENCH_TMP is a scratch folder removed on exit.
#
#   source "$here/../lib/webkit.sh"
#   bench_build_page "$here/vite.config.mjs"  # builds into $BENCH_TMP/site
#   bench_serve SITE_DIR DRIVER_LOG [SCREEN]   # sets WEB_URL and DRIVER_URL
#   bench_driver DRIVER_LOG [SCREEN]           # the driver alone: DRIVER_URL

BENCH_TMP="$(mktemp -d /tmp/plumeta-bench.XXXXXX)"
bench_pids=()
bench_cleanup() {
  # xvfb-run leaves Xvfb and the driver behind when only it is killed.
  local pid
  for pid in "${bench_pids[@]}"; do kill -- "-$pid" 2>/dev/null || kill "$pid" 2>/dev/null || true; done
  rm -rf "$BENCH_TMP"
}
trap bench_cleanup EXIT

bench_build_page() {
  (cd "$(dirname "${BASH_SOURCE[0]}")/../../ui" && BENCH_OUT="$BENCH_TMP/site" npx vite build --config "$1" >/dev/null)
}

# Waits until URL answers; says `what` did not start otherwise.
bench_wait_for() {
  local url="$1" what="$2"
  for _ in $(seq 1 50); do
    if curl -sf "$url" >/dev/null; then return 0; fi
    sleep 0.2
  done
  echo "$what did not start" >&2
  return 1
}

bench_free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }

# WebKitWebDriver under its own X server; sets DRIVER_URL. The programs it
# starts inherit this shell's environment.
bench_driver() {
  local log="$1" screen="${2:-1280x1024x24}" driver_port
  driver_port="$(bench_free_port)"
  setsid xvfb-run -a -s "-screen 0 $screen" WebKitWebDriver --port="$driver_port" >"$log" 2>&1 &
  bench_pids+=($!)
  DRIVER_URL="http://127.0.0.1:$driver_port"
  bench_wait_for "$DRIVER_URL/status" "WebKitWebDriver (see $log)"
}

bench_serve() {
  local site="$1" log="$2" screen="${3:-1280x1024x24}" web_port
  web_port="$(bench_free_port)"
  setsid python3 -m http.server "$web_port" --bind 127.0.0.1 --directory "$site" >/dev/null 2>&1 &
  bench_pids+=($!)
  WEB_URL="http://127.0.0.1:$web_port"
  bench_driver "$log" "$screen" && bench_wait_for "$WEB_URL/" "the page server"
}
