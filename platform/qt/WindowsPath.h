// Windows paths on this host.
//
// The programs name their data by Windows paths ("C:\Data\Brisvane\a.htm").
// Here the drive "C:" stands for a host folder: the one named by the
// environment variable BRISVANE_DRIVE_C when it is set and not empty,
// otherwise the user's home folder. Backslashes become slashes.
#pragma once

#include <QString>
#include <QUrl>

namespace platform {

// The environment variable that names the host folder of drive "C:".
inline constexpr char kDriveCVariable[] = "BRISVANE_DRIVE_C";

// The host folder that drive "C:" stands for.
QString DriveCFolder();

// `path` on the host: a leading "C:" (either case) is replaced by
// `driveCFolder`, and every "\" becomes "/". Other paths keep their bytes
// apart from the backslashes.
QString HostPath(const QString& path, const QString& driveCFolder);

// The file URL of `path` on the host, drive "C:" taken from DriveCFolder().
QUrl HostFileUrl(const QString& path);

}  // namespace platform
