#!/usr/bin/env bash
# Checks that Windows programs import only DLLs that come with Windows (no
# C++ runtime, no winpthread, no Qt): prints each program's imports, fails
# on any other.
#   scripts/check-windows-imports.sh PROGRAM.exe...
set -euo pipefail
objdump=$(command -v x86_64-w64-mingw32-objdump || command -v objdump)
# The system's own DLLs the programs may use.
allowed=" kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll shell32.dll ole32.dll oleaut32.dll msvcrt.dll advapi32.dll "
status=0
for exe in "$@"; do
  dlls=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)
  [ -n "$dlls" ] || { echo "$exe: no imports found" >&2; status=1; continue; }
  echo "$(basename "$exe") ($(stat -c %s "$exe") bytes): $(echo $dlls)"
  for dll in $dlls; do
    case "$allowed" in
      *" $dll "*) ;;
      *) echo "$exe imports $dll, which is not a DLL of Windows" >&2; status=1 ;;
    esac
  done
done
exit $status
