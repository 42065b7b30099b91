#!/usr/bin/env bash
# A path says what a file may use:
#   - Qt only in a file with a qt/ folder in its path (a header under a qt/
#     folder, such as platform/qt/FormBase.h, brings Qt with it);
#   - Windows headers only under a win32/ folder;
#   - POSIX headers only under a posix/ folder;
#   - everything else builds in both builds and uses none of them.
# An OS header inside an #if/#ifdef/#ifndef on the OS (_WIN32, __unix__,
# __linux__) is a deliberate exception: the file builds in both builds and
# leaves that part out of one.
#   scripts/check-includes.sh     (the repository's files, committed or not;
#                                  build folders are ignored)
set -euo pipefail
cd "$(dirname "$0")/.."

# Prints "LINE:TEXT:KIND" for each include of KIND (qt, win32, posix) outside
# an OS conditional. Qt: <QWidget>, <QtCore/qglobal.h>, <qglobal.h>, and our
# headers under a qt/ folder.
includes() {
  awk '
    function os_condition(line) { return line ~ /(_WIN32|__unix__|__linux__)/ }
    /^[[:space:]]*#[[:space:]]*if/ { depth++; guarded[depth] = os_condition($0); next }
    /^[[:space:]]*#[[:space:]]*endif/ { if (depth > 0) depth--; next }
    /^[[:space:]]*#[[:space:]]*include/ {
      in_os = 0
      for (i = 1; i <= depth; i++) if (guarded[i]) in_os = 1
      line = $0
      if (line ~ /[<"](Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*\/[^>"]*|q[a-z0-9_]*\.h)[>"]/ || line ~ /"[^"]*\/qt\//) {
        print FNR ":" line ":qt"; next
      }
      if (in_os) next
      if (tolower(line) ~ /[<"](windows|winsock2|ws2tcpip|shlobj|shellapi|shlwapi|commctrl|commdlg|ole2|oleidl|olectl|objbase|exdisp|exdispid|mshtml|mshtmhst|docobj|ocidl|io|direct|process|tchar|wincon|winuser|winbase)\.h[>"]/ || line ~ /"[^"]*\/win32\//) {
        print FNR ":" line ":win32"; next
      }
      if (line ~ /<(unistd|fcntl|dlfcn|pthread|spawn|poll|termios|dirent|pwd|grp|sched|semaphore|syslog|sys\/[a-z_]+|netinet\/[a-z_]+|arpa\/[a-z_]+)\.h>/ || line ~ /"[^"]*\/posix\//) {
        print FNR ":" line ":posix"; next
      }
    }
  ' "$1"
}

status=0
while IFS= read -r -d '' file; do
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    kind=${hit##*:}
    [[ /$file =~ /$kind/ ]] && continue
    echo "$file:${hit%:*}: a $kind include outside a $kind/ folder" >&2
    status=1
  done < <(includes "$file")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc')

if [ "$status" -eq 0 ]; then echo "Includes: Qt only under qt/, Windows only under win32/, POSIX only under posix/"; fi
exit "$status"
