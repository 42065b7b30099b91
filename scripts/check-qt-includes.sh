#!/usr/bin/env bash
# Fails when a Qt header (or a header of platform/qt/, which brings Qt with it)
# is included outside the Qt layer and the window files. The converter core,
# the command-line program, the item lists, the portable and POSIX platform
# layers and their tests must build without Qt.
#   scripts/check-qt-includes.sh     (the repository's files, committed or not;
#                                     build folders are ignored)
set -euo pipefail
cd "$(dirname "$0")/.."

# Where Qt may be included: the Qt layer, the windows of both programs and
# what tests, shows or measures them, and the package's icon drawing tool.
allowed='^(platform/qt/.*'\
'|converter/(mainform|ushowconfig|UAbout|windowroad)\.(h|cpp)'\
'|converter/(module|screenshots)\.cpp'\
'|viewer/(Unit1\.(h|cpp)|main\.cpp|screenshot\.cpp)'\
'|tests/windows/.*'\
'|tests/viewer/(window_test|window_dpi_test|browser_smoke_test|windows_path_test)\.cpp'\
'|tests/viewer/RecordingBrowser\.h'\
'|bench/viewer_bench\.cpp'\
'|packaging/orvello_icons\.cpp)$'

# <QWidget>, <QtCore/qglobal.h>, <qglobal.h>, "platform/qt/FormBase.h".
qt_include='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"](Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/[^>"]*|q[a-z0-9_]*\.h)[>"]|"platform/qt/)'

status=0
while IFS= read -r -d '' file; do
  [[ $file =~ $allowed ]] && continue
  if hits=$(grep -nE "$qt_include" -- "$file"); then
    while IFS= read -r hit; do
      echo "$file:$hit: Qt is included outside platform/qt/ and the window files" >&2
    done <<< "$hits"
    status=1
  fi
done < <(git ls-files -z --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc')

if [ "$status" -eq 0 ]; then echo "Qt includes: only in platform/qt/ and the window files"; fi
exit "$status"
