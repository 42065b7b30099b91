#!/usr/bin/env bash
# Writes docs/orvello-windows.png: Orvello.exe's main window under wine, on
# its invisible desktop (after scripts/build-windows.sh).
#   scripts/windows-screenshot.sh [BUILD_DIR]      (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
. scripts/wine-env.sh
trap wine_stop EXIT
wine_start
wine_desktop
bmp="$WINEPREFIX/orvello-windows.bmp"
"$WINE64" "$dir/converter/win32/orvello_windows_screenshot.exe" "$bmp" "$dir/bin/Orvello.INI"
python3 tools/bmp_to_png.py "$bmp" docs/orvello-windows.png
echo "wrote docs/orvello-windows.png"
