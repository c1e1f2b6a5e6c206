#!/usr/bin/env bash
# Runs every benchmark under bench/*/run.sh; each prints its own ratios.
set -euo pipefail
cd "$(dirname "$0")"
status=0
for script in */run.sh; do
  [ -x "$script" ] || continue
  echo "== ${script%/run.sh}"
  "./$script" || status=1
done
exit $status
