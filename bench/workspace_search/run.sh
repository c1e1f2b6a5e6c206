#!/usr/bin/env bash
# The workspace search over 10,000 Markdown files (100 MB) against `grep -rF`
# of the same word over the same files; prints both medians, the time to the
# first result and the ratio. Then, in the real program (test build), the time
# from a key press to the first result painted (drive.mjs; FIRST=0 skips it).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
work="${TMPDIR:-/tmp}/plumeta-bench-workspace-search"
files="${FILES:-10000}"
size="${SIZE:-10000}"
mkdir -p "$work"
cmake -S "$here" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/build" >/dev/null
if [ ! -f "$work/files-$files-$size.done" ]; then
  rm -rf "$work/files"
  python3 "$here/gen_files.py" "$work/files" "$files" "$size"
  touch "$work/files-$files-$size.done"
fi
echo "workspace: $(find "$work/files" -type f | wc -l) files, $(du -sm "$work/files" | cut -f1) MB"
"$work/build/workspace_search_bench" "$work/files" "${WORD:-mariposa}" "${ROUNDS:-3}"

# The first result on screen in the real program (test build), when built.
program="$here/../../build-test/plumeta"
if [ -x "$program" ] && [ "${FIRST:-1}" = 1 ]; then
  WORKSPACE="$work/files" PLUMETA_BIN="$(realpath "$program")" \
    xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" node "$here/drive.mjs"
fi
