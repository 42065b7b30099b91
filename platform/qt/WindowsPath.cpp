/*
 * Turns a Windows path into a host path by text alone, never looking at the disk, and then into a
 * file URL.
 */
#include "platform/qt/WindowsPath.h"

#include <QDir>

namespace platform {

QString DriveCFolder() {
  const QString folder = qEnvironmentVariable(kDriveCVariable);
  return folder.isEmpty() ? QDir::homePath() : folder;
}

QString HostPath(const QString& path, const QString& driveCFolder) {
  QString rest = path;
  QString host;
  if (rest.size() >= 2 && rest[1] == u':' && (rest[0] == u'C' || rest[0] == u'c')) {
    host = driveCFolder;
    rest.remove(0, 2);
    // "C:\x" and a folder given with a trailing slash would otherwise meet as "//".
    while (host.size() > 1 && host.endsWith(u'/')) host.chop(1);
    // The loop above leaves a lone "/". With that folder "C:\a" gives "/a", not "//a"; "C:a" needs
    // the slash kept.
    if (host == u"/" && (rest.startsWith(u'\\') || rest.startsWith(u'/'))) host.clear();
  }
  rest.replace(u'\\', u'/');
  return host + rest;
}

QUrl HostFileUrl(const QString& path) { return QUrl::fromLocalFile(HostPath(path, DriveCFolder())); }

}  // namespace platform
