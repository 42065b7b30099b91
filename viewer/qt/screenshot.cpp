// Writes a picture of Brisvane's window for the README: a small list loaded, a
// category chosen, a filtered row selected and its page shown.
//
//   brisvane_screenshot [OUTPUT.png]      (default: docs/brisvane.png)
//   brisvane_screenshot --here CATEGORY ROW OUTPUT.png
//
// With --here the lists are those of the current folder and the pages those
// of the drive the environment names, as the program reads them; CATEGORY is
// chosen and filtered row ROW (from 1) selected.
// Runs without a display (offscreen) unless QT_QPA_PLATFORM says otherwise.
// The lists and pages are written to a temporary folder, which stands for the
// data drive while the program runs.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/qt/TCppWebBrowser.h"
#include "platform/qt/WindowsPath.h"
#include "viewer/qt/Unit1.h"

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Page(const char* title, const char* colour, const char* body) {
  return QByteArray("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + title +
         "</title></head><body style=\"font-family:sans-serif;background:" + colour + "\"><h1>" + title +
         "</h1><p>" + body + "</p></body></html>\n";
}

// True once the browser shows more than a blank page: the page's background
// and something drawn on it.
bool PagePainted(QWidget* browser) {
  const QImage image = browser->grab().toImage();
  const QRgb corner = image.pixel(0, 0);
  if (corner == qRgb(255, 255, 255) || corner == qRgb(0, 0, 0) || qAlpha(corner) != 255) return false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != corner) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Chromium's sandbox cannot start as root.
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  const bool here = argc > 1 && std::strcmp(argv[1], "--here") == 0;
  if (here && argc != 5) {
    std::fprintf(stderr, "usage: brisvane_screenshot --here CATEGORY ROW OUTPUT.png\n");
    return 2;
  }
  const QString category = here ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("Fire");
  const int row = here ? std::atoi(argv[3]) - 1 : 1;
  const char* const outputArgument = here ? argv[4] : argc > 1 ? argv[1] : nullptr;
  const QString output = QDir::current().absoluteFilePath(
      outputArgument ? QString::fromLocal8Bit(outputArgument) : QStringLiteral("docs/brisvane.png"));
  // The web view shares its OpenGL context with the window's.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);

  QTemporaryDir drive;
  if (!drive.isValid()) {
    std::fprintf(stderr, "brisvane_screenshot: cannot create a temporary folder\n");
    return 1;
  }
  const QString pages = drive.filePath("Data/Brisvane");
  QDir().mkpath(pages);
  const bool written =
      here ||
      (WriteFile(drive.filePath("menu_items.txt"),
                "fire-1.htm;Fire\r\nwater-1.htm;Water\r\nfire-2.htm;Fire\r\nearth-1.htm;Earth\r\n"
                "fire-3.htm;Fire\r\nwater-2.htm;Water\r\nair-1.htm;Air\r\n") &&
      WriteFile(drive.filePath("drop_down_items.txt"), "Fire\r\nWater\r\nEarth\r\nAir\r\n") &&
      WriteFile(pages + "/fire-2.htm",
                Page("Fire, the second item", "#fde3c8",
                     "The page of the second item whose description is <b>Fire</b>, "
                     "loaded from the data folder.")) &&
      WriteFile(pages + "/fire-1.htm", Page("Fire, the first item", "#fde3c8", "First.")) &&
      WriteFile(pages + "/fire-3.htm", Page("Fire, the third item", "#fde3c8", "Third.")));
  if (!written) {
    std::fprintf(stderr, "brisvane_screenshot: cannot write the fixture files\n");
    return 1;
  }
  if (!here) {
    qputenv(platform::kDriveCVariable, QFile::encodeName(drive.path()));
    QDir::setCurrent(drive.path());
  }

  TForm1 form(CreateCppWebBrowser);
  Form1 = &form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "brisvane_screenshot: the window was not shown\n");
    return 1;
  }

  form.Button1->click();
  const int fire = form.ComboBox1->findText(category);
  if (fire < 0) {
    std::fprintf(stderr, "brisvane_screenshot: no category %s\n", qPrintable(category));
    return 1;
  }
  form.ComboBox1->setCurrentIndex(fire);
  emit form.ComboBox1->activated(fire);
  if (row < 0 || row >= form.ListBox2->count()) {
    std::fprintf(stderr, "brisvane_screenshot: the category has no row %d\n", row + 1);
    return 1;
  }

  auto* browser = static_cast<TCppWebBrowser*>(form.CppWebBrowser1);
  QSignalSpy loaded(browser, &TCppWebBrowser::LoadFinished);
  form.ListBox2->setCurrentRow(row);
  if (!loaded.wait(60000) || !loaded.first().first().toBool()) {
    std::fprintf(stderr, "brisvane_screenshot: the page did not load\n");
    return 1;
  }
  if (!QTest::qWaitFor([&] { return PagePainted(browser); }, 30000)) {
    std::fprintf(stderr, "brisvane_screenshot: the page was not painted\n");
    return 1;
  }

  QDir().mkpath(QFileInfo(output).absolutePath());
  if (!form.grab().save(output, "PNG")) {
    std::fprintf(stderr, "brisvane_screenshot: cannot write %s\n", qPrintable(output));
    return 1;
  }
  std::printf("%s\n", qPrintable(output));
  return 0;
}
