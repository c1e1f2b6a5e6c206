#!/usr/bin/env bash
# list_tree over a generated tree of 100,000 entries against `find` over the
# same tree; prints both medians and their ratio.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${TMPDIR:-/tmp}/plumeta-bench-list-tree"
entries="${ENTRIES:-100000}"
mkdir -p "$work"
cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" >/dev/null
if [ ! -f "$work/tree-$entries-v2.done" ]; then
  rm -rf "$work/tree"
  python3 "$here/gen_tree.py" "$work/tree" "$entries"
  touch "$work/tree-$entries-v2.done"
fi
echo "tree: $(find "$work/tree" | wc -l) entries"
"$work/build/list_tree_bench" "$work/tree" "${ROUNDS:-7}"
