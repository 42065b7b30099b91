#!/usr/bin/env bash
# Writes the pictures of the Windows programs' windows under wine, on its
# invisible desktop (after scripts/build-windows.sh):
#   docs/orvello-windows.png    Orvello.exe's main window
#   docs/brisvane-windows.png   Brisvane.exe's window with the sample of
#                               examples/brisvane/ loaded, the category "Fruit"
#                               chosen and its second row selected (wine has no
#                               HTML engine: the browser's place stays empty)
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

# The sample's pages where the program looks for them: C:\Data\Brisvane\.
mkdir -p "$WINEPREFIX/drive_c/Data"
cp -r examples/brisvane/Data/Brisvane "$WINEPREFIX/drive_c/Data/"
bmp="$WINEPREFIX/brisvane-windows.bmp"
"$WINE64" "$dir/viewer/win32/brisvane_windows_screenshot.exe" "$bmp" examples/brisvane Fruit 2 \
  2> >(grep -v "Could not find Wine Gecko" >&2)
python3 tools/bmp_to_png.py "$bmp" docs/brisvane-windows.png
echo "wrote docs/brisvane-windows.png"
