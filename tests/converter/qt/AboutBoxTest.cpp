// The About box: its texts, its two icons, the link, closing by Enter and Esc.
#include <algorithm>
#include <cmath>

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include "converter/qt/UAbout.h"
#include "platform/qt/Shell.h"
#include "tests/support/qt/WindowTestSupport.h"

using window_tests::TabOrder;

// Qt Test runs the private slots one after another. A slot ending in _data is not a test: it fills
// the table for the slot it is named after, which then runs once per row.
class AboutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  void captions_data();
  void captions();
  void nineLinesOfInformation();
  void twoIconsOf16Colours();
  void picturesAtOtherSizes_data();
  void picturesAtOtherSizes();
  void linkOpensTheHomePage();
  void closesWithOk_data();
  void closesWithOk();
  void heightGrowsWidthIsFixed();
};

// The first column holds object names, which captions() looks up at run time, so renaming a
// control in the box breaks a row here without any compile error.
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
  // findChild gives null for an unknown name or another widget type. QVERIFY leaves the function
  // then, before the pointer is used.
  QVERIFY(label);
  QCOMPARE(label->text(), text);
  QVERIFY(!label->hasScaledContents());
  QCOMPARE(box.windowTitle(), QString("About"));
}

void AboutBoxTest::nineLinesOfInformation() {
  TAboutBox box;
  const QStringList lines = box.mmInfo->toPlainText().split('\n');
  // split keeps empty pieces, so the blank third line counts, and a line end after the last
  // address would make ten. The check also protects the indexing below, because a failed QCOMPARE
  // returns at once.
  QCOMPARE(lines.size(), 9);
  QCOMPARE(lines[0], QString("This is a freeware program that converts "));
  QCOMPARE(lines[1], QString("HTML files into text format."));
  QCOMPARE(lines[2], QString());
  QCOMPARE(lines[3], QString("See additional information at "));
  // Compared with the label rather than the constant, which ties the text to the link that the box
  // shows.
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
  // qRgb sets alpha to 255, so every entry is an opaque colour and can be compared with whole
  // pixel values.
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
        // A fully transparent pixel shows no colour, so its value is not looked at. All others
        // must be fully opaque: a smoothed edge would bring in partial alpha and colours outside
        // the palette.
        if (qAlpha(p) == 0) continue;
        QCOMPARE(qAlpha(p), 255);
        QVERIFY2(palette.contains(p | 0xFF000000u), qPrintable(QString::number(p, 16)));
        ++opaque;
      }
    // Out of 32 x 32 = 1024 pixels, so about a fifth of the square has to be covered.
    QVERIFY(opaque > 200);  // a picture, not a few dots
    images[i++] = image;
  }
  QVERIFY(images[0] != images[1]);
}

void AboutBoxTest::picturesAtOtherSizes_data() {
  QTest::addColumn<int>("size");
  for (int size : {16, 48, 64, 256}) QTest::newRow(qPrintable(QString::number(size))) << size;
}

// The same drawing at another size: the box's own picture at 32; at other
// sizes the picture fills the same share of the square and the same place in
// it (not a 32-pixel drawing in a corner of a bigger canvas).
namespace {
// Both values are relative to the picture's side, so drawings of different sizes can be compared
// directly.
struct Coverage {
  double share;  // of the pixels that are mostly opaque
  QRectF box;    // around them, in units of the side
};
// Expects a square image, as the width is the unit for both directions. Pixels of at least half
// opacity count, which keeps faint smoothed edges from widening the box.
Coverage Cover(const QImage& image) {
  // The limits start outside the image on the far side, so the first opaque pixel sets all four.
  // With no such pixel the share is 0 and the rectangle has a negative size.
  int opaque = 0, left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) >= 128) {
        ++opaque;
        left = std::min(left, x), top = std::min(top, y);
        right = std::max(right, x), bottom = std::max(bottom, y);
      }
  const double side = image.width();
  // The + 1 takes in the last pixel's own width: columns 2 to 29 of 32 give left 2 / 32 = 0.0625
  // and width 28 / 32 = 0.875.
  return {opaque / (side * side), QRectF(left / side, top / side, (right + 1 - left) / side,
                                         (bottom + 1 - top) / side)};
}
}  // namespace

void AboutBoxTest::picturesAtOtherSizes() {
  QFETCH(int, size);
  TAboutBox box;
  const QImage shown[2] = {box.Image1->pixmap().toImage(), box.Image2->pixmap().toImage()};
  QImage (*const draw[2])(int) = {AboutMarkupPicture, AboutTextPicture};
  for (int i = 0; i < 2; ++i) {
    // Both sides are brought to one format first, since the same picture stored in different
    // formats need not compare equal.
    QCOMPARE(draw[i](32).convertToFormat(QImage::Format_ARGB32),
             shown[i].convertToFormat(QImage::Format_ARGB32));
    const QImage image = draw[i](size);
    // Checked before Cover() measures the image, which relies on it being square.
    QCOMPARE(image.size(), QSize(size, size));
    const Coverage want = Cover(shown[i]), got = Cover(image);
    QVERIFY2(std::abs(got.share - want.share) < 0.1,
             qPrintable(QString("%1 against %2").arg(got.share).arg(want.share)));
    // Two pixels of the 32-pixel picture, or 0.0625 of the side: one pixel at size 16, sixteen at
    // 256. A 32-pixel drawing left in the top left corner at 256 would end at 0.125 and fail.
    const double slack = 2.0 / 32;
    QVERIFY(std::abs(got.box.left() - want.box.left()) < slack);
    QVERIFY(std::abs(got.box.top() - want.box.top()) < slack);
    QVERIFY(std::abs(got.box.right() - want.box.right()) < slack);
    QVERIFY(std::abs(got.box.bottom() - want.box.bottom()) < slack);
  }
}

void AboutBoxTest::linkOpensTheHomePage() {
  QList<QUrl> opened;
  // Takes the place of the real opener, so the click records the address and starts no browser.
  platform::SetShellOpener([&opened](const QUrl& url) { opened << url; });
  TAboutBox box;
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  QCOMPARE(box.lbMainURL->cursor().shape(), Qt::PointingHandCursor);
  QCOMPARE(box.lbMainURL->toolTip(), QString("The main URL of homepage"));
  QTest::mouseClick(box.lbMainURL, Qt::LeftButton);
  // Put back before the remaining checks, because a failed check returns at once and the opener
  // holds a reference to the local `opened`.
  platform::SetShellOpener({});
  QCOMPARE(opened.size(), 1);
  QCOMPARE(opened[0].host(), QString("www.example.org"));
  QCOMPARE(opened[0].path(), QString("/orvello"));
  QVERIFY(box.isVisible());  // the box stays; the outcome is not looked at
}

// Both keys are tried from both controls, since a text field may take Enter or Esc for itself
// before the box sees it.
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
  // The window must be active, not merely visible, to give a child the keyboard focus. The focus
  // may still arrive late, so it is polled for before the key is sent.
  QVERIFY(QTest::qWaitForWindowActive(&box));
  QWidget* target = box.findChild<QWidget*>(focus);
  target->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), target);
  QTest::keyClick(target, Qt::Key(key));
  QVERIFY(!box.isVisible());
  // Esc too must give mrOk: the box has no way to cancel.
  QCOMPARE(box.result(), platform::mrOk);
  QCOMPARE(box.mmInfo->toPlainText(), info);  // Enter added no line
}

void AboutBoxTest::heightGrowsWidthIsFixed() {
  TAboutBox box;
  // Client 338 x 323; outer width 346 fixed, height 350 to 500 (frame 8 x 27).
  QCOMPARE(box.size(), QSize(box.Px(338), box.Px(323)));
  // The limits are the outer sizes less the frame: 350 - 27 = 323 and 500 - 27 = 473, with the
  // width held at 346 - 8 = 338. Px converts these design units, so the test does not depend on
  // the screen's scale.
  QCOMPARE(box.minimumSize(), QSize(box.Px(338), box.Px(323)));
  QCOMPARE(box.maximumSize(), QSize(box.Px(338), box.Px(473)));
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  const QRect ok = box.OKButton->geometry();
  const QRect info = box.mmInfo->geometry();
  const int grow = box.Px(100);
  // Asks for more width than the maximum, which must be refused. The height goes to about 423
  // units, below the limit of 473, so the whole growth takes effect.
  box.resize(box.width() + 50, box.height() + grow);
  QCOMPARE(box.width(), box.Px(338));
  // The button keeps its size and moves down by the growth, the information takes all of it at its
  // lower edge, and the link stays in place.
  QCOMPARE(box.OKButton->geometry(), ok.translated(0, grow));
  QCOMPARE(box.mmInfo->geometry(), info.adjusted(0, 0, 0, grow));
  QCOMPARE(box.lbMainURL->geometry().topLeft(), QPoint(box.Px(85), box.Px(256)));
}

// Supplies a main that creates the QApplication and runs the slots. The .moc include has to
// follow, because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"
