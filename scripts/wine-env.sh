# Sourced by the Windows scripts: runs Windows programs under wine in a fresh
# prefix of its own, in a temporary folder removed at exit, with no display.
#   wine_start          creates the prefix with wine's own fonts and keeps a
#                       wine server running
#   wine_desktop        gives later programs an invisible desktop (wine's
#                       "null" graphics driver): windows and boxes exist and
#                       can be driven through their handles; nothing is drawn
#                       on a screen
#   wine_stop           ends the server and removes the prefix
WINE64=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
[ -x "$WINE64" ] || WINE64=$(command -v wine64)
[ -x "$WINESERVER" ] || WINESERVER=$(command -v wineserver)
export WINE64

wine_start() {
  WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/orvello-wine.XXXXXX")
  export WINEPREFIX
  export WINEDEBUG=-all
  # No .NET or HTML engine (Debian packages neither), no menu entries.
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset DISPLAY WAYLAND_DISPLAY
  # One server for every program that follows: a warm start is ten times
  # faster than a cold one.
  "$WINESERVER" -p
  "$WINE64" wineboot -i > /dev/null 2>&1
  wine_fonts
}

# Wine's own fonts (Debian's fonts-wine: MS Sans Serif, Tahoma, Marlett for
# the title bar's buttons...), which this wine does not find where the
# package puts them: linked into the prefix's font folder, so windows,
# pictures and tests see real text widths.
wine_fonts() {
  bash "$(dirname "${BASH_SOURCE[0]}")/install-missing.sh" --no-install-recommends fonts-wine
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  if [ -d /usr/share/wine/fonts ]; then
    ln -sf /usr/share/wine/fonts/* "$fonts/"
  fi
}

wine_desktop() {
  "$WINE64" reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f > /dev/null 2>&1
  # The desktop process picks its driver when it starts: a new server. The
  # old one may take a moment to go, and a server started before it has gone
  # fails; so the new one is started once the old has gone, and tried again.
  local try
  for try in 1 2 3; do
    "$WINESERVER" -k > /dev/null 2>&1 || true
    "$WINESERVER" -w > /dev/null 2>&1 || true
    # Start wine's services now, not under the first test: they would
    # inherit and hold open the pipes CTest reads the test's output from.
    if "$WINESERVER" -p && "$WINE64" cmd /c exit < /dev/null > /dev/null 2>&1; then
      return 0
    fi
    echo "wine's desktop did not start (try $try of 3)" >&2
  done
  return 1
}

wine_stop() {
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    "$WINESERVER" -k > /dev/null 2>&1 || true
    rm -rf "$WINEPREFIX"
  fi
}
