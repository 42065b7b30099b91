#!/usr/bin/env bash
# A path says what a file may use: Qt only in a file with a qt/ folder in its
# path (a header of platform/qt/ brings Qt with it). Everything else builds
# without Qt.
#   scripts/check-qt-includes.sh     (the repository's files, committed or not;
#                                     build folders are ignored)
set -euo pipefail
cd "$(dirname "$0")/.."

# <QWidget>, <QtCore/qglobal.h>, <qglobal.h>, "platform/qt/FormBase.h".
qt_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"](Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/[^>"]*|q[a-z0-9_]*\.h)[>"]|"[^"]*/qt/)'

status=0
while IFS= read -r -d '' file; do
  [[ /$file =~ /qt/ ]] && continue
  if hits=$(grep -nE "$qt_include" -- "$file"); then
    while IFS= read -r hit; do
      echo "$file:$hit: Qt is included outside a qt/ folder" >&2
    done <<< "$hits"
    status=1
  fi
done < <(git ls-files -z --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc')

if [ "$status" -eq 0 ]; then echo "Qt includes: only under qt/ folders"; fi
exit "$status"
