// Writes pictures of Orvello's three windows for the README:
//   orvello_screenshots <folder> [<configuration>]
// gives <folder>/orvello-main.png, orvello-config.png (the tag table listed)
// and orvello-about.png. The configuration defaults to the one that ships with
// the program. Runs without a display (offscreen) unless QT_QPA_PLATFORM says
// otherwise.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>

#include "converter/qt/UAbout.h"
#include "converter/qt/mainform.h"
#include "converter/qt/ushowconfig.h"
#include "platform/qt/AnsiText.h"
#include "platform/qt/QtBoxes.h"

namespace {

bool Save(QWidget& window, const QDir& folder, const char* name) {
  const QString path = folder.filePath(name);
  if (!window.grab().save(path)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
  }
  std::printf("%s\n", qPrintable(path));
  return true;
}

// A configuration error goes to standard error instead of a box nobody sees.
class BoxLog {
 public:
  BoxLog() {
    platform::SetBoxObserver([this](const platform::BoxRecord& r) {
      std::fprintf(stderr, "%s\n", r.text.c_str());
      ++count_;
    });
  }
  ~BoxLog() { platform::SetBoxObserver({}); }
  bool empty() const { return count_ == 0; }

 private:
  int count_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(OrvelloTitle);
  const QDir folder(argc > 1 ? platform::FromAnsi(argv[1]) : QStringLiteral("docs"));
  if (!folder.exists()) {
    std::fprintf(stderr, "no folder %s\n", qPrintable(folder.path()));
    return 1;
  }

  // The configuration that ships with the program, loaded as the program loads it.
  const std::string ini = argc > 2 ? argv[2] : ORV_SHIPPED_INI;
  BoxLog errors;
  Tables tables;
  TMainForm main(ini, tables, platform::RealFileSystem());
  if (!errors.empty()) return 1;

  main.edFileSour->setText("/home/user/pages/index.html");
  main.edFileDest->setText("/home/user/pages/index.txt");
  TfShowConfig config(tables);
  config.bTags->click();
  TAboutBox about;

  bool ok = true;
  for (auto [window, name] : {std::pair<QWidget*, const char*>{&main, "orvello-main.png"},
                              {&config, "orvello-config.png"},
                              {&about, "orvello-about.png"}}) {
    window->show();
    ok = Save(*window, folder, name) && ok;
    window->hide();
  }
  return ok ? 0 : 1;
}
