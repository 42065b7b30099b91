#!/usr/bin/env bash
# Runs one Windows program under wine: CTest's emulator in the Windows build
# (the wine it finds is looked up now, not when the build was configured).
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
# With ORV_WINE_DPI set (the window tests' second run), the program and what
# it starts see a screen of that many dots per inch: the user's setting in
# the prefix, for this program's time only.
. "$(dirname "$0")/wine-env.sh"
if [ -z "${ORV_WINE_DPI:-}" ]; then
  exec "$WINE64" "$@"
fi
key='HKCU\Control Panel\Desktop'
"$WINE64" reg add "$key" /v LogPixels /t REG_DWORD /d "$ORV_WINE_DPI" /f > /dev/null 2>&1
status=0
"$WINE64" "$@" || status=$?
"$WINE64" reg delete "$key" /v LogPixels /f > /dev/null 2>&1 || true
exit $status
