// Writes pictures of Orvello's three windows for the README:
//   QT_QPA_PLATFORM=offscreen orvello_screenshots <folder>
// gives <folder>/orvello-main.png, orvello-config.png (the tag table listed)
// and orvello-about.png.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "converter/INIFile.h"
#include "converter/UAbout.h"
#include "converter/mainform.h"
#include "converter/ushowconfig.h"

namespace {

// Renders the widget itself instead of copying from a screen, so it also works on the offscreen
// platform. The extension in the name selects the picture format.
bool Save(QWidget& window, const QDir& folder, const char* name) {
  const QString path = folder.filePath(name);
  if (!window.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt chooses its platform plugin while QApplication is constructed, so this must come first. A
  // value already set in the environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(OrvelloTitle);
  const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs"));
  // Saving a picture does not create missing folders, so stop before any window is made.
  if (!folder.exists()) {
    std::fprintf(stderr, "no folder %s\n", qPrintable(folder.path()));
    return 1;
  }

  // A small configuration of typical entries, loaded as the program loads its own.
  QTemporaryDir temp;
  // The folder and this file are deleted when temp goes out of scope at the end of main.
  const QString ini = temp.filePath("Orvello.INI");
  QFile file(ini);
  // The tests run left to right: nothing is opened without a valid folder or written without an
  // open file. A failed write returns -1.
  if (!temp.isValid() || !file.open(QIODevice::WriteOnly) ||
      file.write("[TAGS]\r\nBR = 13,10\r\nP = 13,10,13,10\r\n/P = 13,10\r\nLI = 13,10,45,32\r\n"
                 "TD = 9\r\nHR = 13,10,$2D,$2D,$2D,$2D,13,10\r\nSCRIPT =\r\n"
                 "[SYMBOLS]\r\nNBSP = 32\r\nAMP = 38\r\nLT = 60\r\nGT = 62\r\n") < 0) {
    std::fprintf(stderr, "cannot write a configuration in %s\n", qPrintable(temp.path()));
    return 1;
  }
  // Flushes the buffered text to disk before the form gets the path.
  file.close();
  TMainForm main(ini.toStdString());

  main.edFileSour->setText("/home/user/pages/index.html");
  main.edFileDest->setText("/home/user/pages/index.txt");
  TfShowConfig config;
  // click() calls the handler directly, so the list is filled before its picture is taken.
  config.bTags->click();
  TAboutBox about;

  bool ok = true;
  for (auto [window, name] : {std::pair<QWidget*, const char*>{&main, "orvello-main.png"},
                              {&config, "orvello-config.png"},
                              {&about, "orvello-about.png"}}) {
    window->show();
    // Save stands to the left of && so that it runs even after a failure: the remaining pictures
    // are still written, and the exit code is 1.
    ok = Save(*window, folder, name) && ok;
    window->hide();
  }
  return ok ? 0 : 1;
}
