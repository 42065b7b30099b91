#include "platform/qt/Shell.h"

#include <QDesktopServices>

namespace platform {

namespace {

ShellOpener& Opener() {
  static ShellOpener opener;
  return opener;
}

}  // namespace

void ShellOpen(const QString& target) {
  // An address without a scheme is a web address, as the shell takes it.
  const QUrl url = QUrl::fromUserInput(target);
  if (Opener()) {
    Opener()(url);
    return;
  }
  (void)QDesktopServices::openUrl(url);
}

void SetShellOpener(ShellOpener opener) { Opener() = std::move(opener); }

}  // namespace platform
