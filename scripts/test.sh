#!/usr/bin/env bash
# Configures and builds BUILD_DIR (default: build; a folder of an earlier build
# is reused, so only what changed is rebuilt) and runs every test.
#   scripts/test.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
shift || true
# Window tests run without a display. (The tests that start the real browser
# turn Chromium's sandbox off themselves when they run as root.)
export QT_QPA_PLATFORM=offscreen
cmake -S . -B "$dir" "$@"
cmake --build "$dir" -j "$(nproc)"
cd "$dir"
ctest --output-on-failure -j "$(nproc)"
