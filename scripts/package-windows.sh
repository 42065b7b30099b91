#!/usr/bin/env bash
# Writes dist/Orvello-win64.zip: both Windows programs (Orvello.exe with its
# Orvello.INI, Brisvane.exe), Brisvane's sample (the two lists and their pages
# from examples/brisvane/), a short README.txt and LICENSE.txt (CR LF line
# ends), from a Windows build (scripts/build-windows.sh); and the setup program
# of both tools, dist/orvello-brisvane-setup-VERSION.exe
# (scripts/make-windows-setup.sh), VERSION being the build's.
# With ORVELLO_SIGN_PFX set, Orvello.exe and Brisvane.exe are signed before
# they go into the archive and the setup, and the setup and its uninstaller
# are signed too (scripts/sign-windows.sh says what it reads); without it
# nothing is signed.
#   scripts/package-windows.sh [BUILD_DIR]      (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
for f in Orvello.exe Orvello.INI Brisvane.exe; do
  [ -f "$dir/bin/$f" ] || { echo "no $dir/bin/$f: run scripts/build-windows.sh first" >&2; exit 1; }
done
command -v zip > /dev/null || bash scripts/install-missing.sh --no-install-recommends zip
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$dir/bin/Orvello.exe" "$dir/bin/Orvello.INI" "$dir/bin/Brisvane.exe" "$stage/"
# Signed copies: the build's own stay as the build made them.
if [ -n "${ORVELLO_SIGN_PFX:-}" ]; then
  bash scripts/sign-windows.sh "$stage/Orvello.exe" "$stage/Brisvane.exe" > /dev/null
fi
mkdir -p "$stage/sample/Data"
cp examples/brisvane/menu_items.txt examples/brisvane/drop_down_items.txt "$stage/sample/"
cp -r examples/brisvane/Data/Brisvane "$stage/sample/Data/"
# The licence goes with every copy.
sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"
sed 's/$/\r/' > "$stage/README.txt" <<'TEXT'
Orvello and Brisvane for Windows
================================

Orvello
-------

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

Brisvane
--------

Brisvane lists items that another program prepares and shows their pages in
the system's web browser control (Internet Explorer's). It reads two lists
from the folder it is started in:

    menu_items.txt        one item a line: page file name;short description
    drop_down_items.txt   one category a line

and shows the pages from the folder C:\Data\Brisvane\. "Load menu items"
reads the lists (once per run), the box below "Please apply filter" lists
the items of the category chosen from it, and selecting a row of either list
shows that item's page. A missing list gives an empty list, without a
message.

To try the sample in the folder "sample":

 1. Copy the folder sample\Data to C:\, so that C:\Data\Brisvane\apple.htm
    exists (or, if you have a C:\Data\Brisvane already, copy the .htm files
    of sample\Data\Brisvane into it).
 2. Start Brisvane.exe in the folder "sample": copy Brisvane.exe into it and
    double-click it there, or in a command prompt:
        cd sample
        ..\Brisvane.exe
 3. Press "Load menu items", choose "Fruit" from the box, and select a row.
TEXT
mkdir -p dist
rm -f dist/Orvello-win64.zip
(cd "$stage" && zip -q -X -r "$OLDPWD/dist/Orvello-win64.zip" Orvello.exe Orvello.INI Brisvane.exe README.txt LICENSE.txt sample)
echo "wrote dist/Orvello-win64.zip"

# The version the build was configured with.
version=$(cat "$dir/VERSION" 2>/dev/null) || { echo "no $dir/VERSION: run scripts/build-windows.sh first" >&2; exit 1; }
bash scripts/make-windows-setup.sh "$stage" "$version" "dist/orvello-brisvane-setup-$version.exe" > /dev/null
echo "wrote dist/orvello-brisvane-setup-$version.exe"
