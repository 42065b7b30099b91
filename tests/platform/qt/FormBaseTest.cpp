// The form base: design pixels, anchors, default and cancel buttons, modal
// results and the error display around handlers.
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "converter/core/ENotValid.h"
#include "platform/qt/FormBase.h"
#include "tests/support/qt/WindowTestSupport.h"

using namespace platform;
using window_tests::BoxLog;

// QTest runs each private slot as a test of its own, except that a slot ending in `_data` fills
// the table for the slot it is named after, which then runs once per row. The tests share one
// application object, so a display name set in one is still there in the next.
class FormBaseTest : public QObject {
  Q_OBJECT

 private slots:
  void designPixelsFollowTheScreen();
  void anchorsOnResize_data();
  void anchorsOnResize();
  void anchorsInsideAPanel();
  void keysPressButtons_data();
  void keysPressButtons();
  void escWithoutCancelButtonKeepsTheForm();
  void showModalReturnsTheResult_data();
  void showModalReturnsTheResult();
  void guardedHandlerShowsTheError();
  void guardedHandlerShowsAnErrorOfAnyKind();
  void applicationTitleDefaultsToTheProgramFileName();
};

// A design pixel is one screen pixel at 96 DPI. At 144 DPI the scale is 1.5, so a 200 x 100 client
// area becomes 300 x 150.
void FormBaseTest::designPixelsFollowTheScreen() {
  const double scale = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
  QCOMPARE(TForm::Scale(), scale);
  // The run at another setting must really scale.
  if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
    QCOMPARE(TForm::Scale(), qEnvironmentVariableIntValue("QT_FONT_DPI") / 96.0);
  TForm form;
  form.SetClientSize(200, 100);
  // Widgets on the stack are declared after their parent, so they are destroyed first and the
  // parent does not try to delete them.
  QWidget control(&form);
  form.Place(&control, 10, 20, 30, 40);
  QCOMPARE(form.size(), QSize(qRound(200 * scale), qRound(100 * scale)));
  // Position and extent are each scaled and rounded on their own.
  QCOMPARE(control.geometry(),
           QRect(qRound(10 * scale), qRound(20 * scale), qRound(30 * scale), qRound(40 * scale)));
  // Outer limits less the design frame (8 x 27) are client limits.
  form.SetOuterSizeLimits(108, 127, 0, 127);
  QCOMPARE(form.minimumSize(), QSize(qRound(100 * scale), qRound(100 * scale)));
  // A limit of 0 means no limit, so the maximum width is Qt's own largest size, while the height
  // is 127 - 27 = 100 design pixels.
  QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, qRound(100 * scale)));
}

// A control placed at `design` on a 200 x 100 client area that then grows by
// `grow`; all in design pixels, even numbers so that 1.5 times them is exact.
void FormBaseTest::anchorsOnResize_data() {
  // The columns must match the order and types of the values streamed into each row, which is why
  // the anchor sets are cast to int.
  QTest::addColumn<int>("anchors");
  QTest::addColumn<QRect>("design");
  QTest::addColumn<QSize>("grow");
  QTest::addColumn<QRect>("expected");
  const QRect at(20, 30, 50, 10);
  QTest::newRow("left top stays") << int(akLeft | akTop) << at << QSize(100, 40) << at;
  QTest::newRow("left right stretches") << int(akLeft | akTop | akRight) << at << QSize(100, 40)
                                        << QRect(20, 30, 150, 10);
  QTest::newRow("right keeps its distance") << int(akTop | akRight) << at << QSize(100, 40)
                                            << QRect(120, 30, 50, 10);
  QTest::newRow("all four stretch both ways") << int(akLeft | akTop | akRight | akBottom) << at
                                              << QSize(100, 40) << QRect(20, 30, 150, 50);
  QTest::newRow("bottom only: centred stays centred") << int(akBottom) << QRect(76, 30, 48, 10)
                                                      << QSize(100, 40) << QRect(126, 70, 48, 10);
  QTest::newRow("neither side keeps the fraction") << int(akTop) << QRect(30, 30, 20, 10)
                                                   << QSize(200, 0) << QRect(70, 30, 20, 10);
  // The right edge starts 200 - 70 = 130 from the parent's right side. At a parent width of 160 it
  // lies at 30, so the left edge goes to 30 - 50 = -20, outside the parent.
  QTest::newRow("shrinking moves right anchored back") << int(akTop | akRight) << at
                                                       << QSize(-40, 0) << QRect(-20, 30, 50, 10);
}

void FormBaseTest::anchorsOnResize() {
  QFETCH(int, anchors);
  QFETCH(QRect, design);
  QFETCH(QSize, grow);
  QFETCH(QRect, expected);
  TForm form;
  form.SetClientSize(200, 100);
  QWidget control(&form);
  form.Place(&control, design.x(), design.y(), design.width(), design.height(), anchors);
  form.show();
  // Qt holds back the resize event of a hidden widget until it is shown, so the form has to be on
  // screen before the resize can move the control.
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.resize(TForm::Px(200 + grow.width()), TForm::Px(100 + grow.height()));
  const QRect px(TForm::Px(expected.x()), TForm::Px(expected.y()), TForm::Px(expected.width()),
                 TForm::Px(expected.height()));
  QCOMPARE(control.geometry(), px);
  // Back to the design size, back to the design place.
  form.resize(TForm::Px(200), TForm::Px(100));
  // The control must return to exactly its first place, so rounding at the larger or smaller size
  // may not carry over into the next resize.
  QCOMPARE(control.geometry(), QRect(TForm::Px(design.x()), TForm::Px(design.y()),
                                     TForm::Px(design.width()), TForm::Px(design.height())));
}

// The form grows by 60 x 40, the panel anchored on all sides grows by the same, and the child
// follows the panel's right and bottom edges: x 100 + 60 = 160, y 60 + 40 = 100. The child's
// numbers are relative to the panel, not to the form.
void FormBaseTest::anchorsInsideAPanel() {
  TForm form;
  form.SetClientSize(200, 100);
  QWidget panel(&form);
  form.Place(&panel, 10, 10, 180, 80, akLeft | akTop | akRight | akBottom);
  QWidget child(&panel);
  form.Place(&child, 100, 60, 70, 10, akRight | akBottom);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.resize(TForm::Px(260), TForm::Px(140));
  QCOMPARE(panel.geometry(), QRect(TForm::Px(10), TForm::Px(10), TForm::Px(240), TForm::Px(120)));
  QCOMPARE(child.geometry(), QRect(TForm::Px(160), TForm::Px(100), TForm::Px(70), TForm::Px(10)));
}

// `focus` and `pressed` hold the object names that keysPressButtons gives its widgets; a name not
// set there would make its findChild return null.
void FormBaseTest::keysPressButtons_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("focus");
  QTest::addColumn<QString>("pressed");
  QTest::newRow("Return in an edit: default") << int(Qt::Key_Return) << "edit" << "default";
  QTest::newRow("keypad Enter in an edit: default") << int(Qt::Key_Enter) << "edit" << "default";
  QTest::newRow("Esc in an edit: cancel") << int(Qt::Key_Escape) << "edit" << "cancel";
  QTest::newRow("Esc on a button: cancel") << int(Qt::Key_Escape) << "other" << "cancel";
  // A focused button takes Return for itself, ahead of the default button.
  QTest::newRow("Return on a button presses that one") << int(Qt::Key_Return) << "other"
                                                        << "other";
}

void FormBaseTest::keysPressButtons() {
  QFETCH(int, key);
  QFETCH(QString, focus);
  QFETCH(QString, pressed);
  TForm form;
  form.SetClientSize(200, 100);
  // Widgets made with `new` belong to the form, which deletes them.
  auto* edit = new QLineEdit(&form);
  edit->setObjectName("edit");
  auto* def = new QPushButton("Default", &form);
  def->setObjectName("default");
  auto* cancel = new QPushButton("Cancel", &form);
  cancel->setObjectName("cancel");
  auto* other = new QPushButton("Other", &form);
  other->setObjectName("other");
  form.SetDefaultButton(def);
  form.SetCancelButton(cancel);
  QStringList clicks;
  // Each lambda keeps its own copy of `b`, but shares the one list.
  for (QPushButton* b : {def, cancel, other})
    connect(b, &QPushButton::clicked, [&clicks, b] { clicks << b->objectName(); });
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QWidget* target = form.findChild<QWidget*>(focus);
  target->setFocus();
  QTest::keyClick(target, Qt::Key(key));
  // Comparing the whole list also catches a second button reacting to the key, or one button
  // clicked twice.
  QCOMPARE(clicks, QStringList{pressed});
  QCOMPARE(edit->text(), QString());
}

// With no cancel button set, Esc has nothing to press and must not close the form by itself.
void FormBaseTest::escWithoutCancelButtonKeepsTheForm() {
  TForm form;
  auto* edit = new QLineEdit(&form);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTest::keyClick(edit, Qt::Key_Escape);
  QVERIFY(form.isVisible());
}

void FormBaseTest::showModalReturnsTheResult_data() {
  QTest::addColumn<bool>("byButton");
  QTest::addColumn<int>("result");
  QTest::newRow("button with a modal result") << true << mrOk;
  QTest::newRow("closed from the title bar") << false << mrCancel;
}

// ShowModal blocks until the form closes, so the steps that close it are queued beforehand and run
// once its event loop has started.
void FormBaseTest::showModalReturnsTheResult() {
  QFETCH(bool, byButton);
  QFETCH(int, result);
  TForm form;
  auto* ok = new QPushButton("OK", &form);
  form.SetModalResult(ok, mrOk);
  bool modalWhileShown = false;
  // Runs inside the modal loop.
  QMetaObject::invokeMethod(
      &form,
      [&] {
        // The state is stored and checked after ShowModal, because a QVERIFY in the lambda would
        // return from the lambda alone and leave the form open.
        modalWhileShown = form.isVisible() && QApplication::activeModalWidget() == &form;
        // Clicking ends the form with the value tied to the button by SetModalResult; closing it
        // gives mrCancel.
        if (byButton) ok->click(); else form.close();
        if (form.isVisible()) form.done(-1);  // not closed: fail, do not hang
      },
      Qt::QueuedConnection);
  QCOMPARE(form.ShowModal(), result);
  QVERIFY(modalWhileShown);
  QVERIFY(!form.isVisible());
}

void FormBaseTest::guardedHandlerShowsTheError() {
  QApplication::setApplicationDisplayName("Caption Test");
  BoxLog log;
  // Guarded must return normally here: an exception that got out of it would end the test before
  // the box is looked at.
  TForm::Guarded([] { throw ENotValid("Invalid format of INI file"); });
  QCOMPARE(log.boxes.size(), std::size_t(1));
  QCOMPARE(log.boxes[0].kind, platform::BoxRecord::Error);
  QCOMPARE(log.boxes[0].caption, std::string("Caption Test"));
  // QCOMPARE wants both sides of the same type, hence the explicit std::string. The full stop is
  // added for display; the thrown text has none.
  QCOMPARE(log.boxes[0].text, std::string("Invalid format of INI file."));
}

// Nothing may cross the event loop: an error that is no std::exception is
// shown with the text that says so.
void FormBaseTest::guardedHandlerShowsAnErrorOfAnyKind() {
  QApplication::setApplicationDisplayName("Caption Test");
  BoxLog log;
  TForm::Guarded([] { throw 42; });
  QCOMPARE(log.boxes.size(), std::size_t(1));
  QCOMPARE(log.boxes[0].kind, platform::BoxRecord::Error);
  QCOMPARE(log.boxes[0].caption, std::string("Caption Test"));
  QCOMPARE(log.boxes[0].text, std::string("Unknown error."));
}

// Without a title set, boxes take the framework's default: this program's
// file name, "OrvelloFormBase", with the letters after the first lowered.
void FormBaseTest::applicationTitleDefaultsToTheProgramFileName() {
  // The display name belongs to the whole application and earlier tests set it, so it is cleared
  // to reach the default.
  QApplication::setApplicationDisplayName(QString());
  QCOMPARE(platform::ApplicationTitle(), std::string("Orvelloformbase"));
  QApplication::setApplicationDisplayName("Caption Test");
  // A title that was set is used as it stands: the second capital in "Caption Test" is not
  // lowered.
  QCOMPARE(platform::ApplicationTitle(), std::string("Caption Test"));
}

// Supplies main and the application object the widgets need. The .moc include below is required
// because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(FormBaseTest)
#include "FormBaseTest.moc"
