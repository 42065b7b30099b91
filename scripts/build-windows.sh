#!/usr/bin/env bash
# Builds Orvello and Brisvane for Windows with Debian's mingw-w64 cross
# compiler: leaves BUILD_DIR/bin/Orvello.exe with BUILD_DIR/bin/Orvello.INI
# beside it and BUILD_DIR/bin/Brisvane.exe, and the test programs that
# scripts/test-windows.sh runs under wine.
#   scripts/build-windows.sh [BUILD_DIR] [extra cmake options...]   (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
shift || true
# The compiler and wine, without their recommends (video drivers, gstreamer);
# wine's own fonts for the windows' texts.
bash scripts/install-missing.sh --no-install-recommends \
  cmake make g++-mingw-w64-x86-64 wine64 wine fonts-wine googletest
cmake -S . -B "$dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$dir" -j "$(nproc)"
echo "built $dir/bin/Orvello.exe and $dir/bin/Brisvane.exe"
