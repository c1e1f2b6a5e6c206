#!/usr/bin/env bash
# Installs what `make test-windows` needs on Debian 12, and only what is
# missing: the MinGW-w64 cross-compiler (POSIX threads), Wine, and the
# GoogleTest and JSON sources the Windows build compiles.
set -euo pipefail

APT_PACKAGES=(g++-mingw-w64-x86-64-posix wine64 googletest nlohmann-json3-dev cmake ninja-build)

source "$(dirname "$0")/apt-missing.sh"
install_missing windows-deps "${APT_PACKAGES[@]}"
