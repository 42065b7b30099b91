// The form base: design pixels, anchors, default and cancel buttons, modal
// results and the error display around handlers.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "converter/ENotValid.h"
#include "converter/forms/AboutBoxDesign.h"
#include "converter/forms/MainFormDesign.h"
#include "converter/forms/ShowConfigDesign.h"
#include "platform/qt/FormBase.h"
#include "WindowTestSupport.h"

using namespace platform;
using window_tests::BoxLog;

// Exercises TForm with small forms put together in each test, and with whole windows built from
// FormDesign descriptions. Layout tests give design pixels to SetClientSize() and Place(), resize
// the shown form and compare the geometry with values passed through Px(). Key and modal tests
// send real events and look at the clicks or the returned result. Error tests throw inside
// Guarded() and read the box back from a BoxLog. The application display name is shared by the
// whole run, so each test that depends on it sets it first.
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
  void aChangedDescriptionChangesTheWindow();
  void windowsMatchTheirDescriptions_data();
  void windowsMatchTheirDescriptions();
};

void FormBaseTest::designPixelsFollowTheScreen() {
  // 96 dots per inch is scale 1; at 144 the scale is 1.5 and a 200 x 100 client area becomes 300 x
  // 150 real pixels.
  const double scale = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 96.0;
  QCOMPARE(TForm::Scale(), scale);
  // The run at another setting must really scale.
  if (qEnvironmentVariableIsSet("QT_FONT_DPI"))
    QCOMPARE(TForm::Scale(), qEnvironmentVariableIntValue("QT_FONT_DPI") / 96.0);
  TForm form;
  form.SetClientSize(200, 100);
  // Declared after the form, so it is destroyed first and takes itself off the form's child list;
  // the form then does not delete a stack object.
  QWidget control(&form);
  form.Place(&control, 10, 20, 30, 40);
  QCOMPARE(form.size(), QSize(qRound(200 * scale), qRound(100 * scale)));
  QCOMPARE(control.geometry(),
           QRect(qRound(10 * scale), qRound(20 * scale), qRound(30 * scale), qRound(40 * scale)));
  // Outer limits less the design frame (8 x 27) are client limits.
  form.SetOuterSizeLimits(108, 127, 0, 127);
  // Design limits here are 108 - 8 = 100 wide and 127 - 27 = 100 high, and only then scaled.
  QCOMPARE(form.minimumSize(), QSize(qRound(100 * scale), qRound(100 * scale)));
  // The maximum width was given as 0, which means no limit and not a width of zero, hence Qt's own
  // largest size.
  QCOMPARE(form.maximumSize(), QSize(QWIDGETSIZE_MAX, qRound(100 * scale)));
}

// A control placed at `design` on a 200 x 100 client area that then grows by
// `grow`; all in design pixels, even numbers so that 1.5 times them is exact.
void FormBaseTest::anchorsOnResize_data() {
  QTest::addColumn<int>("anchors");
  QTest::addColumn<QRect>("design");
  QTest::addColumn<QSize>("grow");
  QTest::addColumn<QRect>("expected");
  // On the 200 wide client area the right edge is at 20 + 50 = 70, which leaves 130 to the right
  // side. The rows anchored to the right keep that 130.
  const QRect at(20, 30, 50, 10);
  QTest::newRow("left top stays") << int(akLeft | akTop) << at << QSize(100, 40) << at;
  QTest::newRow("left right stretches") << int(akLeft | akTop | akRight) << at << QSize(100, 40)
                                        << QRect(20, 30, 150, 10);
  QTest::newRow("right keeps its distance") << int(akTop | akRight) << at << QSize(100, 40)
                                            << QRect(120, 30, 50, 10);
  QTest::newRow("all four stretch both ways") << int(akLeft | akTop | akRight | akBottom) << at
                                              << QSize(100, 40) << QRect(20, 30, 150, 50);
  // With no left or right anchor the centre keeps its share of the width: 76 + 24 = 100 is half of
  // 200, so at 300 it is 150 and the left edge 150 - 24 = 126. The bottom anchor adds the 40 of
  // height to the top, 30 + 40 = 70.
  QTest::newRow("bottom only: centred stays centred") << int(akBottom) << QRect(76, 30, 48, 10)
                                                      << QSize(100, 40) << QRect(126, 70, 48, 10);
  // The centre is at 40 of 200, one fifth. At a width of 400 it moves to 80, so the left edge is
  // 80 - 10 = 70.
  QTest::newRow("neither side keeps the fraction") << int(akTop) << QRect(30, 30, 20, 10)
                                                   << QSize(200, 0) << QRect(70, 30, 20, 10);
  // At a width of 160 the right edge must be at 160 - 130 = 30, so the left edge goes to -20. The
  // position is not held at zero and the width does not shrink.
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
  // Qt holds back the resize event of a hidden widget until it is shown, so the form has to be
  // visible for resize() to move the control at once.
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.resize(TForm::Px(200 + grow.width()), TForm::Px(100 + grow.height()));
  const QRect px(TForm::Px(expected.x()), TForm::Px(expected.y()), TForm::Px(expected.width()),
                 TForm::Px(expected.height()));
  QCOMPARE(control.geometry(), px);
  // Back to the design size, back to the design place.
  form.resize(TForm::Px(200), TForm::Px(100));
  // Exact equality shows that growing and shrinking leave no rounding drift behind.
  QCOMPARE(control.geometry(), QRect(TForm::Px(design.x()), TForm::Px(design.y()),
                                     TForm::Px(design.width()), TForm::Px(design.height())));
}

void FormBaseTest::anchorsInsideAPanel() {
  TForm form;
  form.SetClientSize(200, 100);
  QWidget panel(&form);
  form.Place(&panel, 10, 10, 180, 80, akLeft | akTop | akRight | akBottom);
  QWidget child(&panel);
  // The place is relative to the panel, and so are the anchors: the child follows the panel's size
  // and not the form's directly.
  form.Place(&child, 100, 60, 70, 10, akRight | akBottom);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.resize(TForm::Px(260), TForm::Px(140));
  QCOMPARE(panel.geometry(), QRect(TForm::Px(10), TForm::Px(10), TForm::Px(240), TForm::Px(120)));
  // The panel grows from 180 x 80 to 240 x 120, so the child moves by 60 and 40, from (100, 60) to
  // (160, 100), and keeps its size.
  QCOMPARE(child.geometry(), QRect(TForm::Px(160), TForm::Px(100), TForm::Px(70), TForm::Px(10)));
}

void FormBaseTest::keysPressButtons_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<QString>("focus");
  QTest::addColumn<QString>("pressed");
  QTest::newRow("Return in an edit: default") << int(Qt::Key_Return) << "edit" << "default";
  QTest::newRow("keypad Enter in an edit: default") << int(Qt::Key_Enter) << "edit" << "default";
  QTest::newRow("Esc in an edit: cancel") << int(Qt::Key_Escape) << "edit" << "cancel";
  QTest::newRow("Esc on a button: cancel") << int(Qt::Key_Escape) << "other" << "cancel";
  // A focused button takes Return for itself, even though the form has another button as its
  // default.
  QTest::newRow("Return on a button presses that one") << int(Qt::Key_Return) << "other"
                                                        << "other";
}

void FormBaseTest::keysPressButtons() {
  QFETCH(int, key);
  QFETCH(QString, focus);
  QFETCH(QString, pressed);
  TForm form;
  form.SetClientSize(200, 100);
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
  // Every button reports its name, so the comparison below catches a wrong button as well as a
  // second click. The buttons are children of the form, which deletes them.
  for (QPushButton* b : {def, cancel, other})
    connect(b, &QPushButton::clicked, [&clicks, b] { clicks << b->objectName(); });
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QWidget* target = form.findChild<QWidget*>(focus);
  target->setFocus();
  QTest::keyClick(target, Qt::Key(key));
  QCOMPARE(clicks, QStringList{pressed});
  // The edit had the focus in three of the rows, and the key must leave no character in it.
  QCOMPARE(edit->text(), QString());
}

void FormBaseTest::escWithoutCancelButtonKeepsTheForm() {
  TForm form;
  auto* edit = new QLineEdit(&form);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // No cancel button was set, so Esc has nothing to press, and the form must not fall back on
  // closing as a plain dialog does.
  QTest::keyClick(edit, Qt::Key_Escape);
  QVERIFY(form.isVisible());
}

void FormBaseTest::showModalReturnsTheResult_data() {
  QTest::addColumn<bool>("byButton");
  QTest::addColumn<int>("result");
  QTest::newRow("button with a modal result") << true << mrOk;
  QTest::newRow("closed from the title bar") << false << mrCancel;
}

void FormBaseTest::showModalReturnsTheResult() {
  QFETCH(bool, byButton);
  QFETCH(int, result);
  TForm form;
  auto* ok = new QPushButton("OK", &form);
  // Ties the button to a result: its click alone has to end the modal loop with mrOk, as no click
  // handler is connected here.
  form.SetModalResult(ok, mrOk);
  bool modalWhileShown = false;
  // Runs inside the modal loop.
  QMetaObject::invokeMethod(
      &form,
      [&] {
        modalWhileShown = form.isVisible() && QApplication::activeModalWidget() == &form;
        if (byButton) ok->click(); else form.close();
        if (form.isVisible()) form.done(-1);  // not closed: fail, do not hang
      },
      Qt::QueuedConnection);
  // The lambda above is only queued, so it runs once ShowModal() is processing events. Called
  // directly, it would click or close before the form was modal.
  QCOMPARE(form.ShowModal(), result);
  QVERIFY(modalWhileShown);
  QVERIFY(!form.isVisible());
}

void FormBaseTest::guardedHandlerShowsTheError() {
  QApplication::setApplicationDisplayName("Caption Test");
  // The log has to exist before the handler throws, since the box is read back from it.
  BoxLog log;
  TForm::Guarded([] { throw ENotValid("Invalid format of INI file"); });
  QCOMPARE(log.boxes.size(), std::size_t(1));
  QCOMPARE(log.boxes[0].kind, platform::BoxRecord::Error);
  QCOMPARE(log.boxes[0].caption, std::string("Caption Test"));
  // The display adds the closing full stop; the exception's own text has none.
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
  // Earlier tests leave "Caption Test" behind, so the name is emptied to reach the default.
  QApplication::setApplicationDisplayName(QString());
  QCOMPARE(platform::ApplicationTitle(), std::string("Orvelloformbase"));
  QApplication::setApplicationDisplayName("Caption Test");
  // The title is looked up at each call, so a name set after the first call still counts.
  QCOMPARE(platform::ApplicationTitle(), std::string("Caption Test"));
}

// The window is made from its description: a caption and a place changed
// there are the window's.
void FormBaseTest::aChangedDescriptionChangesTheWindow() {
  // This is a copy of the description, so the edits below do not reach the one fetched again for
  // the second form.
  FormDesign design = MainFormDesign();
  ControlDesign* start = design.Find("Start");
  QVERIFY(start != nullptr);
  start->caption = "&Go";
  // Left, top, width and height in design pixels. The changes must come before Build(), which
  // reads the description.
  start->place = {20, 30, 70, 40};
  TForm form;
  form.Build(design);
  auto* button = form.Control<QPushButton>("Start");
  QVERIFY(button != nullptr);
  QCOMPARE(button->text(), QString("&Go"));
  QCOMPARE(button->geometry(), QRect(TForm::Px(20), TForm::Px(30), TForm::Px(70), TForm::Px(40)));
  // The default button is found by its name, so a new caption does not change which button it is.
  QCOMPARE(form.DefaultButton(), button);
  // The unchanged description keeps the designed button.
  TForm designed;
  designed.Build(MainFormDesign());
  QCOMPARE(designed.Control<QPushButton>("Start")->text(), QString("&Run"));
  QCOMPARE(designed.Control<QPushButton>("Start")->geometry(),
           QRect(TForm::Px(138), TForm::Px(116), TForm::Px(65), TForm::Px(33)));
}

void FormBaseTest::windowsMatchTheirDescriptions_data() {
  QTest::addColumn<int>("which");
  QTest::newRow("MainForm") << 0;
  QTest::newRow("fShowConfig") << 1;
  QTest::newRow("AboutBox") << 2;
}

// Every control of a built window has the name, caption, place and hint of
// its description; Tab visits them in the described order.
void FormBaseTest::windowsMatchTheirDescriptions() {
  QFETCH(int, which);
  // The number in the row picks the description: 0 the main form, 1 the configuration form, and
  // anything else the About box.
  const FormDesign design = which == 0 ? MainFormDesign() : which == 1 ? ShowConfigDesign() : AboutBoxDesign();
  TForm form;
  form.Build(design);
  QCOMPARE(form.objectName(), QString::fromStdString(design.name));
  QCOMPARE(form.windowTitle(), QString::fromStdString(design.caption));
  for (const ControlDesign& c : design.controls) {
    const char* name = c.name.c_str();
    QWidget* control = form.Control<QWidget>(c.name);
    QVERIFY2(control != nullptr, name);
    QCOMPARE(control->objectName(), QString::fromStdString(c.name));
    // For such a control only the left and top of the described place count; its width and height
    // give way to the size hint.
    if (c.autoSize) {
      // Sized to its caption at its place.
      QCOMPARE(control->geometry(), QRect(QPoint(TForm::Px(c.place.left), TForm::Px(c.place.top)),
                                          control->sizeHint()));
    } else {
      QCOMPARE(control->geometry(), QRect(TForm::Px(c.place.left), TForm::Px(c.place.top),
                                          TForm::Px(c.place.width), TForm::Px(c.place.height)));
    }
    QCOMPARE(control->toolTip(), QString::fromStdString(c.hint));
    if (auto* button = qobject_cast<QPushButton*>(control))
      QCOMPARE(button->text(), QString::fromStdString(c.caption));
    // The kind is tested too, so a control of another kind that happens to be shown by a QLabel is
    // not held to the caption.
    if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && c.kind == ControlKind::Label)
      QCOMPARE(label->text(), QString::fromStdString(c.caption));
    // An empty parent name means the description names no containing control, and nothing is
    // compared then.
    if (!c.parent.empty()) QCOMPARE(control->parentWidget(), form.Control<QWidget>(c.parent));
  }
  QStringList order;
  for (const std::string& name : design.TabOrder()) order << QString::fromStdString(name);
  // One list comes from the description and the other from the built widgets, so a missing, extra
  // or misplaced stop shows up.
  QCOMPARE(window_tests::TabOrder(&form), order);
  QCOMPARE(form.DefaultButton(), form.Control<QPushButton>(design.defaultButton));
  QCOMPARE(form.CancelButton(), form.Control<QPushButton>(design.cancelButton));
}

QTEST_MAIN(FormBaseTest)
#include "FormBaseTest.moc"
