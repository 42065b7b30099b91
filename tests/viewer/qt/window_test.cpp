// Brisvane's window, with a recording browser in place of the real one.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/qt/QtBoxes.h"
#include "tests/viewer/lists/FailingStream.h"
#include "tests/viewer/qt/RecordingBrowser.h"
#include "viewer/forms/Form1Design.h"
#include "viewer/qt/Unit1.h"
#include "viewer/lists/lists.h"

namespace {

// Menu items: three descriptions equal "Fire"; others differ in case or by a
// trailing blank only.
const QByteArray kMenu =
    "fire-1.htm;Fire\r\n"
    "water-1.htm;Water\r\n"
    "fire-2.htm;Fire\r\n"
    "lower.htm;fire\r\n"
    "fire-3.htm;Fire\r\n"
    "blank.htm;Fire \r\n"
    ";Folder\r\n"
    "cyr.htm;\xd0\x9f\xd0\xbe\xd0\xb6\xd0\xb0\xd1\x80\r\n";
// Row k is the description on line k of kMenu, with its case and trailing blank kept. "Fire"
// stands at rows 0, 2 and 4; row 6 belongs to the line with an empty file name.
const QStringList kMenuRows = {"Fire", "Water", "Fire", "fire", "Fire", "Fire ", "Folder", u8"Пожар"};
// "Smoke" equals no menu description, which gives the tests a category without matches. The last
// line has the same bytes as the description of menu item 7.
const QByteArray kDropDown = "Fire\r\nWater\r\nSmoke\r\n\xd0\x9f\xd0\xbe\xd0\xb6\xd0\xb0\xd1\x80\r\n";
const QStringList kCategories = {"Fire", "Water", "Smoke", u8"Пожар"};

QStringList Rows(const QListWidget* list) {
  QStringList rows;
  for (int r = 0; r < list->count(); ++r) rows << list->item(r)->text();
  return rows;
}

QStringList Rows(const QComboBox* box) {
  QStringList rows;
  for (int r = 0; r < box->count(); ++r) rows << box->itemText(r);
  return rows;
}

// The entry as the object a row carries.
TObject* Object(my& entry) { return &entry; }

// Builds the Windows path the browser is expected to receive. An empty file name gives the folder
// with its trailing backslash.
QString Page(const char* fileName) { return QStringLiteral("C:\\Data\\Brisvane\\") + QString::fromUtf8(fileName); }

// The window with list files whose reads fail after the given bytes, in
// blocks of 5 bytes.
class FailingListsForm final : public TForm1 {
 public:
  FailingListsForm(const BrowserFactory& createBrowser, std::string menu, std::string dropDown)
      : TForm1(createBrowser), menu_(std::move(menu)), dropDown_(std::move(dropDown)) {}

 protected:
  // Replaces the disk files for both lists, so the current folder plays no part. Any name other
  // than menu_items.txt gets the category bytes.
  std::unique_ptr<std::istream> OpenListFile(const char* name) override {
    return std::make_unique<FailingStream>(std::string(name) == "menu_items.txt" ? menu_ : dropDown_, 5);
  }

 private:
  std::string menu_;
  std::string dropDown_;
};

}  // namespace

// Qt Test calls init and cleanup around each test function, and around each row of the _data
// tables, so every case starts with a new window, an empty folder and reset item tables.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  void init();
  void cleanup();

  void startsAsDesigned();
  void controlsArePlacedAsDesigned_data();
  void controlsArePlacedAsDesigned();
  void captionsShowTheirTextWhole_data();
  void captionsShowTheirTextWhole();
  void coloursAndFonts();
  void tabOrder();
  void windowFollowsItsDescription();

  void loadFillsBothListsAndDisablesTheButton();
  void loadWithoutFilesLeavesListsEmpty();
  void loadStopsAtAnOverlongLine();
  void loadOfListFilesThatCannotBeReadSaysNothing_data();
  void loadOfListFilesThatCannotBeReadSaysNothing();
  void loadWithAReadErrorPartWayKeepsRowsAndEntriesInStep();

  void clickingADescriptionRowShowsItsPage_data();
  void clickingADescriptionRowShowsItsPage();
  void keyboardSelectionShowsPages();

  void categoryListsMatchesNumberedInFileOrder();
  void filteredRowShowsThePageOfItsItem();
  void choosingACategoryTwiceRebuildsTheSameRows();
  void categoryMatchingNothingEmptiesTheFilteredList();
  void choosingWithTheKeyboardFilters();
  void nonAsciiCategoryMatchesItsBytes();
  void longDescriptionGivesAWholeLabel();
  void typingInTheCategoryBoxFiltersNothing();
  void flipFilterChangesNothing();
  void escapeAndEnterLeaveTheWindowAlone();

 private:
  void WriteLists(const QByteArray& menu, const QByteArray& dropDown);
  void ShowForm();
  void Load();
  void ChooseFromList(int row);
  void ClickRow(QListWidget* list, int row);

  // Holds the list files and is the current folder while a test runs.
  std::unique_ptr<QTemporaryDir> folder_;
  QString previousFolder_;
  std::unique_ptr<TForm1> form_;
  // Not owned: the widget belongs to the form and dies with it. The factory passed to the form
  // sets it.
  RecordingBrowser* browser_ = nullptr;
  // Each box the window has shown since init. An empty vector is how the tests check that nothing
  // was said to the user.
  std::vector<platform::BoxRecord> boxes_;
};

// The item tables are global and outlive a form, so they are reset before a new one is built. The
// box observer is installed before the form too, so that a box shown during its construction would
// be recorded.
void WindowTest::init() {
  ResetItemTables();
  boxes_.clear();
  platform::SetBoxObserver([this](const platform::BoxRecord& box) { boxes_.push_back(box); });
  folder_ = std::make_unique<QTemporaryDir>();
  QVERIFY(folder_->isValid());
  previousFolder_ = QDir::currentPath();
  QVERIFY(QDir::setCurrent(folder_->path()));
  // The form asks this factory for its browser. Keeping the pointer lets a test read the recorded
  // paths without a cast.
  form_ = std::make_unique<TForm1>([this](QWidget* parent) {
    browser_ = new RecordingBrowser(parent);
    return browser_;
  });
}

// The order matters. The form goes first, because its rows point into the global tables that are
// reset at the end. The current folder is restored before the temporary one is deleted, and the
// observer is removed because it captures this object.
void WindowTest::cleanup() {
  form_.reset();
  browser_ = nullptr;
  QDir::setCurrent(previousFolder_);
  folder_.reset();
  platform::SetBoxObserver({});
  ResetItemTables();
}

// Writes the bytes unchanged, without text mode, so line ends and overlong lines reach the loader
// exactly as given. Both files are closed on return. Call it before Load, which reads them.
void WindowTest::WriteLists(const QByteArray& menu, const QByteArray& dropDown) {
  QFile m(folder_->filePath("menu_items.txt"));
  QVERIFY(m.open(QIODevice::WriteOnly));
  m.write(menu);
  QFile d(folder_->filePath("drop_down_items.txt"));
  QVERIFY(d.open(QIODevice::WriteOnly));
  d.write(dropDown);
}

// Waits for the window to be active, not merely visible, because QApplication::focusWidget and the
// keyboard tests depend on an active window.
void WindowTest::ShowForm() {
  form_->show();
  QApplication::setActiveWindow(form_.get());
  QVERIFY(QTest::qWaitForWindowActive(form_.get()));
}

// Loads through a real click on the button. The click disables the button, so a form can load only
// once, and a test must have its list files in place beforehand.
void WindowTest::Load() {
  ShowForm();
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
}

// Opens the category box's list and clicks a row of it, as a user does.
void WindowTest::ChooseFromList(int row) {
  QComboBox* box = form_->ComboBox1;
  box->showPopup();
  QAbstractItemView* view = box->view();
  QTRY_VERIFY(view->isVisible());
  const QRect rect = view->visualRect(view->model()->index(row, 0));
  // Near the row's left end: a long row is wider than the list.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 4, rect.center().y()));
  // Waiting for the list to close keeps the next simulated click from meeting a popup that is
  // still open.
  QTRY_VERIFY(!view->isVisible());
}

// Scrolls first, because a click outside the viewport hits no row; the row's rectangle is then
// taken at its scrolled position. The row must exist, since item() gives null for one out of
// range.
void WindowTest::ClickRow(QListWidget* list, int row) {
  list->scrollToItem(list->item(row));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
}

void WindowTest::startsAsDesigned() {
  ShowForm();
  const double scale = platform::DesignScale(form_->screen()->logicalDotsPerInch());
  auto px = [scale](int design) { return qRound(design * scale); };

  QCOMPARE(form_->windowTitle(), QStringLiteral("Brisvane,uses kestrone engine 1.0,a plugin for Quillmere/tarnovel"));
  // The design size is that of the whole window with its frame, so frameGeometry is compared and
  // not geometry.
  QCOMPARE(form_->frameGeometry(), QRect(px(244), px(113), px(741), px(576)));
  QVERIFY(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
  QVERIFY(form_->windowFlags() & Qt::WindowMaximizeButtonHint);
  QCOMPARE(form_->ListBox1->count(), 0);
  QCOMPARE(form_->ListBox2->count(), 0);
  QCOMPARE(form_->ComboBox1->count(), 0);
  QVERIFY(form_->ComboBox1->isEditable());
  // The edit field starts with a text that is no row of the list, which is still empty.
  QCOMPARE(form_->ComboBox1->currentText(), QStringLiteral("ComboBox1"));
  QCOMPARE(form_->Button1->text(), QStringLiteral("Load menu items"));
  QVERIFY(form_->Button1->isEnabled());
  QCOMPARE(form_->CheckBox1->text(), QStringLiteral("Flip filter"));
  QVERIFY(!form_->CheckBox1->isChecked());
  QCOMPARE(form_->ListBox1->selectionMode(), QAbstractItemView::SingleSelection);
  QCOMPARE(form_->ListBox2->selectionMode(), QAbstractItemView::SingleSelection);
  // Sorting has to stay off: row k of ListBox1 stands for MenuEntries[k], and a sorted list would
  // break that pairing.
  QVERIFY(!form_->ListBox1->isSortingEnabled());
  QVERIFY(browser_->paths.isEmpty());
  QVERIFY(boxes_.empty());
}

// Places are left, top, width and height in design pixels, relative to the window's client area.
// The test scales them to the screen.
void WindowTest::controlsArePlacedAsDesigned_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("design");
  QTest::newRow("ListBox1") << "ListBox1" << QRect(16, 208, 177, 297);
  QTest::newRow("CppWebBrowser1") << "CppWebBrowser1" << QRect(280, 64, 441, 265);
  QTest::newRow("Button1") << "Button1" << QRect(160, 112, 113, 33);
  QTest::newRow("ComboBox1") << "ComboBox1" << QRect(8, 120, 145, 21);
  QTest::newRow("CheckBox1") << "CheckBox1" << QRect(16, 56, 97, 17);
  QTest::newRow("ListBox2") << "ListBox2" << QRect(280, 352, 121, 153);
}

// Resizing the window moves and stretches nothing.
void WindowTest::controlsArePlacedAsDesigned() {
  QFETCH(QString, name);
  QFETCH(QRect, design);
  ShowForm();
  const double scale = platform::DesignScale(form_->screen()->logicalDotsPerInch());
  // Each of the four numbers is scaled and rounded by itself. At a scale of 1.5, ListBox1's left
  // edge 16 becomes 24 and its width 177 becomes 265.5, rounded to 266.
  const QRect expected(qRound(design.x() * scale), qRound(design.y() * scale), qRound(design.width() * scale),
                       qRound(design.height() * scale));
  auto* control = form_->findChild<QWidget*>(name);
  QVERIFY(control != nullptr);
  QCOMPARE(control->parentWidget(), form_.get());

  QCOMPARE(control->geometry(), expected);
  form_->resize(form_->size() + QSize(200, 150));
  QCOMPARE(control->geometry(), expected);
}

// Only the top left corner is listed, because the width and height depend on the font found on the
// machine.
void WindowTest::captionsShowTheirTextWhole_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QPoint>("design");
  QTest::newRow("Label1") << "Label1" << "Short description" << QPoint(16, 176);
  QTest::newRow("Label2") << "Label2" << "Long Description" << QPoint(392, 40);
  QTest::newRow("Label3") << "Label3" << "Please apply filter" << QPoint(0, 88);
  QTest::newRow("Label4") << "Label4" << "Filtered results" << QPoint(296, 336);
}

// The labels size themselves to their captions.
void WindowTest::captionsShowTheirTextWhole() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  QFETCH(QPoint, design);
  ShowForm();
  const double scale = platform::DesignScale(form_->screen()->logicalDotsPerInch());
  auto* label = form_->findChild<QLabel*>(name);
  QVERIFY(label != nullptr);

  QCOMPARE(label->text(), text);
  QCOMPARE(label->pos(), QPoint(qRound(design.x() * scale), qRound(design.y() * scale)));
  const QFontMetrics metrics(label->font());
  QVERIFY(label->width() >= metrics.horizontalAdvance(text));
  QVERIFY(label->height() >= metrics.height());
  // With the lower bound above, this leaves at most 4 pixels of slack, so a label kept at some
  // wide fixed size fails as well as one that cuts its text.
  QVERIFY(label->width() <= metrics.horizontalAdvance(text) + 4);
  QCOMPARE(label->focusPolicy(), Qt::NoFocus);
}

void WindowTest::coloursAndFonts() {
  const QColor moneyGreen(192, 220, 192);
  const QColor inactiveCaptionText(212, 208, 200);
  const double scale = platform::DesignScale(form_->screen()->logicalDotsPerInch());
  auto px = [scale](int design) { return qRound(design * scale); };

  // Compares two palette roles instead of a fixed colour, so the check holds under whatever
  // colours the platform style supplies.
  QCOMPARE(form_->palette().color(QPalette::Window), form_->palette().color(QPalette::Button));
  QVERIFY(form_->autoFillBackground());
  QCOMPARE(form_->font().family(), QStringLiteral("MS Sans Serif"));
  // Font sizes are set in pixels and scale like places do: at 1.5, 11 becomes 16.5, rounded to 17.
  QCOMPARE(form_->font().pixelSize(), px(11));

  struct Caption {
    QLabel* label;
    QColor background;
    const char* family;
    int pixels;
  };
  for (const Caption& c : {Caption{form_->Label1, moneyGreen, "Courier New", 16},
                           Caption{form_->Label2, moneyGreen, "Courier New", 16},
                           Caption{form_->Label3, inactiveCaptionText, "Courier New", 14},
                           Caption{form_->Label4, inactiveCaptionText, "MS Sans Serif", 11}}) {
    // A QLabel paints its background colour only when it fills its background itself; without this
    // the colour in the palette would not be seen.
    QVERIFY2(c.label->autoFillBackground(), qPrintable(c.label->objectName()));
    QCOMPARE(c.label->palette().color(c.label->backgroundRole()), c.background);
    // QFont::family returns the family asked for, not the one found, so the test passes on
    // machines without these fonts.
    QCOMPARE(c.label->font().family(), QString::fromLatin1(c.family));
    QCOMPARE(c.label->font().pixelSize(), px(c.pixels));
  }
  QVERIFY(form_->CheckBox1->autoFillBackground());
  QCOMPARE(form_->CheckBox1->palette().color(form_->CheckBox1->backgroundRole()), moneyGreen);
  // Everything else keeps the window's font.
  QCOMPARE(form_->ListBox1->font(), form_->font());
  QCOMPARE(form_->Button1->font(), form_->font());
}

void WindowTest::tabOrder() {
  ShowForm();
  form_->ListBox1->setFocus(Qt::TabFocusReason);
  QTRY_COMPARE(QApplication::focusWidget(), form_->ListBox1);
  // The starting control comes last, so the six Tab presses must go full circle, with no extra
  // stop between.
  const std::vector<QWidget*> order = {form_->CppWebBrowser1, form_->Button1, form_->ComboBox1,
                                       form_->CheckBox1,      form_->ListBox2, form_->ListBox1};
  for (QWidget* next : order) {
    // The key goes to whichever widget now holds the focus, so each step continues from where the
    // previous one really ended.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    // A child of the expected control may hold the focus instead of the control itself, which
    // composite controls such as a browser can do.
    QVERIFY2(focus == next || next->isAncestorOf(focus),
             qPrintable(QStringLiteral("expected %1, got %2").arg(next->objectName(), focus ? focus->objectName() : "none")));
  }
}

// The window is built from Form1Design: every control has the name, caption
// and place described there, and Tab visits them in the described order.
void WindowTest::windowFollowsItsDescription() {
  ShowForm();
  const platform::FormDesign design = Form1Design();
  QCOMPARE(form_->windowTitle(), QString::fromLatin1(design.caption.c_str()));
  const double scale = platform::DesignScale(form_->screen()->logicalDotsPerInch());
  auto px = [scale](int design) { return qRound(design * scale); };
  for (const platform::ControlDesign& c : design.controls) {
    auto* control = form_->findChild<QWidget*>(QString::fromStdString(c.name));
    QVERIFY2(control != nullptr, c.name.c_str());
    QCOMPARE(control->pos(), QPoint(px(c.place.left), px(c.place.top)));
    // Controls that size themselves follow their font, so only their position can be compared with
    // the description.
    if (!c.autoSize) QCOMPARE(control->size(), QSize(px(c.place.width), px(c.place.height)));
    if (auto* label = qobject_cast<QLabel*>(control)) QCOMPARE(label->text(), QString::fromStdString(c.caption));
    if (auto* button = qobject_cast<QAbstractButton*>(control))
      QCOMPARE(button->text(), QString::fromStdString(c.caption));
  }
  std::vector<QWidget*> order;
  for (const std::string& name : design.TabOrder())
    order.push_back(form_->findChild<QWidget*>(QString::fromStdString(name)));
  // Fixes the described order itself, starting at ListBox1. The tabOrder test walks the same
  // circle with real key presses, so the two together tie the description to the window.
  QCOMPARE(order, (std::vector<QWidget*>{form_->ListBox1, form_->CppWebBrowser1, form_->Button1,
                                        form_->ComboBox1, form_->CheckBox1, form_->ListBox2}));
}

void WindowTest::loadFillsBothListsAndDisablesTheButton() {
  WriteLists(kMenu, kDropDown);
  Load();

  QCOMPARE(Rows(form_->ListBox1), kMenuRows);
  QCOMPARE(Rows(form_->ComboBox1), kCategories);
  // Compares addresses, not texts: three rows read "Fire", and only the carried object tells them
  // apart. The same holds for the category rows below.
  for (int k = 0; k < form_->ListBox1->count(); ++k) QCOMPARE(RowObject(form_->ListBox1, k), Object(MenuEntries[k]));
  for (int k = 0; k < form_->ComboBox1->count(); ++k) QCOMPARE(RowObject(form_->ComboBox1, k), Object(DropDownEntries[k]));
  QCOMPARE(MenuEntryCount, kMenuRows.size());
  // Rows added to the category box leave its edit field as it was.
  QCOMPARE(form_->ComboBox1->currentText(), QStringLiteral("ComboBox1"));
  QVERIFY(!form_->Button1->isEnabled());
  QCOMPARE(form_->ListBox2->count(), 0);
  // Filling the lists must select no row, because a selection would show a page.
  QVERIFY(browser_->paths.isEmpty());
  QVERIFY(boxes_.empty());
}

// The temporary folder is empty here. Missing files count as empty lists: no message appears, and
// the button is still used up.
void WindowTest::loadWithoutFilesLeavesListsEmpty() {
  Load();

  QCOMPARE(form_->ListBox1->count(), 0);
  QCOMPARE(form_->ComboBox1->count(), 0);
  QCOMPARE(form_->ListBox2->count(), 0);
  QCOMPARE(MenuEntryCount, 0);
  QVERIFY(!form_->Button1->isEnabled());
  QVERIFY(boxes_.empty());
  QVERIFY(browser_->paths.isEmpty());
}

// The category line of 128 bytes is one byte over the longest that is accepted; the menu line has
// 206. Such a line gives no entry and ends the reading of its file, so "C" and "Water" never
// appear although they are short enough.
void WindowTest::loadStopsAtAnOverlongLine() {
  WriteLists("a.htm;A\nb.htm;" + QByteArray(200, 'x') + "\nc.htm;C\n", "Fire\n" + QByteArray(128, 'y') + "\nWater\n");
  Load();

  QCOMPARE(Rows(form_->ListBox1), QStringList{"A"});
  QCOMPARE(Rows(form_->ComboBox1), QStringList{"Fire"});
  QVERIFY(!form_->Button1->isEnabled());
  QVERIFY(boxes_.empty());
}

// A folder of the list's name and a link to a file whose reads fail both open
// as streams on Linux; neither gives an entry or a message, and the other list
// still loads.
void WindowTest::loadOfListFilesThatCannotBeReadSaysNothing_data() {
  // Each column says what stands at that list's name: "file" keeps the file WriteLists made,
  // "folder" puts a directory there, and "unreadable" a link to a file whose reads fail.
  QTest::addColumn<QString>("menu");
  QTest::addColumn<QString>("dropDown");
  QTest::newRow("two folders") << "folder" << "folder";
  QTest::newRow("two unreadable links") << "unreadable" << "unreadable";
  QTest::newRow("folder beside categories") << "folder" << "file";
  QTest::newRow("items beside an unreadable link") << "file" << "unreadable";
}

void WindowTest::loadOfListFilesThatCannotBeReadSaysNothing() {
  QFETCH(QString, menu);
  QFETCH(QString, dropDown);
  WriteLists(kMenu, kDropDown);
  for (const auto& [kind, name] : {std::pair{menu, QStringLiteral("menu_items.txt")},
                                   std::pair{dropDown, QStringLiteral("drop_down_items.txt")}}) {
    if (kind == "file") continue;
    // The ordinary file must go first, as neither mkdir nor link replaces an existing name.
    QVERIFY(QFile::remove(folder_->filePath(name)));
    if (kind == "folder") QVERIFY(QDir(folder_->path()).mkdir(name));
    // Opening /proc/self/mem succeeds, but reading from its start fails because nothing is mapped
    // at address zero. That gives a read error without special rights or hardware.
    if (kind == "unreadable") QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), folder_->filePath(name)));
  }
  Load();

  QVERIFY(boxes_.empty());
  QVERIFY(!form_->Button1->isEnabled());
  QCOMPARE(Rows(form_->ListBox1), menu == "file" ? kMenuRows : QStringList{});
  // The count must agree with the rows in both cases: 8 for a file that was read, 0 otherwise.
  QCOMPARE(MenuEntryCount, form_->ListBox1->count());
  QCOMPARE(Rows(form_->ComboBox1), dropDown == "file" ? kCategories : QStringList{});
  QCOMPARE(form_->ComboBox1->currentText(), QStringLiteral("ComboBox1"));
  QCOMPARE(form_->ListBox2->count(), 0);
}

// The reads fail inside the fourth menu line and inside the third category:
// the lines before stay, row k shows entry k, the filter and the pages use
// the right items, and nothing is said.
void WindowTest::loadWithAReadErrorPartWayKeepsRowsAndEntriesInStep() {
  // Both texts stop inside a line, "lower.h" and "Smo", so the tests can see whether a partial
  // line is taken as an entry.
  const std::string menu = "fire-1.htm;Fire\nwater-1.htm;Water\nfire-2.htm;Fire\nlower.h";
  const std::string dropDown = "Fire\r\nWater\r\nSmo";
  // The form from init reads real files, so it is replaced. Its browser dies with it, which is why
  // the new factory has to set browser_ again.
  form_.reset();
  form_ = std::make_unique<FailingListsForm>(
      [this](QWidget* parent) {
        browser_ = new RecordingBrowser(parent);
        return browser_;
      },
      menu, dropDown);
  Load();

  QVERIFY(boxes_.empty());
  QVERIFY(!form_->Button1->isEnabled());
  QCOMPARE(Rows(form_->ListBox1), (QStringList{"Fire", "Water", "Fire"}));
  QCOMPARE(MenuEntryCount, 3);
  for (int k = 0; k < form_->ListBox1->count(); ++k) QCOMPARE(RowObject(form_->ListBox1, k), Object(MenuEntries[k]));
  // The slot after the last entry must be blank: the partial "lower.h" may not be left behind in
  // the table.
  QCOMPARE(MenuEntries[3].FileName, std::string());
  QCOMPARE(Rows(form_->ComboBox1), (QStringList{"Fire", "Water"}));
  for (int k = 0; k < form_->ComboBox1->count(); ++k) QCOMPARE(RowObject(form_->ComboBox1, k), Object(DropDownEntries[k]));

  // A further click on the disabled button loads nothing again.
  QTest::mouseClick(form_->Button1, Qt::LeftButton);
  // A second load would have appended the same three rows again and given six.
  QCOMPARE(form_->ListBox1->count(), 3);
  QCOMPARE(MenuEntryCount, 3);

  ChooseFromList(0);
  // Only items 0 and 2 match among the three that were loaded. Row 1 of the filtered list is
  // therefore item 2, whose page is fire-2.htm.
  QCOMPARE(Rows(form_->ListBox2), (QStringList{"1 - Fire", "2 - Fire"}));
  ClickRow(form_->ListBox2, 1);
  QCOMPARE(browser_->paths.last(), Page("fire-2.htm"));
  ClickRow(form_->ListBox1, 1);
  QCOMPARE(browser_->paths.last(), Page("water-1.htm"));
  QVERIFY(boxes_.empty());
}

// Row 6 has no file name, so the browser is asked for the bare folder. That request is made all
// the same and not skipped.
void WindowTest::clickingADescriptionRowShowsItsPage_data() {
  QTest::addColumn<int>("row");
  QTest::addColumn<QString>("page");
  QTest::newRow("first") << 0 << Page("fire-1.htm");
  QTest::newRow("third") << 2 << Page("fire-2.htm");
  QTest::newRow("empty file name") << 6 << Page("");
  QTest::newRow("last") << 7 << Page("cyr.htm");
}

void WindowTest::clickingADescriptionRowShowsItsPage() {
  QFETCH(int, row);
  QFETCH(QString, page);
  WriteLists(kMenu, kDropDown);
  Load();

  ClickRow(form_->ListBox1, row);

  // The whole record is compared, so one click must cause exactly one request.
  QCOMPARE(browser_->paths, QStringList{page});
}

// The list box's click is the selection of a row: arrow keys show pages too.
void WindowTest::keyboardSelectionShowsPages() {
  WriteLists(kMenu, kDropDown);
  Load();
  ClickRow(form_->ListBox1, 0);
  // The click has to leave the focus on the list, or the arrow keys below would not act as they do
  // for a user.
  QCOMPARE(QApplication::focusWidget(), form_->ListBox1);

  QTest::keyClick(form_->ListBox1, Qt::Key_Down);
  QTest::keyClick(form_->ListBox1, Qt::Key_Down);
  QTest::keyClick(form_->ListBox1, Qt::Key_Up);
  QTest::keyClick(form_->ListBox1, Qt::Key_End);

  // The selection moves through rows 0, 1, 2, 1 and 7, and each move makes one request. Going back
  // to row 1 asks for its page again.
  QCOMPARE(browser_->paths, (QStringList{Page("fire-1.htm"), Page("water-1.htm"), Page("fire-2.htm"),
                                         Page("water-1.htm"), Page("cyr.htm")}));
}

// The match is exact: "fire" at item 3 and "Fire " at item 5 are left out. Rows are numbered from
// 1, counting matches and not file lines.
void WindowTest::categoryListsMatchesNumberedInFileOrder() {
  WriteLists(kMenu, kDropDown);
  Load();

  ChooseFromList(0);

  QCOMPARE(Rows(form_->ListBox2), (QStringList{"1 - Fire", "2 - Fire", "3 - Fire"}));
  // FilterMap turns a row of the filtered list into an index in MenuEntries, here 0, 2 and 4.
  QCOMPARE((std::vector<int>{FilterMap[0], FilterMap[1], FilterMap[2]}), (std::vector<int>{0, 2, 4}));
  QCOMPARE(RowObject(form_->ListBox2, 0), Object(MenuEntries[0]));
  QCOMPARE(RowObject(form_->ListBox2, 1), Object(MenuEntries[2]));
  QCOMPARE(RowObject(form_->ListBox2, 2), Object(MenuEntries[4]));
  // The choice stays in the box; the other list and the browser are left alone.
  QCOMPARE(form_->ComboBox1->currentText(), QStringLiteral("Fire"));
  QCOMPARE(Rows(form_->ListBox1), kMenuRows);
  QVERIFY(browser_->paths.isEmpty());
}

void WindowTest::filteredRowShowsThePageOfItsItem() {
  WriteLists(kMenu, kDropDown);
  Load();
  ChooseFromList(0);

  ClickRow(form_->ListBox2, 1);
  QTest::keyClick(form_->ListBox2, Qt::Key_Down);
  QTest::keyClick(form_->ListBox2, Qt::Key_Home);

  // The click on row 1 leads to item 2, Down to row 2 and item 4, and Home to row 0 and item 0.
  // Using the row number directly as the item would show water-1.htm first.
  QCOMPARE(browser_->paths, (QStringList{Page("fire-2.htm"), Page("fire-3.htm"), Page("fire-1.htm")}));
}

// Choosing the row that is already current must still run the filter. The list is cleared before
// it is filled, so there are three rows and not six, and the earlier selection is gone without a
// new page being requested.
void WindowTest::choosingACategoryTwiceRebuildsTheSameRows() {
  WriteLists(kMenu, kDropDown);
  Load();
  ChooseFromList(0);
  ClickRow(form_->ListBox2, 2);
  const QStringList shown = browser_->paths;

  ChooseFromList(0);

  QCOMPARE(Rows(form_->ListBox2), (QStringList{"1 - Fire", "2 - Fire", "3 - Fire"}));
  QVERIFY(form_->ListBox2->selectedItems().isEmpty());
  QCOMPARE(browser_->paths, shown);

  // Choosing "Water" in between makes item 1 the first match. The click below then shows that the
  // map was filled again: a stale first entry would give water-1.htm.
  ChooseFromList(1);
  ChooseFromList(0);
  QCOMPARE(Rows(form_->ListBox2), (QStringList{"1 - Fire", "2 - Fire", "3 - Fire"}));
  ClickRow(form_->ListBox2, 0);
  QCOMPARE(browser_->paths.last(), Page("fire-1.htm"));
}

void WindowTest::categoryMatchingNothingEmptiesTheFilteredList() {
  WriteLists(kMenu, kDropDown);
  Load();
  ChooseFromList(0);
  // Confirms that there are rows to remove, so that the empty list below means something.
  QCOMPARE(form_->ListBox2->count(), 3);

  ChooseFromList(2);  // "Smoke"

  QCOMPARE(form_->ListBox2->count(), 0);
  QVERIFY(browser_->paths.isEmpty());
}

// Arrow keys on the closed box choose rows of its list.
void WindowTest::choosingWithTheKeyboardFilters() {
  WriteLists(kMenu, kDropDown);
  Load();
  form_->ComboBox1->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(form_->ComboBox1->hasFocus());

  // No row is current after loading, so the first Down picks row 0.
  QTest::keyClick(form_->ComboBox1, Qt::Key_Down);  // "Fire"
  QCOMPARE(form_->ListBox2->count(), 3);
  QTest::keyClick(form_->ComboBox1, Qt::Key_Down);  // "Water"

  // The second choice replaces the three "Fire" rows, and the numbering starts again at 1.
  QCOMPARE(Rows(form_->ListBox2), QStringList{"1 - Water"});
}

// Rows show the bytes decoded from the locale's character set; the match
// compares the bytes.
void WindowTest::nonAsciiCategoryMatchesItsBytes() {
  WriteLists(kMenu, kDropDown);
  Load();

  ChooseFromList(3);

  QCOMPARE(Rows(form_->ListBox2), QStringList{u8"1 - Пожар"});
  ClickRow(form_->ListBox2, 0);
  QCOMPARE(browser_->paths, QStringList{Page("cyr.htm")});
}

// The empty file name leaves the most room for the description. With the number in front, a label
// has 130 characters, more than a line of the file may hold, and must still be whole. The matches
// are items 1 and 2, numbered 1 and 2.
void WindowTest::longDescriptionGivesAWholeLabel() {
  const QByteArray description(126, 'L');  // ";" + 126 bytes: the longest line
  WriteLists("a.htm;x\n;" + description + "\n;" + description + "\n", description + "\n");
  Load();

  ChooseFromList(0);

  QCOMPARE(Rows(form_->ListBox2), (QStringList{"1 - " + QString::fromLatin1(description),
                                               "2 - " + QString::fromLatin1(description)}));
}

void WindowTest::typingInTheCategoryBoxFiltersNothing() {
  WriteLists(kMenu, kDropDown);
  Load();
  form_->ComboBox1->setFocus(Qt::TabFocusReason);
  QTRY_VERIFY(form_->ComboBox1->hasFocus());
  // With everything selected, the first typed letter replaces the text "ComboBox1" instead of
  // adding to it.
  form_->ComboBox1->lineEdit()->selectAll();

  QTest::keyClicks(form_->ComboBox1, "Fire");
  QTest::keyClick(form_->ComboBox1, Qt::Key_Return);
  // The four backspaces remove "Fire" before the next word is typed. Both words are categories
  // with matches, so Return or Enter taken as a choice would fill ListBox2.
  QTest::keyClicks(form_->ComboBox1, "\b\b\b\bWater");
  QTest::keyClick(form_->ComboBox1, Qt::Key_Enter);

  QCOMPARE(form_->ComboBox1->currentText(), QStringLiteral("Water"));
  QCOMPARE(form_->ListBox2->count(), 0);
  // The typed words must not be added to the list as new rows either.
  QCOMPARE(Rows(form_->ComboBox1), kCategories);
  QVERIFY(browser_->paths.isEmpty());
  QVERIFY(boxes_.empty());
}

void WindowTest::flipFilterChangesNothing() {
  WriteLists(kMenu, kDropDown);
  Load();
  ChooseFromList(0);
  // Leaves a selected row and a shown page behind, so that a rebuilt list or a repeated request
  // would be noticed.
  ClickRow(form_->ListBox2, 1);
  const QStringList filtered = Rows(form_->ListBox2);
  const QStringList shown = browser_->paths;

  QTest::mouseClick(form_->CheckBox1, Qt::LeftButton);
  QVERIFY(form_->CheckBox1->isChecked());
  QCOMPARE(Rows(form_->ListBox2), filtered);
  QCOMPARE(form_->ListBox2->currentRow(), 1);
  // Space clears the box again, so both directions of the change are covered, one by mouse and one
  // by keyboard.
  QTest::keyClick(form_->CheckBox1, Qt::Key_Space);
  QVERIFY(!form_->CheckBox1->isChecked());

  QCOMPARE(Rows(form_->ListBox2), filtered);
  QCOMPARE(Rows(form_->ListBox1), kMenuRows);
  QCOMPARE(browser_->paths, shown);
  QCOMPARE(form_->ComboBox1->currentText(), QStringLiteral("Fire"));
}

// The window has no cancel or default button: Esc does not close it, and
// Enter on the focused load button does not press it.
void WindowTest::escapeAndEnterLeaveTheWindowAlone() {
  // The files are there so that a press of the button would show: it would fill ListBox1 and
  // disable the button. The form is only shown and not loaded, because a disabled button could not
  // take the keys.
  WriteLists(kMenu, kDropDown);
  ShowForm();
  form_->Button1->setFocus();
  QTest::keyClick(form_->Button1, Qt::Key_Return);
  QTest::keyClick(form_->Button1, Qt::Key_Enter);
  QVERIFY(form_->Button1->isEnabled());
  QCOMPARE(form_->ListBox1->count(), 0);
  // Esc is sent from two different controls, since a key a control does not use passes on to the
  // window.
  QTest::keyClick(form_->Button1, Qt::Key_Escape);
  QTest::keyClick(form_->ListBox1, Qt::Key_Escape);
  QVERIFY(form_->isVisible());
  QVERIFY(boxes_.empty());
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
