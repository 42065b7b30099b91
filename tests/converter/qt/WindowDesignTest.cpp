// Orvello's windows are built from their descriptions (converter/forms): what a
// description says is what the Qt window shows.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "converter/forms/AboutBoxDesign.h"
#include "converter/forms/MainFormDesign.h"
#include "converter/forms/ShowConfigDesign.h"
#include "platform/qt/FormBase.h"
#include "tests/support/qt/WindowTestSupport.h"

using namespace platform;

class WindowDesignTest : public QObject {
  Q_OBJECT

 private slots:
  void aChangedDescriptionChangesTheWindow();
  void windowsMatchTheirDescriptions_data();
  void windowsMatchTheirDescriptions();
};

// The window is made from its description: a caption and a place changed
// there are the window's.
void WindowDesignTest::aChangedDescriptionChangesTheWindow() {
  FormDesign design = MainFormDesign();
  ControlDesign* start = design.Find("Start");
  QVERIFY(start != nullptr);
  start->caption = "&Go";
  start->place = {20, 30, 70, 40};
  TForm form;
  form.Build(design);
  auto* button = form.Control<QPushButton>("Start");
  QVERIFY(button != nullptr);
  QCOMPARE(button->text(), QString("&Go"));
  QCOMPARE(button->geometry(), QRect(TForm::Px(20), TForm::Px(30), TForm::Px(70), TForm::Px(40)));
  QCOMPARE(form.DefaultButton(), button);
  // The unchanged description keeps the designed button.
  TForm designed;
  designed.Build(MainFormDesign());
  QCOMPARE(designed.Control<QPushButton>("Start")->text(), QString("&Run"));
  QCOMPARE(designed.Control<QPushButton>("Start")->geometry(),
           QRect(TForm::Px(138), TForm::Px(116), TForm::Px(65), TForm::Px(33)));
}

void WindowDesignTest::windowsMatchTheirDescriptions_data() {
  QTest::addColumn<int>("which");
  QTest::newRow("MainForm") << 0;
  QTest::newRow("fShowConfig") << 1;
  QTest::newRow("AboutBox") << 2;
}

// Every control of a built window has the name, caption, place and hint of
// its description; Tab visits them in the described order.
void WindowDesignTest::windowsMatchTheirDescriptions() {
  QFETCH(int, which);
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
    if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && c.kind == ControlKind::Label)
      QCOMPARE(label->text(), QString::fromStdString(c.caption));
    if (!c.parent.empty()) QCOMPARE(control->parentWidget(), form.Control<QWidget>(c.parent));
  }
  QStringList order;
  for (const std::string& name : design.TabOrder()) order << QString::fromStdString(name);
  QCOMPARE(window_tests::TabOrder(&form), order);
  QCOMPARE(form.DefaultButton(), form.Control<QPushButton>(design.defaultButton));
  QCOMPARE(form.CancelButton(), form.Control<QPushButton>(design.cancelButton));
}

QTEST_MAIN(WindowDesignTest)
#include "WindowDesignTest.moc"
