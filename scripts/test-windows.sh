#!/usr/bin/env bash
# Runs the Windows build's tests under wine (after scripts/build-windows.sh):
# in a fresh wine prefix, with no display. First the tests that need no
# desktop (the converter core, the command line, boxes falling back to
# standard error), then, on wine's invisible desktop, the windows and the
# real boxes.
#   scripts/test-windows.sh [BUILD_DIR]      (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
. scripts/wine-env.sh
trap wine_stop EXIT
start=$(date +%s)
wine_start
echo "wine prefix ready in $(( $(date +%s) - start )) s"
cd "$dir"
ctest --output-on-failure -LE desktop
(cd .. && wine_desktop)
ctest --output-on-failure -L desktop --no-tests=ignore
echo "Windows tests done in $(( $(date +%s) - start )) s"
