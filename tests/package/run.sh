#!/usr/bin/env bash
# Checks the Debian package: its files and declared dependencies, the desktop
# entry and AppStream data as installed, then installs it, starts the program
# from its desktop entry under a private X server, and removes it again.
# Usage: tests/package/run.sh path/to/plumeta_<version>_<arch>.deb
set -euo pipefail
deb=$(realpath "$1")
app_id=dev.plumeta.studio
title="Plumeta — Markdown Studio"
failures=0
fail() { echo "package: FAIL: $*" >&2; failures=$((failures + 1)); }
pass() { echo "package: ok: $*"; }

work=$(mktemp -d -t plumeta-package.XXXXXX)
installed_here=0
cleanup() {
  [ -n "${app_pid:-}" ] && kill "$app_pid" 2>/dev/null || true
  if [ "$installed_here" = 1 ]; then dpkg -r plumeta >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# --- Contents ---------------------------------------------------------------
contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in \
  ./usr/bin/plumeta \
  ./usr/share/applications/$app_id.desktop \
  ./usr/share/metainfo/$app_id.metainfo.xml \
  ./usr/share/icons/hicolor/scalable/apps/$app_id.svg \
  ./usr/share/icons/hicolor/48x48/apps/$app_id.png \
  ./usr/share/icons/hicolor/256x256/apps/$app_id.png; do
  grep -qxF "$path" <<<"$contents" && pass "carries $path" || fail "missing $path"
done
# Nothing of the build or test tree travels with the program.
if grep -E 'embed_ui|host_tests|\.a$|/include/' <<<"$contents"; then fail "build or test files in the package"; fi

# --- Control data -----------------------------------------------------------
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libwebkit2gtk-4.1-0 libgtk-3-0 libbrotli1 libicu; do
  grep -q "$lib" <<<"$depends" && pass "depends on $lib" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "pandoc, hunspell-es, hunspell-en-us" ] && pass "recommends pandoc and the spelling dictionaries" || fail "pandoc and the dictionaries are not recommended"
[ "$(dpkg-deb -f "$deb" Package)" = plumeta ] || fail "package name is not plumeta"

# --- Desktop entry and AppStream data, as installed ----------------------------
dpkg-deb -x "$deb" "$work/root"
desktop="$work/root/usr/share/applications/$app_id.desktop"
desktop-file-validate "$desktop" && pass "desktop entry validates" || fail "desktop-file-validate"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/$app_id.metainfo.xml" >/dev/null \
  && pass "metainfo validates" || fail "appstreamcli validate"
for line in "Name=Plumeta" "Exec=plumeta %F" "Categories=Office;TextEditor;" "MimeType=text/markdown;text/x-markdown;"; do
  grep -qxF "$line" "$desktop" && pass "$line" || fail "desktop entry lacks $line"
done

# --- Install, start from the desktop entry, remove ----------------------------
if [ "$(id -u)" != 0 ]; then
  echo "package: skipping the installation check (needs root)"
elif dpkg-query -W -f='${Status}' plumeta 2>/dev/null | grep -q "install ok installed"; then
  echo "package: skipping the installation check (plumeta is already installed on this machine)"
else
  dpkg -i "$deb" >/dev/null && installed_here=1 && pass "dpkg -i" || fail "dpkg -i"
  if [ "$installed_here" = 1 ]; then
    [ -x /usr/bin/plumeta ] && pass "/usr/bin/plumeta is installed" || fail "/usr/bin/plumeta missing"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
      XDG_CACHE_HOME="$work/home/.cache" XDG_STATE_HOME="$work/home/.local/state"
    mkdir -p "$HOME"
    printf '# Hola\n\nDesde la línea de órdenes.\n' >"$work/hola.md"
    shot=${PLUMETA_PACKAGE_SHOT:-}
    # The window appears when the program is started through its desktop entry.
    if xvfb-run -a -s "-screen 0 1600x1000x24 -nolisten tcp" bash -c '
        set -u
        gio launch "$1" "$2" &
        # Poll rather than "search --sync": a window that vanishes mid-search
        # makes xdotool die on a BadWindow error.
        wid=
        for _ in $(seq 1 240); do
          wid=$(xdotool search --name "$3" 2>/dev/null | head -n 1) || true
          [ -n "$wid" ] && break
          sleep 0.25
        done
        [ -n "$wid" ] || exit 1
        if [ -n "$4" ]; then sleep 3; import -window root "$4" 2>/dev/null || true; fi
        pkill -x plumeta; wait
        exit 0' _ "$desktop" "$work/hola.md" "$title" "$shot"; then
      pass "the installed program shows its window"
    else
      fail "the installed program showed no window within 60 s"
    fi
    dpkg -r plumeta >/dev/null && installed_here=0 && pass "dpkg -r" || fail "dpkg -r"
    [ ! -e /usr/bin/plumeta ] || fail "/usr/bin/plumeta left behind after removal"
  fi
fi

size=$(stat -c %s "$deb")
echo "package: $(basename "$deb"): $((size / 1024)) KiB; Depends: $depends"
if [ "$failures" -gt 0 ]; then echo "package: $failures check(s) failed" >&2; exit 1; fi
echo "package: all checks passed"
