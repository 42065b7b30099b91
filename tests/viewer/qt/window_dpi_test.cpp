// Brisvane's window on a screen of 144 dots per inch: everything is one and a
// half times its design size in device pixels. Run with
//   QT_QPA_PLATFORM=offscreen:configfile=tests/viewer/qt/data/offscreen-144dpi.json
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTest>

#include "tests/viewer/qt/RecordingBrowser.h"
#include "viewer/qt/Unit1.h"

class WindowDpiTest : public QObject {
  Q_OBJECT

 private slots:
  void scalesWithTheScreen();
};

void WindowDpiTest::scalesWithTheScreen() {
  TForm1 form([](QWidget* parent) { return new RecordingBrowser(parent); });
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // Device pixels per design pixel, however Qt splits it between its own
  // scaling and the logical dpi.
  qInfo("device pixel ratio %g, logical dpi %g", form.devicePixelRatioF(), form.screen()->logicalDotsPerInch());
  const double perDesignPixel = form.devicePixelRatioF() * DesignScale(form.screen()->logicalDotsPerInch());
  QCOMPARE(perDesignPixel, 1.5);

  auto device = [&](int logical) { return qRound(logical * form.devicePixelRatioF()); };
  QCOMPARE(device(form.frameGeometry().width()), 1112);  // 741 design pixels, rounded
  QCOMPARE(device(form.frameGeometry().height()), 864);
  QCOMPARE(device(form.ListBox1->x()), 24);
  QCOMPARE(device(form.ListBox1->width()), 266);
  QCOMPARE(device(form.ListBox1->height()), 446);
  QCOMPARE(device(form.Label1->font().pixelSize()), 24);
  QCOMPARE(device(form.font().pixelSize()), 17);
  QCOMPARE(form.grab().toImage().width(), device(form.width()));
}

QTEST_MAIN(WindowDpiTest)
#include "window_dpi_test.moc"
