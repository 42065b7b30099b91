#!/usr/bin/env bash
# Builds the Debian packages (scripts/package.sh) and checks them:
#   - lintian reports no error (its warnings are shown);
#   - the Depends fields were computed, and only Brisvane needs WebEngine;
#   - unpacked with dpkg-deb -x into a temporary folder: the files, links and
#     conffile are where they belong, and the unpacked usr/bin/orvello converts
#     a page with the configuration the package ships, read through its link;
#   - the desktop entries pass desktop-file-validate, the manual pages render
#     without warnings, the AppStream metainfo validates, the icons have the
#     sizes their folders name.
#
#   scripts/test-packages.sh [BUILD_DIR] [extra cmake options...]   (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

# (-a: stderr may be a log file; opening it without append would empty it)
mapfile -t debs < <(bash scripts/package.sh "$@" | tee -a /dev/stderr | grep '^dist/.*\.deb$')
orvello_deb=""
brisvane_deb=""
for deb in "${debs[@]}"; do
  case "$(basename "$deb")" in
    orvello_*) orvello_deb=$deb ;;
    brisvane_*) brisvane_deb=$deb ;;
  esac
done

failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}

arch=$(dpkg --print-architecture)
[[ $orvello_deb == dist/orvello_*_"$arch".deb ]] || { echo "no orvello package built" >&2; exit 1; }
[[ $brisvane_deb == dist/brisvane_*_"$arch".deb ]] || { echo "no brisvane package built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# --- control fields -------------------------------------------------------------
field() { dpkg-deb -f "$1" "$2"; }
has_dep() { field "$1" Depends | tr ',' '\n' | grep -q "^ *$2\b"; }
for deb in "$orvello_deb" "$brisvane_deb"; do
  name=$(field "$deb" Package)
  check "$name: file name is <package>_<version>_<arch>.deb" \
    test "$(basename "$deb")" = "${name}_$(field "$deb" Version)_$(field "$deb" Architecture).deb"
  check "$name: depends on libc6 (computed by dpkg-shlibdeps)" has_dep "$deb" libc6
done
check "orvello: the window module's Qt is a dependency" has_dep "$orvello_deb" libqt6widgets6
check "orvello: no WebEngine" bash -c "! dpkg-deb -f '$orvello_deb' Depends | grep -qi webengine"
check "brisvane: depends on WebEngine" has_dep "$brisvane_deb" libqt6webenginewidgets6
dpkg-deb -e "$orvello_deb" "$work/orvello.control"
check "orvello: /etc/orvello/Orvello.INI is a conffile" \
  grep -qx /etc/orvello/Orvello.INI "$work/orvello.control/conffiles"

# --- unpacked ----------------------------------------------------------------------
root=$work/root
dpkg-deb -x "$orvello_deb" "$root"
dpkg-deb -x "$brisvane_deb" "$root"

executable() { test -f "$1" && test -x "$1" && ! test -L "$1"; }
stripped() { file -L "$1" | grep -q ', stripped'; }
check "orvello: the program in /usr/lib/orvello" executable "$root/usr/lib/orvello/Orvello"
check "orvello: the window module beside it" test -f "$root/usr/lib/orvello/libOrvelloWindows.so"
check "orvello: /usr/bin/orvello links to the program" \
  test "$(readlink "$root/usr/bin/orvello")" = ../lib/orvello/Orvello
check "orvello: the configuration beside the program links to /etc" \
  test "$(readlink "$root/usr/lib/orvello/Orvello.INI")" = /etc/orvello/Orvello.INI
check "orvello: /etc/orvello/Orvello.INI is the default configuration, byte for byte" \
  cmp -s "$root/etc/orvello/Orvello.INI" converter/Orvello.INI
check "orvello: the program loads no Qt library" \
  bash -c "! readelf -d '$root/usr/lib/orvello/Orvello' | grep -q 'NEEDED.*Qt'"
check "brisvane: /usr/bin/brisvane" executable "$root/usr/bin/brisvane"
for f in usr/lib/orvello/Orvello usr/lib/orvello/libOrvelloWindows.so usr/bin/brisvane; do
  check "$f is stripped" stripped "$root/$f"
done
check "brisvane: every library it needs is found" \
  bash -c "ldd '$root/usr/bin/brisvane' > '$work/ldd' && ! grep -q 'not found' '$work/ldd'"
check "brisvane: the sample lists and pages" \
  test -f "$root/usr/share/doc/brisvane/examples/menu_items.txt" \
       -a -f "$root/usr/share/doc/brisvane/examples/drop_down_items.txt" \
       -a -d "$root/usr/share/doc/brisvane/examples/Data/Brisvane"
for p in orvello brisvane; do
  check "$p: copyright file" test -s "$root/usr/share/doc/$p/copyright"
  check "$p: changelog" bash -c "gzip -dc '$root/usr/share/doc/$p/changelog.gz' | head -1 | grep -q '($(dpkg-deb -f "$orvello_deb" Version))'"
done

# The unpacked program converts a page. Installed, its configuration link
# reaches /etc; here the link is pointed at the unpacked /etc instead.
ln -sfn ../../../etc/orvello/Orvello.INI "$root/usr/lib/orvello/Orvello.INI"
orvello() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/orvello" "$@"; }
if orvello docs/sample.html "$work/sample.txt" 2> "$work/err"; then status=0; else status=$?; fi
check "orvello: converts docs/sample.html, exit 0, no message" \
  test "$status" -eq 0 -a ! -s "$work/err"
check "orvello: the text has the page's words, references as characters" \
  grep -q 'Orvello – a sample page' "$work/sample.txt"
check "orvello: comments and tags are gone" \
  bash -c "! grep -q -e 'This comment' -e '<h1>' -e '<ul>' -e '<table>' -e '&amp;' '$work/sample.txt'"
check "orvello: the text ends with CR LF" bash -c "tail -c 2 '$work/sample.txt' | od -An -c | grep -q '\\\\r  *\\\\n'"
# The conffile is what the program reads: an edited one changes the text.
printf '[TAGS]\r\nBR = 88\r\n[SYMBOLS]\r\namp = 89\r\n' > "$root/etc/orvello/Orvello.INI"
printf 'a<br>b&amp;c<p>d' > "$work/small.html"
orvello "$work/small.html" "$work/small.txt" 2> "$work/err" || true
check "orvello: reads /etc/orvello/Orvello.INI through its link" \
  bash -c "printf 'aXbYcd\r\n' | cmp -s - '$work/small.txt'"
if orvello one 2> "$work/err"; then status=0; else status=$?; fi
check "orvello: one argument shows the help message, exit 0" \
  bash -c "test $status -eq 0 && head -c 5 '$work/err' | grep -q 'Help:'"
rm "$root/etc/orvello/Orvello.INI"
if orvello "$work/small.html" "$work/none.txt" 2> "$work/err"; then status=0; else status=$?; fi
check "orvello: without its configuration, exit 1 and no destination" \
  bash -c "test $status -eq 1 && grep -q '.INI file does not exists!' '$work/err' && ! test -e '$work/none.txt'"

# --- desktop entries, manual pages, metainfo, icons -------------------------------------
for p in orvello brisvane; do
  check "$p: desktop entry valid" desktop-file-validate "$root/usr/share/applications/$p.desktop"
  check "$p: desktop entry starts /usr/bin/$p" \
    bash -c "grep -qx 'Exec=$p' '$root/usr/share/applications/$p.desktop' && test -e '$root/usr/bin/$p'"
  check "$p: metainfo valid" appstreamcli validate --no-net --pedantic \
    "$root/usr/share/metainfo/org.example.$p.metainfo.xml"
  page=$root/usr/share/man/man1/$p.1.gz
  if LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" > "$work/man.txt" 2> "$work/man.err" &&
     [ ! -s "$work/man.err" ] && grep -q '^NAME' "$work/man.txt"; then
    ok "$p: manual page renders without warnings"
  else
    fail "$p: manual page renders without warnings"; cat "$work/man.err" >&2
  fi
done
sizes=0
for png in "$root"/usr/share/icons/hicolor/*/apps/orvello.png; do
  n=$(basename "$(dirname "$(dirname "$png")")")
  file "$png" | grep -q "PNG image data, ${n%x*} x ${n#*x}," || fail "icon $png is not $n"
  sizes=$((sizes + 1))
done
check "orvello: icons at $sizes sizes, each of its folder's size" test "$sizes" -ge 6
check "brisvane: scalable icon" test -s "$root/usr/share/icons/hicolor/scalable/apps/brisvane.svg"

# --- lintian ---------------------------------------------------------------------------
lintian --tag-display-limit 0 "$orvello_deb" "$brisvane_deb" > "$work/lintian" 2>&1 || true
cat "$work/lintian"
check "lintian: no error" bash -c "! grep -q '^E:' '$work/lintian'"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all package checks passed"
