#!/usr/bin/env bash
# Builds from nothing into BUILD_DIR (default: build) and runs every test.
#   scripts/test.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
# Window tests run without a display.
export QT_QPA_PLATFORM=offscreen
# Chromium's sandbox cannot start as root (CI runs as root).
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
cmake -S . -B "$dir" "$@"
cmake --build "$dir" -j "$(nproc)"
cd "$dir"
ctest --output-on-failure -j "$(nproc)"
