#!/usr/bin/env bash
# Builds the Windows setup program from packaging/windows/setup.nsi with
# makensis (Debian's nsis, installed when missing).
#   scripts/make-windows-setup.sh BIN_DIR VERSION OUT_FILE
# BIN_DIR holds Orvello.exe, Orvello.INI and Brisvane.exe; the licence is
# LICENSE, the optional sample is examples/brisvane/. With ORVELLO_SIGN_PFX
# set, the uninstaller and the setup are signed as makensis writes them
# (scripts/sign-windows.sh, which says what else it reads); the programs in
# BIN_DIR are taken as they are (scripts/package-windows.sh signs them first).
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -eq 3 ] || { echo "usage: $0 BIN_DIR VERSION OUT_FILE" >&2; exit 2; }
bin=$(realpath "$1")
version=$2
out=$(realpath -m "$3")
for f in Orvello.exe Orvello.INI Brisvane.exe; do
  [ -f "$bin/$f" ] || { echo "no $bin/$f" >&2; exit 1; }
done
command -v makensis > /dev/null || bash scripts/install-missing.sh --no-install-recommends nsis

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
sed 's/$/\r/' LICENSE > "$stage/LICENSE.txt"

# One line for each file of the sample: the folder it goes to, its name, its
# source. The lists go beside Brisvane.exe, where its menu entry starts it;
# the pages into the data folder.
sample=$PWD/examples/brisvane
{
  for f in "$sample"/*_items.txt "$sample"/Data/Brisvane/*; do
    name=$(basename "$f")
    [[ $name =~ ^[A-Za-z0-9._-]+$ ]] || { echo "sample file name not taken: $f" >&2; exit 1; }
    case $f in
      */Data/Brisvane/*) folder='${DATA_FOLDER}' ;;
      *) folder='$Root\Brisvane' ;;
    esac
    printf '!insertmacro SampleFile "%s" "%s" "%s"\n' "$folder" "$name" "$f"
  done
} > "$stage/sample.nsh"

# The version resource wants four numbers: 2.1.2 is 2.1.2.0.
vi_version=$(printf '%s' "$version" | awk -F. '{ for (i = 1; i <= 4; i++) printf "%s%d", (i > 1 ? "." : ""), ($i + 0) }')

sign=()
[ -z "${ORVELLO_SIGN_PFX:-}" ] || sign=("-DSIGN_COMMAND=bash \"$PWD/scripts/sign-windows.sh\"")

mkdir -p "$(dirname "$out")"
# -WX: a warning (a file left out, a define unused) fails the build.
makensis -V2 -WX -NOCD \
  "-DVERSION=$version" "-DVI_VERSION=$vi_version" "-DBIN_DIR=$bin" "-DLICENSE_FILE=$stage/LICENSE.txt" \
  "-DSAMPLE_NSH=$stage/sample.nsh" "-DOUT_FILE=$out" "${sign[@]}" packaging/windows/setup.nsi
echo "wrote $out"
