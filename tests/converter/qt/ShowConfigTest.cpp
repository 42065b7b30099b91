// The configuration viewer: the listing of a table, the two list buttons,
// closing by button and by Esc, the list kept across openings.
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "converter/qt/ushowconfig.h"
#include "tests/support/qt/WindowTestSupport.h"

using window_tests::TabOrder;

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// Entries are added one at a time in the order given, so a row can repeat a name, which a map
// would not allow.
INIArray Table(const Entries& entries) {
  INIArray table;
  for (const auto& [name, value] : entries) table.Add({name, value});
  return table;
}

// Splitting an empty string yields a list of one empty string, so an empty box is turned into an
// empty list first. Otherwise a box with nothing in it would look like one blank line.
QStringList Shown(const QPlainTextEdit* memo) {
  return memo->toPlainText().isEmpty() ? QStringList() : memo->toPlainText().split('\n');
}

}  // namespace

// QTest carries column values in a QVariant, which needs the type registered, and the macro must
// stand at global scope. The alias also keeps the comma inside the pair's type out of the macro's
// argument.
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(Lines)

class ShowConfigTest : public QObject {
  Q_OBJECT

 private slots:
  // Every test starts from tables of its own.
  void init() { tables_ = Tables(); }

  // QTest calls the slot with the _data suffix first and then runs its partner once for each row;
  // init() comes before each of those runs.
  void listing_data();
  void listing();
  void controlsAsDesigned();
  void tagsThenSymbolsReplaceTheList();
  void optionalSectionsFollowTheTags();
  void emptyTableLeavesTheBoxEmpty();
  void longListShownFromItsFirstLine();
  void listKeptAcrossClosingAndOpening();
  void escClosesTheViewer_data();
  void escClosesTheViewer();
  void closeButtonEndsTheModalRun();

 private:
  // Tests keep adding to this after the window is built and expect the next click to list the
  // additions, so the window must go on reading this object and not a copy.
  Tables tables_;
};

void ShowConfigTest::listing_data() {
  QTest::addColumn<Entries>("entries");
  QTest::addColumn<Lines>("lines");
  QTest::newRow("CR LF") << Entries{{"BR", "\r\n"}} << Lines{"BR = 13,10"};
  // The length is given because a plain "\0" literal would convert to an empty string.
  QTest::newRow("byte 0") << Entries{{"NUL", std::string(1, '\0')}} << Lines{"NUL = 0"};
  // Where char is signed, 0x80 and 0xFF would come out as -128 and -1 if not converted to unsigned
  // first.
  QTest::newRow("bytes above 127 unsigned")
      << Entries{{"HI", "\x80\xFF\x7F"}} << Lines{"HI = 128,255,127"};
  QTest::newRow("empty value ends in a blank") << Entries{{"SCRIPT", ""}} << Lines{"SCRIPT = "};
  QTest::newRow("empty name begins with a blank") << Entries{{"", " "}} << Lines{" = 32"};
  // The two P entries have B between them, so merging or sorting by name would both show up.
  QTest::newRow("duplicates in table order")
      << Entries{{"P", "\r"}, {"B", ""}, {"P", "\n"}} << Lines{"P = 13", "B = ", "P = 10"};
  QTest::newRow("no leading zeros or blanks")
      << Entries{{"T", "\x09\x01\x64"}} << Lines{"T = 9,1,100"};
  QTest::newRow("empty table") << Entries{} << Lines{};
}

void ShowConfigTest::listing() {
  QFETCH(Entries, entries);
  QFETCH(Lines, lines);
  QCOMPARE(ConfigListing(Table(entries)), lines);
}

void ShowConfigTest::controlsAsDesigned() {
  TfShowConfig form(tables_);
  QCOMPARE(form.windowTitle(), QString("Show Configuration"));
  QCOMPARE(form.bTags->text(), QString("Show &Tags"));
  QCOMPARE(form.bSymbols->text(), QString("Show &Symbols"));
  QCOMPARE(form.bClose->text(), QString("&Close"));
  QCOMPARE(form.bClose->toolTip(), QString("press ESC to close window"));
  QCOMPARE(form.CancelButton(), form.bClose);
  QVERIFY(form.mmConfig->isReadOnly());
  QVERIFY(form.mmConfig->toPlainText().isEmpty());
  QCOMPARE(TabOrder(&form), (QStringList{"bTags", "bSymbols", "bClose", "mmConfig"}));
  QVERIFY(!(form.windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
  // Outer 325 x 198 at least 300 x 150, less the design frame (8 x 27).
  QCOMPARE(form.size(), QSize(form.Px(317), form.Px(171)));
  QCOMPARE(form.minimumSize(), QSize(form.Px(292), form.Px(123)));
}

void ShowConfigTest::tagsThenSymbolsReplaceTheList() {
  tables_.Tags.Add({"BR", "\r\n"});
  tables_.Tags.Add({"TD", "\t"});
  tables_.Symbols.Add({"NBSP", " "});
  TfShowConfig form(tables_);
  QTest::mouseClick(form.bTags, Qt::LeftButton);
  QTest::mouseClick(form.bTags, Qt::LeftButton);  // emptied first: listed once
  QCOMPARE(Shown(form.mmConfig), (QStringList{"BR = 13,10", "TD = 9"}));
  QTest::mouseClick(form.bSymbols, Qt::LeftButton);
  QCOMPARE(Shown(form.mmConfig), (QStringList{"NBSP = 32"}));
  // Nothing listed changes the tables.
  QCOMPARE(tables_.Tags.Count(), std::size_t(2));
  QCOMPARE(tables_.Symbols.Count(), std::size_t(1));
}

// The order of the sections is fixed, whatever order the tables are filled in: the skip entry is
// added after the PRE ones yet listed before them. A heading appears only when its table has
// entries, and the plain tags have none.
void ShowConfigTest::optionalSectionsFollowTheTags() {
  tables_.Tags.Add({"BR", "\r\n"});
  tables_.PreTags.Add({"PRE", "\r\n"});
  tables_.PreTags.Add({"XMP", ""});
  tables_.Symbols.Add({"AMP", "&"});
  TfShowConfig form(tables_);
  form.bTags->click();
  QCOMPARE(Shown(form.mmConfig), (QStringList{"BR = 13,10", "[PRE]", "PRE = 13,10", "XMP = "}));
  tables_.SkipTags.Add({"SCRIPT", ""});
  form.bTags->click();
  QCOMPARE(Shown(form.mmConfig),
           (QStringList{"BR = 13,10", "[SKIP]", "SCRIPT = ", "[PRE]", "PRE = 13,10", "XMP = "}));
  tables_.RuleEntries.Add({"COMMENTS", "\x01"});
  form.bTags->click();
  QCOMPARE(Shown(form.mmConfig), (QStringList{"BR = 13,10", "[SKIP]", "SCRIPT = ", "[PRE]", "PRE = 13,10", "XMP = ",
                                              "[RULES]", "COMMENTS = 1"}));
  // FALLBACK's value is a label, shown as text.
  tables_.RuleEntries.Add({"FALLBACK", "windows-1250"});
  form.bTags->click();
  // Listed as bytes like the other values, this one would begin 119,105 for "wi".
  QCOMPARE(Shown(form.mmConfig), (QStringList{"BR = 13,10", "[SKIP]", "SCRIPT = ", "[PRE]", "PRE = 13,10", "XMP = ",
                                              "[RULES]", "COMMENTS = 1", "FALLBACK = windows-1250"}));
  form.bSymbols->click();
  QCOMPARE(Shown(form.mmConfig), (QStringList{"AMP = 38"}));
}

void ShowConfigTest::emptyTableLeavesTheBoxEmpty() {
  // A symbol is listed first so that the click on the tags has something to clear; with a box
  // empty from the start the last check would prove nothing.
  tables_.Symbols.Add({"AMP", "&"});
  TfShowConfig form(tables_);
  form.bSymbols->click();
  QVERIFY(!form.mmConfig->toPlainText().isEmpty());
  form.bTags->click();
  QCOMPARE(form.mmConfig->toPlainText(), QString());
}

void ShowConfigTest::longListShownFromItsFirstLine() {
  for (int i = 0; i < 100; ++i) tables_.Tags.Add({"T" + std::to_string(i), "\r"});
  TfShowConfig form(tables_);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.bTags->click();
  // One block per entry: a line break after the last entry would make it 101.
  QCOMPARE(form.mmConfig->document()->blockCount(), 100);
  // Without a scroll range the position would be 0 in any case, and the next check would be empty.
  QVERIFY(form.mmConfig->verticalScrollBar()->maximum() > 0);
  QCOMPARE(form.mmConfig->verticalScrollBar()->value(), 0);
}

// The same window object is closed and shown again, with no list button pressed in between, so the
// text can only be what the box kept.
void ShowConfigTest::listKeptAcrossClosingAndOpening() {
  tables_.Symbols.Add({"LT", "<"});
  TfShowConfig form(tables_);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.bSymbols->click();
  form.bClose->click();
  QVERIFY(!form.isVisible());
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QCOMPARE(Shown(form.mmConfig), (QStringList{"LT = 60"}));
}

// Each value is an object name, which the test looks up among the window's children.
void ShowConfigTest::escClosesTheViewer_data() {
  QTest::addColumn<QString>("focus");
  QTest::newRow("on Show Tags") << "bTags";
  QTest::newRow("on Show Symbols") << "bSymbols";
  QTest::newRow("on Close") << "bClose";
  QTest::newRow("in the list") << "mmConfig";
}

void ShowConfigTest::escClosesTheViewer() {
  QFETCH(QString, focus);
  tables_.Tags.Add({"BR", "\r\n"});
  TfShowConfig form(tables_);
  form.bTags->click();
  int closes = 0;
  connect(form.bClose, &QPushButton::clicked, [&closes] { ++closes; });
  form.show();
  // Exposed is not enough here: a widget gets the keyboard focus only in the active window.
  QVERIFY(QTest::qWaitForWindowActive(&form));
  QWidget* target = form.findChild<QWidget*>(focus);
  target->setFocus();
  QTRY_COMPARE(QApplication::focusWidget(), target);
  QTest::keyClick(target, Qt::Key_Escape);
  // The count tells a click on the button from a window that merely closed itself; a list box that
  // swallowed Esc would leave it at 0.
  QCOMPARE(closes, 1);  // through the cancel button
  QVERIFY(!form.isVisible());
  QCOMPARE(form.result(), platform::mrCancel);
}

void ShowConfigTest::closeButtonEndsTheModalRun() {
  TfShowConfig form(tables_);
  // The call is queued because ShowModal blocks: the click has to be posted beforehand and is
  // delivered once the modal loop runs. Called directly, it would reach a window not yet shown.
  QMetaObject::invokeMethod(
      &form,
      [&] {
        QTest::mouseClick(form.bClose, Qt::LeftButton);
        if (form.isVisible()) form.done(-1);  // not closed: fail, do not hang
      },
      Qt::QueuedConnection);
  QCOMPARE(form.ShowModal(), platform::mrCancel);
  QVERIFY(!form.isVisible());
}

QTEST_MAIN(ShowConfigTest)
#include "ShowConfigTest.moc"
