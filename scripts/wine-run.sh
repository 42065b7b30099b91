#!/usr/bin/env bash
# Runs one Windows program under wine: CTest's emulator in the Windows build
# (the wine it finds is looked up now, not when the build was configured).
#   scripts/wine-run.sh PROGRAM.exe [ARGUMENTS...]
. "$(dirname "$0")/wine-env.sh"
exec "$WINE64" "$@"
