#!/usr/bin/env bash
# Installs what `make test-windows` needs on Debian 12, and only what is
# missing: the MinGW-w64 cross-compiler (POSIX threads), Wine, and the
# GoogleTest and JSON sources the Windows build compiles.
set -euo pipefail

APT_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 googletest nlohmann-json3-dev cmake ninja-build)

missing=()
for pkg in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
if ((${#missing[@]})); then
  echo "windows-deps: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
