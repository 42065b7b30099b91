#!/usr/bin/env bash
# Tests the Windows setup program under wine, silently, in a fresh wine prefix
# (after scripts/build-windows.sh). It builds the setup with
# scripts/package-windows.sh, and a setup of an older version from the same
# files (its Orvello.exe and Orvello.INI changed a little), then goes through:
#   1. a first install: the files, the Start-menu entries and the uninstall
#      key; Brisvane started through its entry opens its window; the
#      installed Orvello.exe converts a page with the installed configuration;
#      an edited Orvello.INI survives a reinstall and the uninstall, which
#      removes everything else and says what it kept;
#   2. the older version with the sample into another folder (/D=), then this
#      version over it, without /D=: the programs and the unedited
#      configuration replaced; Brisvane started through its entry loads the
#      sample's lists; a sample list edited after the install is kept
#      by the uninstaller, the rest of the sample and its folders removed;
#   0. the setup program itself: Orvello's icon, a version resource;
#   3. the older version over a sample page that was there already, then this
#      version over an Orvello.INI edited without changing its size: the page
#      and the configuration stay, through the uninstall too.
#   All three install for all users (the default): Program Files, HKLM, the
#   Start menu of all users, and the browser's rendering mode under HKLM.
#   4. /CurrentUser: the user's own programs folder, Start menu and HKCU; an
#      edited Orvello.INI kept by a reinstall without the option (the kind of
#      install remembered) and by the uninstall, which removes the rest;
#   5. the older version with the sample for the current user, then this
#      version over it without options: still the current user's, replaced,
#      the sample's lists loaded through the user's Start-menu entry; the
#      uninstall removes it all.
#   scripts/test-windows-setup.sh [BUILD_DIR]      (default: build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-windows}
start=$(date +%s)

setup=$(bash scripts/package-windows.sh "$dir" | sed -n 's/^wrote \(dist\/.*setup.*\.exe\)$/\1/p')
[ -f "$setup" ] || { echo "scripts/package-windows.sh wrote no setup program" >&2; exit 1; }
version=$(basename "$setup" .exe)
version=${version#orvello-brisvane-setup-}
echo "testing $setup ($(stat -c %s "$setup") bytes), version $version"

work=$(mktemp -d)
. scripts/wine-env.sh
trap 'wine_stop; rm -rf "$work"' EXIT

# The older version: the same programs with a few bytes more, and a
# configuration with comment lines more, so that what a later setup replaces
# can be told apart. Over 128 KB, so that comparing it takes more than two of
# the setup's 64 KB blocks.
older_version=0.1
mkdir "$work/older"
cp "$dir/bin/Orvello.exe" "$dir/bin/Orvello.INI" "$dir/bin/Brisvane.exe" "$work/older/"
printf 'older' >> "$work/older/Orvello.exe"
printf 'older' >> "$work/older/Brisvane.exe"
for i in $(seq 2000); do printf '; the older configuration, line %d\r\n' "$i"; done >> "$work/older/Orvello.INI"
older_setup=$work/orvello-brisvane-setup-$older_version.exe
bash scripts/make-windows-setup.sh "$work/older" "$older_version" "$older_setup" > /dev/null
echo "setup programs built in $(( $(date +%s) - start )) s"

# --- 0. the setup program's looks -------------------------------------------------------
bash scripts/install-missing.sh --no-install-recommends icoutils
failures=0
ok() { echo "ok: $*"; }
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...: passes when the command succeeds
  local what=$1
  shift
  if "$@"; then ok "$what"; else fail "$what"; fi
}
# Whether the program's icon has exactly the images of the .ico file.
icon_is() {  # icon_is EXE ICO
  local a=$work/icon-of-exe b=$work/icon-of-file
  rm -rf "$a" "$b"
  mkdir "$a" "$b"
  wrestool -x -t14 "$1" > "$a/icon.ico" 2> /dev/null && [ -s "$a/icon.ico" ] || return 1
  cp "$2" "$b/icon.ico"
  icotool -x -o "$a" "$a/icon.ico" && icotool -x -o "$b" "$b/icon.ico" || return 1
  rm "$a/icon.ico" "$b/icon.ico"
  diff -r "$a" "$b" > /dev/null
}
# The strings of the program's version resource, NAME=VALUE a line.
version_strings() {
  wrestool -x --raw -t16 "$1" 2> /dev/null | python3 -c '
import re, sys
text = sys.stdin.buffer.read().decode("utf-16-le", "replace")
for name in ("CompanyName", "FileDescription", "FileVersion", "ProductName", "ProductVersion"):
    m = re.search(name + "\x00+([^\x00]+)", text)
    print(name + "=" + (m.group(1) if m else ""))
'
}
check "the setup has Orvello's icon" icon_is "$setup" packaging/windows/icons/orvello.ico
check "the setup's version resource" test "$(version_strings "$setup")" = "$(printf '%s\n' \
  "CompanyName=Example Org" "FileDescription=Orvello and Brisvane Setup" "FileVersion=$version" \
  "ProductName=Orvello and Brisvane" "ProductVersion=$version")"

wine_start
# An invisible desktop, for Brisvane's window (start_menu_probe below).
wine_desktop
echo "wine prefix ready at $(( $(date +%s) - start )) s"
drive_c=$WINEPREFIX/drive_c
uninstall_key='Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvelloBrisvane'
emulation_key='Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION'
# The kind of install the checks below look at: where its uninstall key, its
# Start-menu entries and its rendering mode are.
all_users() {
  key="HKLM\\$uninstall_key"
  emulation="HKLM\\$emulation_key"
  menu=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs
  menu_win='C:\ProgramData\Microsoft\Windows\Start Menu\Programs'
}
wine_user=$(ls "$drive_c/users" | grep -vx -e Public -e public | head -1)
current_user() {
  key="HKCU\\$uninstall_key"
  emulation="HKCU\\$emulation_key"
  menu=$drive_c/users/$wine_user/AppData/Roaming/Microsoft/Windows/Start\ Menu/Programs
  menu_win="C:\\users\\$wine_user\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"
}
all_users

same() { cmp -s "$1" "$2"; }
absent() { ! test -e "$1"; }

# Runs a setup silently; the lines it logs (/LOG=) are in $work/setup.log.
install() {  # install SETUP [OPTIONS...]
  local exe=$1
  shift
  rm -f "$drive_c/setup.log"
  local t0=$SECONDS
  "$WINE64" "$exe" /S '/LOG=C:\setup.log' "$@" > /dev/null 2>&1 || { fail "$(basename "$exe") $* exits with 0"; return 0; }
  : > "$work/setup.log"
  [ ! -f "$drive_c/setup.log" ] || tr -d '\r' < "$drive_c/setup.log" > "$work/setup.log"
  echo "installed $(basename "$exe") $* in $((SECONDS - t0)) s"
}
# Whether the uninstaller's copy of itself (%TEMP%\~nsuN.tmp\Un.exe) still
# runs in this wine prefix.
uninstaller_copy_running() {
  local pid
  for pid in $(pgrep -f '~nsu' || true); do
    tr '\0' '\n' < "/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
# Runs the uninstaller silently and waits for it: it goes on from a copy of
# itself, whose last step removes the uninstall key. Its log: $work/uninstall.log.
uninstall() {  # uninstall ROOT (a Windows path)
  rm -f "$drive_c/uninstall.log"
  local t0=$SECONDS
  "$WINE64" "$1\\Orvello\\Uninstall.exe" /S '/LOG=C:\uninstall.log' > /dev/null 2>&1 || fail "Uninstall.exe exits with 0"
  local i
  for i in $(seq 120); do
    "$WINE64" reg query "$key" > /dev/null 2>&1 || break
    sleep 0.5
  done
  for i in $(seq 100); do
    uninstaller_copy_running || break
    sleep 0.1
  done
  : > "$work/uninstall.log"
  [ ! -f "$drive_c/uninstall.log" ] || tr -d '\r' < "$drive_c/uninstall.log" > "$work/uninstall.log"
  echo "uninstalled in $((SECONDS - t0)) s"
}
logged() { grep -qxF "$2" "$work/$1.log"; }   # logged setup|uninstall LINE
nothing_logged() { ! test -s "$work/$1.log"; }
reg_value() {  # reg_value [SUBKEY] NAME: the value's data, as reg query prints it
  local k=$key
  [ $# -eq 1 ] || { k="$key\\$1"; shift; }
  "$WINE64" reg query "$k" /v "$1" 2>/dev/null | tr -d '\r' |
    sed -n "s/^    $(printf '%s' "$1" | sed 's/[\\.]/\\&/g')    REG_[A-Z_]*    //p"
}
key_exists() { "$WINE64" reg query "$key" > /dev/null 2>&1; }
no_such_key() { ! "$WINE64" reg query "$1" > /dev/null 2>&1; }
key_gone() { ! key_exists; }
# Brisvane's rendering mode as reg query prints it; empty when there is none.
emulation_value() {
  "$WINE64" reg query "$emulation" /v Brisvane.exe 2>/dev/null | tr -d '\r' |
    sed -n 's/^    Brisvane\.exe    REG_DWORD    //p'
}
# The target and the folder it starts in of a shell link, one a line, read
# from its binary form.
link_fields() {
  python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags, = struct.unpack_from("<I", data, 0x14)
pos = 0x4C
if flags & 0x01:                      # HasLinkTargetIDList
    pos += 2 + struct.unpack_from("<H", data, pos)[0]
target = ""
if flags & 0x02:                      # HasLinkInfo: LocalBasePath
    size, _, _, _, base = struct.unpack_from("<IIIII", data, pos)
    target = data[pos + base:data.index(b"\0", pos + base)].decode("latin-1")
    pos += size
strings = {}
for bit, name in ((0x04, "name"), (0x08, "relative"), (0x10, "workdir"),
                  (0x20, "arguments"), (0x40, "icon")):
    if flags & bit:
        n, = struct.unpack_from("<H", data, pos)
        # (wine counts the terminating NUL too)
        strings[name] = data[pos + 2:pos + 2 + 2 * n].decode("utf-16-le").rstrip("\0")
        pos += 2 + 2 * n
print(target)
print(strings.get("workdir", ""))
print(strings.get("icon", ""))
PY
}
link_is() {  # link_is LINK TARGET WORKDIR: the link starts TARGET in WORKDIR, with TARGET's icon
  [ -f "$1" ] && [ "$(link_fields "$1")" = "$(printf '%s\n%s\n%s' "$2" "$3" "$2")" ]
}
# Brisvane started through its Start-menu entry (tests/packaging/win32/StartMenuProbe.cpp):
# the link as the system reads it, then the lists the program loads there.
# (The newest one: a build folder may keep one from where the tree put it before.)
probe=$(find "$dir" -name start_menu_probe.exe -printf '%T@ %p\n' | sort -n | tail -1 | cut -d' ' -f2-)
[ -n "$probe" ] || { echo "no start_menu_probe.exe in $dir: run scripts/build-windows.sh" >&2; exit 1; }
brisvane_from_menu_shows() {  # brisvane_from_menu_shows EXPECTED_REPORT
  "$WINE64" "$probe" "$menu_win\\Brisvane.lnk" \
    2> "$work/probe.err" | tr -d '\r' > "$work/probe.out" || { cat "$work/probe.err" >&2; return 1; }
  printf '%s\n' "$1" | diff - "$work/probe.out" >&2
}
orvello() {  # orvello ROOT SOURCE DEST: the installed Orvello.exe, errors in $work/err
  "$WINE64" "$1\\Orvello\\Orvello.exe" "$2" "$3" 2> "$work/err"
}

pages=$(cd examples/brisvane/Data/Brisvane && ls)
sample_pages_are() {  # sample_pages_are FROM: every page in C:\Data\Brisvane, as in FROM
  local p
  for p in $pages; do same "examples/brisvane/Data/Brisvane/$p" "$drive_c/Data/Brisvane/$p" || return 1; done
}
no_sample_page() {
  local p
  for p in $pages; do absent "$drive_c/Data/Brisvane/$p" || return 1; done
}

# --- 1. install, convert, edit, reinstall, uninstall ------------------------------------
echo "--- first install, default folder, no sample"
pf=$drive_c/Program\ Files
install "$setup"
check "nothing to report" nothing_logged setup
check "Orvello.exe installed" same "$dir/bin/Orvello.exe" "$pf/Orvello/Orvello.exe"
check "Orvello.INI installed" same "$dir/bin/Orvello.INI" "$pf/Orvello/Orvello.INI"
check "Orvello.default.INI installed" same "$dir/bin/Orvello.INI" "$pf/Orvello/Orvello.default.INI"
check "Brisvane.exe installed" same "$dir/bin/Brisvane.exe" "$pf/Brisvane/Brisvane.exe"
for d in Orvello Brisvane; do
  check "$d\\LICENSE.txt is LICENSE with CR LF" \
    bash -c "sed 's/\$/\\r/' LICENSE | cmp -s - '$pf/$d/LICENSE.txt'"
done
check "the uninstaller in the Orvello folder" test -s "$pf/Orvello/Uninstall.exe"
check "the uninstaller has Orvello's icon" icon_is "$pf/Orvello/Uninstall.exe" packaging/windows/icons/orvello.ico
check "exactly these files in the Orvello folder" \
  test "$(ls "$pf/Orvello" | tr '\n' ' ')" = "LICENSE.txt Orvello.INI Orvello.default.INI Orvello.exe Uninstall.exe "
check "exactly these files in the Brisvane folder" \
  test "$(ls "$pf/Brisvane" | tr '\n' ' ')" = "Brisvane.exe LICENSE.txt "
check "no sample without /SAMPLE" absent "$drive_c/Data"
check "Start menu: Orvello.lnk starts Orvello.exe" \
  link_is "$menu/Orvello.lnk" 'C:\Program Files\Orvello\Orvello.exe' 'C:\Program Files\Orvello'
check "Start menu: Brisvane.lnk starts Brisvane.exe in its folder" \
  link_is "$menu/Brisvane.lnk" 'C:\Program Files\Brisvane\Brisvane.exe' 'C:\Program Files\Brisvane'
check "Brisvane starts from its Start-menu entry, no lists to show" brisvane_from_menu_shows "\
target: C:\Program Files\Brisvane\Brisvane.exe
folder: C:\Program Files\Brisvane
rows: 0
categories: 0
first row: 
exit code: 0"
check "uninstall key: display name" test "$(reg_value DisplayName)" = "Orvello and Brisvane"
check "uninstall key: version $version" test "$(reg_value DisplayVersion)" = "$version"
check "uninstall key: publisher" test "$(reg_value Publisher)" = "Example Org"
check "uninstall key: install location" test "$(reg_value InstallLocation)" = 'C:\Program Files'
check "uninstall key: uninstall command" \
  test "$(reg_value UninstallString)" = '"C:\Program Files\Orvello\Uninstall.exe"'
check "uninstall key: silent uninstall command" \
  test "$(reg_value QuietUninstallString)" = '"C:\Program Files\Orvello\Uninstall.exe" /S'
check "uninstall key: Orvello's icon" test "$(reg_value DisplayIcon)" = 'C:\Program Files\Orvello\Orvello.exe,0'
size_kb=$(( $(reg_value EstimatedSize) ))
files_kb=$(( ($(du -cb "$pf/Orvello" "$pf/Brisvane" | tail -1 | cut -f1) + 1023) / 1024 ))
check "uninstall key: estimated size $size_kb KB, the files take $files_kb KB" \
  test "$size_kb" -ge $((files_kb * 9 / 10)) -a "$size_kb" -le $((files_kb * 11 / 10 + 8))
check "Brisvane's pages in IE11 edge mode for all users (HKLM)" test "$(emulation_value)" = 0x2af9
check "no uninstall key of the current user's" \
  no_such_key "HKCU\\$uninstall_key"

# The installed program with the installed configuration.
cp docs/sample.html "$drive_c/sample.html"
if orvello 'C:\Program Files' 'C:\sample.html' 'C:\sample.txt'; then status=0; else status=$?; fi
check "installed Orvello.exe converts a page: exit 0, no message" test "$status" -eq 0 -a ! -s "$work/err"
check "the text has the page's words, references as characters" \
  grep -q 'Orvello – a sample page' "$drive_c/sample.txt"
check "tags and comments are gone" \
  bash -c "! grep -q -e 'This comment' -e '<h1>' -e '&amp;' '$drive_c/sample.txt'"
# An edited configuration: what the program reads, and what the setups keep.
edited=$work/edited.INI
printf '[TAGS]\r\nBR = 88\r\n[SYMBOLS]\r\namp = 89\r\n' > "$edited"
cp "$edited" "$pf/Orvello/Orvello.INI"
printf 'a<br>b&amp;c<p>d' > "$drive_c/small.html"
orvello 'C:\Program Files' 'C:\small.html' 'C:\small.txt' || true
check "installed Orvello.exe reads the Orvello.INI beside it" \
  bash -c "printf 'aXbYcd\r\n' | cmp -s - '$drive_c/small.txt'"

echo "--- the same version again, over the edited Orvello.INI"
install "$setup"
check "edited Orvello.INI kept" same "$edited" "$pf/Orvello/Orvello.INI"
check "the setup says so" logged setup \
  "Kept C:\\Program Files\\Orvello\\Orvello.INI: it differs from the configuration installed before. This version's configuration is Orvello.default.INI."
check "Orvello.default.INI is this version's" same "$dir/bin/Orvello.INI" "$pf/Orvello/Orvello.default.INI"

echo "--- uninstall"
uninstall 'C:\Program Files'
check "uninstall key removed" key_gone
check "edited Orvello.INI kept" same "$edited" "$pf/Orvello/Orvello.INI"
check "the uninstaller says so" logged uninstall \
  "Kept C:\\Program Files\\Orvello\\Orvello.INI: it differs from the configuration installed with Orvello."
check "nothing else left in the Orvello folder" test "$(ls "$pf/Orvello")" = Orvello.INI
check "Brisvane folder removed" absent "$pf/Brisvane"
check "Start-menu entries removed" bash -c "! test -e '$menu/Orvello.lnk' && ! test -e '$menu/Brisvane.lnk'"
check "the rendering mode removed" test -z "$(emulation_value)"
rm -rf "$pf/Orvello"

# --- 2. older version with the sample in another folder, then this version --------------
echo "--- older version with the sample, /D=C:\\Tools"
install "$older_setup" /SAMPLE '/D=C:\Tools'
tools=$drive_c/Tools
check "installed into C:\\Tools" same "$work/older/Orvello.exe" "$tools/Orvello/Orvello.exe"
check "uninstall key: older version" test "$(reg_value DisplayVersion)" = "$older_version"
check "sample lists beside Brisvane.exe" \
  bash -c "cmp -s examples/brisvane/menu_items.txt '$tools/Brisvane/menu_items.txt' &&
           cmp -s examples/brisvane/drop_down_items.txt '$tools/Brisvane/drop_down_items.txt'"
check "sample pages in C:\\Data\\Brisvane" sample_pages_are examples
check "Brisvane.lnk starts in the folder of the lists" \
  link_is "$menu/Brisvane.lnk" 'C:\Tools\Brisvane\Brisvane.exe' 'C:\Tools\Brisvane'
check "the folders it made are recorded" \
  test "$(reg_value SampleFolders 'C:\Data\Brisvane')" = 0x1

echo "--- this version over it, folder not given"
install "$setup" /SAMPLE
check "nothing to report" nothing_logged setup
check "the same folder again (from the uninstall key)" test "$(reg_value InstallLocation)" = 'C:\Tools'
check "Orvello.exe replaced" same "$dir/bin/Orvello.exe" "$tools/Orvello/Orvello.exe"
check "Brisvane.exe replaced" same "$dir/bin/Brisvane.exe" "$tools/Brisvane/Brisvane.exe"
check "unedited Orvello.INI replaced by this version's" same "$dir/bin/Orvello.INI" "$tools/Orvello/Orvello.INI"
check "uninstall key: this version" test "$(reg_value DisplayVersion)" = "$version"
check "nothing in Program Files" absent "$pf/Orvello"
check "Brisvane from its Start-menu entry shows the sample" brisvane_from_menu_shows "\
target: C:\Tools\Brisvane\Brisvane.exe
folder: C:\Tools\Brisvane
rows: $(grep -c . examples/brisvane/menu_items.txt)
categories: $(grep -c . examples/brisvane/drop_down_items.txt)
first row: $(head -1 examples/brisvane/menu_items.txt | tr -d '\r' | cut -d';' -f2-)
exit code: 0"
printf 'x;Mine\r\n' >> "$tools/Brisvane/menu_items.txt"
cp "$tools/Brisvane/menu_items.txt" "$work/edited-list"

echo "--- uninstall"
uninstall 'C:\Tools'
check "uninstall key removed" key_gone
check "a sample list edited after the install kept" same "$work/edited-list" "$tools/Brisvane/menu_items.txt"
check "the uninstaller says so" logged uninstall \
  "Kept C:\\Tools\\Brisvane\\menu_items.txt: it was changed after it was installed."
check "only that list left of Brisvane's" test "$(ls "$tools/Brisvane")" = menu_items.txt
check "Orvello folder removed" absent "$tools/Orvello"
check "the sample's pages and the folders made for them removed" absent "$drive_c/Data"
rm -rf "$tools"

# --- 3. an existing page, an edited configuration, an older version ---------------------
echo "--- older version with the sample, over a page of the user's"
mkdir -p "$drive_c/Data/Brisvane"
echo mine > "$drive_c/Data/Brisvane/apple.htm"
install "$older_setup" /SAMPLE
check "the user's page not overwritten" test "$(cat "$drive_c/Data/Brisvane/apple.htm")" = mine
check "the setup says so" logged setup \
  "Kept C:\\Data\\Brisvane\\apple.htm: a file of that name was there already."
check "the other pages installed" \
  bash -c "for p in $(echo $pages | sed 's/apple.htm//'); do cmp -s examples/brisvane/Data/Brisvane/\$p '$drive_c/Data/Brisvane/'\$p || exit 1; done"
check "the older configuration" same "$work/older/Orvello.INI" "$pf/Orvello/Orvello.INI"
# Edited in its third block, its size unchanged.
edited=$work/edited-older.INI
cp "$work/older/Orvello.INI" "$edited"
printf 'X' | dd of="$edited" bs=1 seek=$(( $(stat -c %s "$edited") - 3 )) conv=notrunc status=none
cp "$edited" "$pf/Orvello/Orvello.INI"

echo "--- this version over the edited Orvello.INI"
install "$setup"
check "Orvello.exe replaced" same "$dir/bin/Orvello.exe" "$pf/Orvello/Orvello.exe"
check "edited Orvello.INI kept" same "$edited" "$pf/Orvello/Orvello.INI"
check "the setup says so" logged setup \
  "Kept C:\\Program Files\\Orvello\\Orvello.INI: it differs from the configuration installed before. This version's configuration is Orvello.default.INI."
check "the user's page still there" test "$(cat "$drive_c/Data/Brisvane/apple.htm")" = mine

echo "--- uninstall"
uninstall 'C:\Program Files'
check "uninstall key removed" key_gone
check "edited Orvello.INI kept" same "$edited" "$pf/Orvello/Orvello.INI"
check "the user's page kept, the sample's gone, the folder that was there stays" \
  test "$(ls "$drive_c/Data/Brisvane")" = apple.htm
check "the page kept silently: it was never the setup's" \
  bash -c "! grep -q apple '$work/uninstall.log'"
check "sample lists removed with Brisvane's folder" absent "$pf/Brisvane"
rm -rf "$pf/Orvello" "$drive_c/Data"

# --- 4. for the current user only --------------------------------------------------------
current_user
mine=$drive_c/users/$wine_user/AppData/Local/Programs
mine_win="C:\\users\\$wine_user\\AppData\\Local\\Programs"
echo "--- /AllUsers and /CurrentUser together"
if "$WINE64" "$setup" /S /AllUsers /CurrentUser > /dev/null 2>&1; then status=0; else status=$?; fi
check "refused (exit code 87), nothing installed" test "$status" -eq 87 -a ! -e "$mine/Orvello" -a ! -e "$pf/Orvello"
echo "--- /CurrentUser, into $mine_win"
install "$setup" /CurrentUser
check "nothing to report" nothing_logged setup
check "Orvello.exe installed in the user's programs folder" same "$dir/bin/Orvello.exe" "$mine/Orvello/Orvello.exe"
check "Orvello.INI installed" same "$dir/bin/Orvello.INI" "$mine/Orvello/Orvello.INI"
check "Brisvane.exe installed" same "$dir/bin/Brisvane.exe" "$mine/Brisvane/Brisvane.exe"
check "exactly these files in the Orvello folder" \
  test "$(ls "$mine/Orvello" | tr '\n' ' ')" = "LICENSE.txt Orvello.INI Orvello.default.INI Orvello.exe Uninstall.exe "
check "nothing in Program Files" bash -c "! test -e '$pf/Orvello' && ! test -e '$pf/Brisvane'"
check "the user's Start menu: Orvello.lnk" \
  link_is "$menu/Orvello.lnk" "$mine_win\\Orvello\\Orvello.exe" "$mine_win\\Orvello"
check "the user's Start menu: Brisvane.lnk starts in its folder" \
  link_is "$menu/Brisvane.lnk" "$mine_win\\Brisvane\\Brisvane.exe" "$mine_win\\Brisvane"
check "nothing in the Start menu of all users" \
  bash -c "! test -e '$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Orvello.lnk'"
check "uninstall key under HKCU: install location" test "$(reg_value InstallLocation)" = "$mine_win"
check "uninstall key under HKCU: version $version" test "$(reg_value DisplayVersion)" = "$version"
check "uninstall key under HKCU: uninstall command" \
  test "$(reg_value UninstallString)" = "\"$mine_win\\Orvello\\Uninstall.exe\""
check "no uninstall key under HKLM" no_such_key "HKLM\\$uninstall_key"
check "Brisvane's pages in IE11 edge mode for this user (HKCU)" test "$(emulation_value)" = 0x2af9
check "Brisvane starts from the user's Start-menu entry" brisvane_from_menu_shows "\
target: $mine_win\\Brisvane\\Brisvane.exe
folder: $mine_win\\Brisvane
rows: 0
categories: 0
first row: 
exit code: 0"
edited=$work/edited-mine.INI
printf '[TAGS]\r\nBR = 77\r\n' > "$edited"
cp "$edited" "$mine/Orvello/Orvello.INI"

echo "--- again, without an option: still the current user's"
install "$setup"
check "edited Orvello.INI kept" same "$edited" "$mine/Orvello/Orvello.INI"
check "the setup says so" logged setup \
  "Kept $mine_win\\Orvello\\Orvello.INI: it differs from the configuration installed before. This version's configuration is Orvello.default.INI."
check "still nothing in Program Files" absent "$pf/Orvello"
check "still no uninstall key under HKLM" no_such_key "HKLM\\$uninstall_key"

echo "--- uninstall"
uninstall "$mine_win"
check "uninstall key removed" key_gone
check "edited Orvello.INI kept" same "$edited" "$mine/Orvello/Orvello.INI"
check "nothing else left in the Orvello folder" test "$(ls "$mine/Orvello")" = Orvello.INI
check "Brisvane folder removed" absent "$mine/Brisvane"
check "the user's Start-menu entries removed" \
  bash -c "! test -e '$menu/Orvello.lnk' && ! test -e '$menu/Brisvane.lnk'"
check "the rendering mode removed" test -z "$(emulation_value)"
rm -rf "$mine/Orvello"

# --- 5. an upgrade of a current user's install with the sample -------------------------------
echo "--- older version with the sample, /CurrentUser"
install "$older_setup" /SAMPLE /CurrentUser
check "installed for the current user" same "$work/older/Orvello.exe" "$mine/Orvello/Orvello.exe"
check "sample lists beside Brisvane.exe" cmp -s examples/brisvane/menu_items.txt "$mine/Brisvane/menu_items.txt"
check "sample pages in C:\\Data\\Brisvane" sample_pages_are examples
echo "--- this version over it, no options"
install "$setup" /SAMPLE
check "nothing to report" nothing_logged setup
check "Orvello.exe replaced" same "$dir/bin/Orvello.exe" "$mine/Orvello/Orvello.exe"
check "Brisvane.exe replaced" same "$dir/bin/Brisvane.exe" "$mine/Brisvane/Brisvane.exe"
check "unedited Orvello.INI replaced" same "$dir/bin/Orvello.INI" "$mine/Orvello/Orvello.INI"
check "uninstall key under HKCU: this version" test "$(reg_value DisplayVersion)" = "$version"
check "nothing in Program Files" absent "$pf/Orvello"
check "no uninstall key under HKLM" no_such_key "HKLM\\$uninstall_key"
check "Brisvane from the user's Start-menu entry shows the sample" brisvane_from_menu_shows "\
target: $mine_win\\Brisvane\\Brisvane.exe
folder: $mine_win\\Brisvane
rows: $(grep -c . examples/brisvane/menu_items.txt)
categories: $(grep -c . examples/brisvane/drop_down_items.txt)
first row: $(head -1 examples/brisvane/menu_items.txt | tr -d '\r' | cut -d';' -f2-)
exit code: 0"
# The user edits a list where it is installed.
printf 'x;Mine\r\n' >> "$mine/Brisvane/drop_down_items.txt"
cp "$mine/Brisvane/drop_down_items.txt" "$work/edited-mine-list"
echo "--- uninstall"
uninstall "$mine_win"
check "uninstall key removed" key_gone
check "the edited list kept" same "$work/edited-mine-list" "$mine/Brisvane/drop_down_items.txt"
check "only that list left of Brisvane's" test "$(ls "$mine/Brisvane")" = drop_down_items.txt
check "Orvello folder removed" absent "$mine/Orvello"
check "the sample's pages and the folders made for them removed" absent "$drive_c/Data"

echo "Windows setup tests done in $(( $(date +%s) - start )) s"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all setup checks passed"
