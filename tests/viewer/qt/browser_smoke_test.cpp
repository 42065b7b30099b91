// Brisvane's window with the real embedded browser: a row selected shows the
// page from the data folder. Runs without a display (offscreen).
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "platform/qt/TCppWebBrowser.h"
#include "platform/qt/WindowsPath.h"
#include "viewer/qt/Unit1.h"
#include "viewer/lists/lists.h"

namespace {

// Starting Chromium and loading a page takes a few seconds on a busy machine.
constexpr int kLoadTimeoutMs = 90000;

// Reports failure when the file cannot be opened or is written short. The folder must already
// exist, because QFile creates no folders. The file object closes on return, so the bytes are on
// disk before the window reads them.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class BrowserSmokeTest : public QObject {
  Q_OBJECT

 private slots:
  void selectedRowShowsItsPage();
};

void BrowserSmokeTest::selectedRowShowsItsPage() {
  ResetItemTables();
  QTemporaryDir drive;
  QVERIFY(drive.isValid());
  QVERIFY(QDir().mkpath(drive.filePath("Data/Brisvane")));
  QVERIFY(WriteFile(drive.filePath("Data/Brisvane/second page.htm"),
                    "<html><head><title>Second fixture page</title></head><body>2</body></html>"));
  // No first.htm is written: only row 1 is clicked, so only the second page has to exist.
  QVERIFY(WriteFile(drive.filePath("menu_items.txt"), "first.htm;First\r\nsecond page.htm;Second\r\n"));
  // The variable names the folder that stands for drive C, so a page under C:\Data\Brisvane is
  // read from Data/Brisvane in the temporary folder.
  qputenv(platform::kDriveCVariable, QFile::encodeName(drive.path()));
  const QString previousFolder = QDir::currentPath();
  // The list file sits in the temporary folder, which must be the current one when the load button
  // is clicked.
  QVERIFY(QDir::setCurrent(drive.path()));

  TForm1 form(CreateCppWebBrowser);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* browser = qobject_cast<TCppWebBrowser*>(form.CppWebBrowser1);
  QVERIFY(browser != nullptr);
  QVERIFY(browser->Url().isEmpty());

  QTest::mouseClick(form.Button1, Qt::LeftButton);
  QCOMPARE(form.ListBox1->count(), 2);
  // The spy must be connected before the click, since a LoadFinished sent earlier would not be
  // counted.
  QSignalSpy loaded(browser, &TCppWebBrowser::LoadFinished);
  QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {},
                    form.ListBox1->visualItemRect(form.ListBox1->item(1)).center());

  QVERIFY(loaded.wait(kLoadTimeoutMs));
  QCOMPARE(loaded.first().first().toBool(), true);
  // The blank in the file name checks that the path survives its conversion to a URL.
  QCOMPARE(browser->Url(), QUrl::fromLocalFile(drive.filePath("Data/Brisvane/second page.htm")));
  // The title may reach the widget after the load has finished, so it is polled instead of read
  // once.
  QTRY_COMPARE_WITH_TIMEOUT(browser->Title(), QStringLiteral("Second fixture page"), kLoadTimeoutMs);

  // The temporary folder is removed when drive goes out of scope, so the process leaves it first.
  QDir::setCurrent(previousFolder);
  qunsetenv(platform::kDriveCVariable);
  ResetItemTables();
}

int main(int argc, char** argv) {
  // Chromium's sandbox cannot start as root.
  if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
  // QApplication picks its platform plugin when it is constructed, so the variable must be set
  // before that. A value from the caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt reads this attribute while the application object is being built, and Qt WebEngine needs
  // the shared contexts, so it cannot move below the next line.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  BrowserSmokeTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "browser_smoke_test.moc"
