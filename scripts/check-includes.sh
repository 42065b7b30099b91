#!/usr/bin/env bash
# A path says what a file may use:
#   - Qt only in a file with a qt/ folder in its path (a header under a qt/
#     folder, such as platform/qt/FormBase.h, brings Qt with it);
#   - Windows headers only under a win32/ folder;
#   - POSIX headers only under a posix/ or a linux/ folder;
#   - Linux headers, and the Linux calls and files that POSIX headers also
#     declare (processor affinity, the *_np calls, /proc), only under a
#     linux/ folder;
#   - everything else builds in both builds and uses none of them.
# An OS header inside an #if/#ifdef/#ifndef on the OS (_WIN32, __unix__,
# __linux__) is a deliberate exception: the file builds in both builds and
# leaves that part out of one.
#   scripts/check-includes.sh     (the repository's files, committed or not;
#                                  build folders are ignored)
set -euo pipefail
cd "$(dirname "$0")/.."

# Prints "LINE:TEXT:KIND" for each include of KIND (qt, win32, posix, linux)
# outside an OS conditional, and for each use of a Linux call or of /proc in
# code (comments aside). Qt: <QWidget>, <QtCore/qglobal.h>, <qglobal.h>, and
# our headers under a qt/ folder.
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
      if (line ~ /<(linux\/[a-z_\/]+|sys\/(epoll|inotify|fanotify|prctl|sendfile|sysinfo|eventfd|signalfd|timerfd|syscall|auxv|vfs|personality|sysmacros)|mntent|malloc|features|gnu\/[a-z_]+)\.h>/ || line ~ /"[^"]*\/linux\//) {
        print FNR ":" line ":linux"; next
      }
      if (line ~ /<(unistd|fcntl|dlfcn|pthread|spawn|poll|termios|dirent|pwd|grp|sched|semaphore|syslog|sys\/[a-z_]+|netinet\/[a-z_]+|arpa\/[a-z_]+)\.h>/ || line ~ /"[^"]*\/posix\//) {
        print FNR ":" line ":posix"; next
      }
      next
    }
    {
      for (i = 1; i <= depth; i++) if (guarded[i]) next
      code = $0
      sub(/(^|[[:space:]])\/\/.*$/, "", code)
      if (code ~ /(sched_(get|set)affinity|sched_getcpu|pthread_[a-z_]+_np|cpu_set_t|CPU_(SET|CLR|ISSET|COUNT|ZERO)|"\/proc\/)/) {
        print FNR ":" $0 ":linux"
      }
    }
  ' "$1"
}

# Tests that still stand in posix/ folders while they use Linux (device
# numbers, /proc/self/mem as a file whose reads fail, /proc/PID/stat, thread
# ids): each to move to a linux/ folder.
linux_tests_to_move=(
  tests/converter/program/posix/CliTest.cpp
  tests/converter/program/posix/StopTest.cpp
  tests/converter/qt/posix/WindowStopTest.cpp
  tests/viewer/lists/lists_test.cpp
  tests/viewer/qt/window_test.cpp
)

status=0
while IFS= read -r -d '' file; do
  while IFS= read -r hit; do
    [ -n "$hit" ] || continue
    kind=${hit##*:}
    [[ /$file =~ /$kind/ ]] && continue
    # A Linux folder may use POSIX too.
    [[ $kind == posix && /$file =~ /linux/ ]] && continue
    [[ $kind == linux && " ${linux_tests_to_move[*]} " == *" $file "* ]] && continue
    echo "$file:${hit%:*}: a $kind include or call outside a $kind/ folder" >&2
    status=1
  done < <(includes "$file")
done < <(git ls-files -z --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc')

if [ "$status" -eq 0 ]; then echo "Includes: Qt only under qt/, Windows only under win32/, POSIX only under posix/ and linux/, Linux only under linux/"; fi
exit "$status"
