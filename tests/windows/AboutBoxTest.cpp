// The About box: its texts, its two icons, the link, closing by Enter and Esc.
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "converter/UAbout.h"
#include "platform/qt/Shell.h"
#include "WindowTestSupport.h"

using window_tests::TabOrder;

// Checks the About box through its own widgets, building a new TAboutBox in each run so that no
// box carries state into the next. Qt Test feeds captions() and closesWithOk() from the slot of
// the same name ending in _data, once per row. Texts and icons are read from a box that is never
// shown; the link, closing and resizing tests show it first. The shell opener is the one piece of
// state outside the box, and the link test swaps it.
class AboutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void captions_data();
  void captions();
  void nineLinesOfInformation();
  void twoIconsOf16Colours();
  void linkOpensTheHomePage();
  void closesWithOk_data();
  void closesWithOk();
  void heightGrowsWidthIsFixed();
};

// The first column is the label's object name, which captions() hands to findChild, so a control
// renamed in the box fails its row at the null check.
void AboutBoxTest::captions_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("text");
  QTest::newRow("ProductName") << "ProductName" << "Product Name";
  QTest::newRow("Version") << "Version" << "Version";
  QTest::newRow("Copyright") << "Copyright" << "Copyright:";
  QTest::newRow("Label1") << "Label1" << "Orvello";
  QTest::newRow("Label2") << "Label2" << "2.1.2 release";
  QTest::newRow("lbMainURL") << "lbMainURL" << kHomePage;
}

void AboutBoxTest::captions() {
  QFETCH(QString, control);
  QFETCH(QString, text);
  TAboutBox box;
  auto* label = box.findChild<QLabel*>(control);
  QVERIFY(label);
  QCOMPARE(label->text(), text);
  QVERIFY(!label->hasScaledContents());
  QCOMPARE(box.windowTitle(), QString("About"));
}

void AboutBoxTest::nineLinesOfInformation() {
  TAboutBox box;
  // split() keeps empty parts, so the blank third line counts towards the nine and the later
  // indexes hold.
  const QStringList lines = box.mmInfo->toPlainText().split('\n');
  QCOMPARE(lines.size(), 9);
  QCOMPARE(lines[0], QString("This is a freeware program that converts "));
  QCOMPARE(lines[1], QString("HTML files into text format."));
  QCOMPARE(lines[2], QString());
  QCOMPARE(lines[3], QString("See additional information at "));
  QCOMPARE(lines[4], box.lbMainURL->text());
  QCOMPARE(lines[5], QString("or "));
  QCOMPARE(lines[6], kAuthorPage);
  QCOMPARE(lines[7], QString("or contact us by e-mail:  "));
  QCOMPARE(lines[8], kContactMail);
  QVERIFY(box.mmInfo->isReadOnly());
  // Every address is ours: under the documentation domain.
  for (const QString& address : {kHomePage, kAuthorPage, kContactMail})
    QVERIFY2(address.contains("example.org"), qPrintable(address));
  QVERIFY(!box.Label3->text().isEmpty());
}

void AboutBoxTest::twoIconsOf16Colours() {
  const QSet<QRgb> palette = {
      qRgb(0, 0, 0),     qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
      qRgb(0, 0, 128),   qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
      qRgb(128, 128, 128), qRgb(255, 0, 0), qRgb(0, 255, 0),   qRgb(255, 255, 0),
      qRgb(0, 0, 255),   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  TAboutBox box;
  QImage images[2];
  int i = 0;
  for (QLabel* picture : {box.Image1, box.Image2}) {
    const QImage image = picture->pixmap().toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    QCOMPARE(picture->alignment(), Qt::Alignment(Qt::AlignCenter));
    int opaque = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const QRgb p = image.pixel(x, y);
        // Fully transparent pixels are background and need no palette colour; a half-transparent
        // one gets past this line and fails the alpha check below.
        if (qAlpha(p) == 0) continue;
        QCOMPARE(qAlpha(p), 255);
        QVERIFY2(palette.contains(p | 0xFF000000u), qPrintable(QString::number(p, 16)));
        ++opaque;
      }
    // Of the 32 x 32 = 1024 pixels, at least 201 must be opaque.
    QVERIFY(opaque > 200);  // a picture, not a few dots
    images[i++] = image;
  }
  QVERIFY(images[0] != images[1]);
}

void AboutBoxTest::linkOpensTheHomePage() {
  QList<QUrl> opened;
  platform::SetShellOpener([&opened](const QUrl& url) { opened << url; });
  TAboutBox box;
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  QCOMPARE(box.lbMainURL->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(box.lbMainURL->toolTip(), QString("The main URL of homepage"));
  QTest::mouseClick(box.lbMainURL, Qt::LeftButton);
  // The lambda holds a reference to the local list, and a failing QCOMPARE returns from the
  // function at once, so the opener is replaced before the list is examined.
  platform::SetShellOpener({});
  QCOMPARE(opened.size(), 1);
  QCOMPARE(opened[0].host(), QString("www.example.org"));
  QCOMPARE(opened[0].path(), QString("/orvello"));
  QVERIFY(box.isVisible());  // the box stays; the outcome is not looked at
}

void AboutBoxTest::closesWithOk_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("focus");
  QTest::newRow("Enter in the information") << int(Qt::Key_Return) << "mmInfo";
  QTest::newRow("Esc in the information") << int(Qt::Key_Escape) << "mmInfo";
  QTest::newRow("Enter on OK") << int(Qt::Key_Return) << "OKButton";
  QTest::newRow("Esc on OK") << int(Qt::Key_Escape) << "OKButton";
}

void AboutBoxTest::closesWithOk() {
  QFETCH(int, key);
  QFETCH(QString, focus);
  TAboutBox box;
  const QString info = box.mmInfo->toPlainText();
  QCOMPARE(TabOrder(&box), (QStringList{"mmInfo", "OKButton"}));
  box.show();
  // Keyboard focus exists only in the active window, so waiting for exposure would not be enough
  // for the focus check below.
  QVERIFY(QTest::qWaitForWindowActive(&box));
  QWidget* target = box.findChild<QWidget*>(focus);
  target->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), target);
  QTest::keyClick(target, Qt::Key(key));
  // There is no wait here: the box must already be closed when keyClick() returns.
  QVERIFY(!box.isVisible());
  QCOMPARE(box.result(), platform::mrOk);
  QCOMPARE(box.mmInfo->toPlainText(), info);  // Enter added no line
}

void AboutBoxTest::heightGrowsWidthIsFixed() {
  TAboutBox box;
  // Client 338 x 323; outer width 346 fixed, height 350 to 500 (frame 8 x 27).
  QCOMPARE(box.size(), QSize(box.Px(338), box.Px(323)));
  QCOMPARE(box.minimumSize(), QSize(box.Px(338), box.Px(323)));
  // The greatest client height is 500 - 27 = 473; equal least and greatest widths are what fix the
  // width.
  QCOMPARE(box.maximumSize(), QSize(box.Px(338), box.Px(473)));
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  const QRect ok = box.OKButton->geometry();
  const QRect info = box.mmInfo->geometry();
  const int grow = box.Px(100);
  // The extra width is asked for on purpose, and the maximum size cuts it back. The height, 323 +
  // 100 = 423 in design pixels, stays under 473 and is granted.
  box.resize(box.width() + 50, box.height() + grow);
  QCOMPARE(box.width(), box.Px(338));
  QCOMPARE(box.OKButton->geometry(), ok.translated(0, grow));
  // Only the bottom edge moves: the text field takes up the whole growth, while the button slides
  // down by the same amount.
  QCOMPARE(box.mmInfo->geometry(), info.adjusted(0, 0, 0, grow));
  QCOMPARE(box.lbMainURL->geometry().topLeft(), QPoint(box.Px(85), box.Px(256)));
}

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
