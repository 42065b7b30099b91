#!/usr/bin/env bash
# Builds Brisvane and starts it on the sample in examples/brisvane/: the two
# list files there, and their pages in examples/brisvane/Data/Brisvane/ (the
# sample folder stands for the drive C: through BRISVANE_DRIVE_C).
#
#   scripts/run-brisvane-sample.sh [BUILD_DIR]                    the window
#   scripts/run-brisvane-sample.sh --screenshot FILE [BUILD_DIR]  no display needed:
#       loads the lists, chooses the category "Fruit", selects its second row
#       and writes a picture of the window to FILE (PNG)
#
# BUILD_DIR defaults to build.
set -euo pipefail
shot=""
if [ "${1:-}" = "--screenshot" ]; then
  [ $# -ge 2 ] || { echo "usage: $0 [--screenshot FILE] [BUILD_DIR]" >&2; exit 2; }
  # The picture's name as the caller gave it, from the caller's folder.
  case "$2" in /*) shot=$2 ;; *) shot=$PWD/$2 ;; esac
  shift 2
fi
cd "$(dirname "$0")/.."
root=$PWD
dir=${1:-build}
case "$dir" in /*) ;; *) dir=$root/$dir ;; esac
sample=$root/examples/brisvane

if [ -n "$shot" ]; then target=brisvane_screenshot; else target=Brisvane; fi
cmake -S . -B "$dir" > /dev/null
cmake --build "$dir" -j "$(nproc)" --target "$target" > /dev/null
program=$(find "$dir" -type f -name "$target" -perm -u+x -print -quit)
[ -n "$program" ] || { echo "no $target in $dir" >&2; exit 1; }

export BRISVANE_DRIVE_C=$sample
cd "$sample"

if [ -n "$shot" ]; then
  exec "$program" --here Fruit 2 "$shot"
fi
# Chromium's sandbox cannot start as root. The screenshot writer turns it off
# itself (platform/BrowserSandbox.h); Brisvane never does, so for a
# person trying the sample as root this script decides.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: use --screenshot FILE for a picture of the window." >&2
  exit 1
fi
exec "$program"
