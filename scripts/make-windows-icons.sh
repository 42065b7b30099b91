#!/usr/bin/env bash
# Draws the Windows programs' icons from the same drawings as the Debian
# packages' icons and packs each into an .ico with the sizes Windows asks for
# (16 to 64 pixels for the title bar, Alt+Tab, the taskbar and Explorer's
# views at 100 % to 250 %, and 256 for the largest views):
#   packaging/windows/icons/orvello.ico   the About box's two pictures
#                                         (packaging/qt/orvello_icons.cpp)
#   packaging/windows/icons/brisvane.ico  packaging/brisvane/brisvane.svg
# The .ico files are committed, since the Windows build cannot run the Qt
# program that draws Orvello's; this script writes them again byte for byte.
#   scripts/make-windows-icons.sh [--check] [LINUX_BUILD_DIR | --program ORVELLO_ICONS]
# LINUX_BUILD_DIR (default: build): the Linux build in which the icon program
# is built; --program: an icon program already built.
# --check: write them into a temporary folder and compare with the committed
# ones (exit code 1 when they differ); the Linux tests run it.
set -euo pipefail
cd "$(dirname "$0")/.."
check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
build=${1:-build}
program=
if [ "$build" = --program ]; then
  program=${2:?"--program needs the icon program's path"}
fi
sizes=(16 20 24 32 40 48 64 256)

bash scripts/install-missing.sh --no-install-recommends icoutils librsvg2-bin

work=$(mktemp -d "${TMPDIR:-/tmp}/orvello-icons.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Orvello's drawing is Qt's painting of the About box's pictures: the Linux
# build's icon program.
if [ -z "$program" ]; then
  cmake -S . -B "$build" > /dev/null
  cmake --build "$build" --target orvello_icons -j "$(nproc)" > /dev/null
  program=$(find "$build" -name orvello_icons -type f -perm -u+x | head -n 1)
  [ -n "$program" ] || { echo "make-windows-icons: orvello_icons was not built" >&2; exit 1; }
fi
"$program" "$work/orvello" "${sizes[@]}"
mkdir -p "$work/brisvane"
for n in "${sizes[@]}"; do
  rsvg-convert -w "$n" -h "$n" -f png -o "$work/brisvane/brisvane-$n.png" packaging/brisvane/brisvane.svg
done

# Up to 64 pixels as bitmaps (every Windows reads them); 256 as PNG, as
# Windows Vista and later store it, a tenth of the size.
pack() {
  local name=$1 out=$2 args=()
  for n in "${sizes[@]}"; do
    if [ "$n" -ge 256 ]; then
      args+=(-r "$work/$name/$name-$n.png")
    else
      args+=("$work/$name/$name-$n.png")
    fi
  done
  icotool -c -o "$out" "${args[@]}"
}

status=0
mkdir -p packaging/windows/icons
for name in orvello brisvane; do
  target=packaging/windows/icons/$name.ico
  if $check; then
    pack "$name" "$work/$name.ico"
    if ! cmp -s "$work/$name.ico" "$target"; then
      echo "make-windows-icons: $target differs from its drawing; run scripts/make-windows-icons.sh" >&2
      status=1
    fi
  else
    pack "$name" "$target"
    echo "wrote $target"
  fi
done
exit $status
