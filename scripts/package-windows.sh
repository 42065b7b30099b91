#!/usr/bin/env bash
# Writes dist/Orvello-win64.zip: Orvello.exe, Orvello.INI and a short
# README.txt (CR LF line ends), from a Windows build (scripts/build-windows.sh);
# and the setup program of both tools, dist/orvello-brisvane-setup-VERSION.exe
# (scripts/make-windows-setup.sh), VERSION being the build's.
#   scripts/package-windows.sh [BUILD_DIR]      (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
for f in Orvello.exe Orvello.INI; do
  [ -f "$dir/bin/$f" ] || { echo "no $dir/bin/$f: run scripts/build-windows.sh first" >&2; exit 1; }
done
command -v zip > /dev/null || bash scripts/install-missing.sh --no-install-recommends zip
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$dir/bin/Orvello.exe" "$dir/bin/Orvello.INI" "$stage/"
sed 's/$/\r/' > "$stage/README.txt" <<'TEXT'
Orvello for Windows
===================

Orvello converts a markup file (HTML and its relatives) into a plain-text
file. Which tags and character entities become which bytes is read from
Orvello.INI, which must stay in the same folder as Orvello.exe.

    Orvello.exe                           opens the window
    Orvello.exe page.html page.txt        converts page.html into page.txt
    Orvello.exe with anything else        shows the help message

Texts are bytes of the system's ANSI code page; nothing is decoded. The
default Orvello.INI writes UTF-8 text with CR LF line ends: edit it to get
another character set or line end (lines of Orvello.INI itself must end in
CR LF). A failed conversion is shown in a message box; a successful one
shows nothing. The exit code is 0, or 1 when Orvello.INI is missing or wrong
on the command line ("Application Error").
TEXT
mkdir -p dist
rm -f dist/Orvello-win64.zip
(cd "$stage" && zip -q -X "$OLDPWD/dist/Orvello-win64.zip" Orvello.exe Orvello.INI README.txt)
echo "wrote dist/Orvello-win64.zip"

# The version the build was configured with.
version=$(cat "$dir/VERSION" 2>/dev/null) || { echo "no $dir/VERSION: run scripts/build-windows.sh first" >&2; exit 1; }
bash scripts/make-windows-setup.sh "$dir/bin" "$version" "dist/orvello-brisvane-setup-$version.exe" > /dev/null
echo "wrote dist/orvello-brisvane-setup-$version.exe"
