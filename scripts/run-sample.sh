#!/usr/bin/env bash
# Builds Orvello, converts the bundled sample page docs/sample.html with the
# default configuration (the Orvello.INI beside the program) and shows the text.
#   scripts/run-sample.sh [BUILD_DIR]     (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build}
cmake -S . -B "$dir" > /dev/null
cmake --build "$dir" -j "$(nproc)" --target Orvello > /dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The command-line face: a message, if any, goes to standard error.
env -u DISPLAY -u WAYLAND_DISPLAY "$dir/bin/Orvello" docs/sample.html "$out/sample.txt" 2> "$out/message"
if [ -s "$out/message" ]; then
  echo "Orvello did not convert the sample:" >&2
  cat "$out/message" >&2
  exit 1
fi
echo "== docs/sample.html converted by $dir/bin/Orvello with $dir/bin/Orvello.INI:"
# The text's lines end in CR LF; shown here with LF only.
tr -d '\r' < "$out/sample.txt"
