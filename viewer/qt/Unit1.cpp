#include "viewer/qt/Unit1.h"

#include <algorithm>
#include <fstream>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "platform/qt/AnsiText.h"
#include "viewer/forms/Form1Design.h"
#include "viewer/lists/lists.h"

TForm1* Form1 = nullptr;

namespace {

constexpr char kMenuFile[] = "menu_items.txt";
constexpr char kDropDownFile[] = "drop_down_items.txt";

// Rows carry their entry under this role.
constexpr int kRowObjectRole = Qt::UserRole;

using platform::FromAnsi;

QVariant RowObjectData(TObject* object) { return QVariant::fromValue(static_cast<void*>(object)); }

// Runs a handler as the framework's message loop does: an error that leaves
// it is shown, and the program goes on.
template <typename Handler>
void RunHandler(Handler handler) {
  platform::TForm::Guarded(handler);
}

// The first selected row of `list`, in row order; -1 when none is.
int FirstSelectedRow(const QListWidget* list) {
  int first = -1;
  for (const QModelIndex& index : list->selectionModel()->selectedIndexes()) {
    if (first < 0 || index.row() < first) first = index.row();
  }
  return first;
}

// A typed line is not a choice from the category box's list: Enter in its
// edit field chooses nothing. (The box hands its edit field the keys itself,
// so the filter sits on the box.)
class SwallowEnter final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

TObject* RowObject(const QListWidget* list, int row) {
  const QListWidgetItem* item = list->item(row);
  return item == nullptr ? nullptr : static_cast<TObject*>(item->data(kRowObjectRole).value<void*>());
}

TObject* RowObject(const QComboBox* box, int row) {
  if (row < 0 || row >= box->count()) return nullptr;
  return static_cast<TObject*>(box->itemData(row, kRowObjectRole).value<void*>());
}

TForm1::TForm1(const BrowserFactory& createBrowser, QWidget* parent) : TForm(parent) {
  // The framework's default border: sizeable, system menu, minimise and
  // maximise buttons. No cancel button, so Esc closes nothing.
  Build(Form1Design(), [&createBrowser](const platform::ControlDesign&, QWidget* p) { return createBrowser(p); });
  ListBox1 = Control<QListWidget>("ListBox1");
  CppWebBrowser1 = Control<platform::WebBrowserControl>("CppWebBrowser1");
  Button1 = Control<QPushButton>("Button1");
  ComboBox1 = Control<QComboBox>("ComboBox1");
  Label1 = Control<QLabel>("Label1");
  Label2 = Control<QLabel>("Label2");
  Label3 = Control<QLabel>("Label3");
  CheckBox1 = Control<QCheckBox>("CheckBox1");
  ListBox2 = Control<QListWidget>("ListBox2");
  Label4 = Control<QLabel>("Label4");

  // A push button on a dialog would take Enter while it has the focus; the
  // window's buttons take only a click or Space.
  Button1->setAutoDefault(false);
  ComboBox1->installEventFilter(new SwallowEnter(ComboBox1));

  connect(Button1, &QPushButton::clicked, this, [this] { RunHandler([this] { Button1Click(Button1); }); });
  // The old list box's click was its selection event, so a row chosen with the
  // keyboard shows its page too. A selection emptied by clearing is no click.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
    if (FirstSelectedRow(ListBox1) >= 0) RunHandler([this] { ListBox1Click(ListBox1); });
  });
  connect(ListBox2, &QListWidget::itemSelectionChanged, this, [this] {
    if (FirstSelectedRow(ListBox2) >= 0) RunHandler([this] { ListBox2Click(ListBox2); });
  });
  // Only a choice from the list, never typing in the edit field.
  connect(ComboBox1, &QComboBox::activated, this, [this] { RunHandler([this] { ComboBox1Select(ComboBox1); }); });
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
  // The controls die after this object, in QWidget's destructor, and may
  // still signal while they go; no handler may run then.
  for (QObject* control : {static_cast<QObject*>(Button1), static_cast<QObject*>(ListBox1),
                           static_cast<QObject*>(ListBox2), static_cast<QObject*>(ComboBox1)}) {
    control->disconnect(this);
  }
}

std::unique_ptr<std::istream> TForm1::OpenListFile(const char* name) {
  // Binary mode: the line reader takes CR LF itself.
  return std::make_unique<std::ifstream>(name, std::ios::in | std::ios::binary);
}

void TForm1::Button1Click(QObject* /*Sender*/) {
  // A file that does not exist gives a failed stream, which yields no lines;
  // one that cannot be read (a folder of that name, a read error part-way)
  // ends its load quietly, keeping the lines read before.
  const std::unique_ptr<std::istream> menu = OpenListFile(kMenuFile);
  const std::unique_ptr<std::istream> dropDown = OpenListFile(kDropDownFile);

  LoadMenuEntries(*menu);
  // Row k shows entry k: rows are added for every entry that has none yet,
  // so the two stay in step whatever an earlier load left behind.
  ListBox1->setUpdatesEnabled(false);
  for (int k = ListBox1->count(); k < MenuEntryCount; ++k) {
    auto* row = new QListWidgetItem(FromAnsi(MenuEntries[k].Text));
    row->setData(kRowObjectRole, RowObjectData(&MenuEntries[k]));
    ListBox1->addItem(row);
  }
  ListBox1->setUpdatesEnabled(true);

  // Adding rows must not replace the text of the edit field.
  const QString editText = ComboBox1->currentText();
  const int categories = LoadDropDownEntries(*dropDown);
  for (int k = ComboBox1->count(); k < categories; ++k) {
    ComboBox1->addItem(FromAnsi(DropDownEntries[k].Text), RowObjectData(&DropDownEntries[k]));
  }
  ComboBox1->setCurrentIndex(-1);
  ComboBox1->setEditText(editText);

  Button1->setEnabled(false);
  // dropDown, then menu, are closed on return.
}

void TForm1::ListBox1Click(QObject* /*Sender*/) {
  const int row = std::max(FirstSelectedRow(ListBox1), 0);
  if (row >= kMenuEntryCapacity) return;
  CppWebBrowser1->Navigate(FromAnsi(PagePath(MenuEntries[row].FileName)).toStdU16String());
}

void TForm1::ComboBox1Select(QObject* /*Sender*/) {
  const int chosen = ComboBox1->currentIndex();
  if (chosen < 0 || chosen >= kDropDownEntryCapacity) return;
  const std::string category = DropDownEntries[chosen].Text;

  ListBox2->setUpdatesEnabled(false);
  ListBox2->clear();
  // Row k of ListBox1 shows MenuEntries[k].Text, so the entries' bytes are
  // compared rather than the decoded row texts.
  const int rows = std::min(ListBox1->count(), kMenuEntryCapacity);
  int n = 0;
  for (int k = 0; k < rows && n < kFilterMapCapacity; ++k) {
    const std::string& text = MenuEntries[k].Text;
    if (!MatchesCategory(text, category)) continue;
    ++n;
    FilterMap[n - 1] = k;
    auto* row = new QListWidgetItem(FromAnsi(FilteredRowLabel(n, text)));
    row->setData(kRowObjectRole, RowObjectData(&MenuEntries[k]));
    ListBox2->addItem(row);
  }
  ListBox2->setUpdatesEnabled(true);
}

void TForm1::ListBox2Click(QObject* /*Sender*/) {
  const int row = std::max(FirstSelectedRow(ListBox2), 0);
  if (row >= kFilterMapCapacity) return;
  CppWebBrowser1->Navigate(FromAnsi(PagePath(MenuEntries[FilterMap[row]].FileName)).toStdU16String());
}
