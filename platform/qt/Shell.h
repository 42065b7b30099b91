// The shell's "open" verb on an address, on Qt: the desktop's default handler
// (a web browser for a web address) opens it. Whether that works is not
// reported: callers ignore it.
#pragma once

#include <QUrl>
#include <QString>
#include <functional>

namespace platform {

// Opens `target` ("www.example.org/x" or a full URL) with the default handler.
void ShellOpen(const QString& target);

// Tests observe the address instead of opening it; an empty function
// restores the desktop's handler.
using ShellOpener = std::function<void(const QUrl& url)>;
void SetShellOpener(ShellOpener opener);

}  // namespace platform
