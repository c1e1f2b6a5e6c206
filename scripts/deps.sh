#!/usr/bin/env bash
# Installs what building and testing Plumeta needs on Debian 12, and only what
# is missing, so a second run costs a second or two.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  libbrotli-dev nlohmann-json3-dev libicu-dev libgtest-dev
  xvfb xauth xdotool x11-utils imagemagick dbus-x11 util-linux
  desktop-file-utils appstream librsvg2-bin dpkg-dev
  pandoc unzip
  hunspell-es hunspell-en-us
)

source scripts/apt-missing.sh
APT_INSTALL_OPTIONS=--no-install-recommends install_missing deps "${APT_PACKAGES[@]}"

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "deps: Node.js 20 or newer with npm is required (node not found)" >&2
  exit 1
fi
node_major=$(node -p 'process.versions.node.split(".")[0]')
if [ "$node_major" -lt 20 ]; then
  echo "deps: Node.js 20 or newer is required (found $(node --version))" >&2
  exit 1
fi

# Reinstall the UI's packages only when the lock file changed.
stamp=ui/node_modules/.plumeta-lock-stamp
if [ ! -f "$stamp" ] || ! cmp -s ui/package-lock.json "$stamp"; then
  echo "deps: installing UI packages"
  (cd ui && npm ci --no-audit --no-fund)
  cp ui/package-lock.json "$stamp"
fi
