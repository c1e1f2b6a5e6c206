#!/usr/bin/env bash
# Start-up: process start → first paint of the UI's entry document, against a
# bare WebKitGTK window painting an empty page from a custom scheme, measured
# alternately in the same run. Prints medians and their ratio (target ≤ 1.2×).
#
#   bench/startup/run.sh [runs]     (default 9; needs build-test/plumeta)
set -euo pipefail
cd "$(dirname "$0")/../.."

runs="${1:-9}"
program="${PLUMETA_BIN:-build-test/plumeta}"
out=bench/out/startup
mkdir -p "$out"
[ -x "$program" ] || { echo "startup: $program not found; run 'make build-test'" >&2; exit 1; }

flags=$(pkg-config --cflags --libs gtk+-3.0 webkit2gtk-4.1)
# shellcheck disable=SC2086
cc -O2 -o "$out/bare" bench/startup/bare.c $flags
cc -O2 -o "$out/launch" bench/startup/launch.c

measure() {
  xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" bash -c '
    set -euo pipefail
    launch=$1; runs=$2; program=$3; bare=$4
    # One unmeasured start of each warms the disk cache.
    PLUMETA_BENCH_FIRST_PAINT=1 "$launch" 60 "$program" >/dev/null
    "$launch" 60 "$bare" >/dev/null
    for ((i = 0; i < runs; i++)); do
      echo "bare $("$launch" 60 "$bare")"
      echo "plumeta $(PLUMETA_BENCH_FIRST_PAINT=1 "$launch" 60 "$program")"
    done' _ "$out/launch" "$runs" "$program" "$out/bare"
}

measure | tee "$out/samples.txt" >/dev/null
median() {  # name, column (2: start to paint, 3: of which in the page)
  grep "^$1 " "$out/samples.txt" | awk -v c="${2:-2}" '{print $c}' | sort -n | awk '{a[NR]=$1} END {m=(NR%2)?a[(NR+1)/2]:(a[NR/2]+a[NR/2+1])/2; print m}'
}
bare_ms=$(median bare)
app_ms=$(median plumeta)
bare_page=$(median bare 3)
app_page=$(median plumeta 3)
awk -v a="$app_ms" -v b="$bare_ms" -v ap="$app_page" -v bp="$bare_page" -v n="$runs" 'BEGIN {
  printf "start-up to first paint, median of %d runs: plumeta %.1f ms, bare WebKitGTK %.1f ms\n", n, a, b
  printf "  of which in the page after navigation began: plumeta %.1f ms, bare %.1f ms\n", ap, bp
  r = a / b
  printf "ratio %.2fx (target <= 1.20x) %s\n", r, (r <= 1.2 ? "OK" : "OVER")
}'
