#include "viewer/Unit1.h"

#include <algorithm>
#include <exception>
#include <fstream>
#include <string>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "platform/qt/QtBoxes.h"
#include "viewer/lists.h"

TForm1* Form1 = nullptr;

namespace {

constexpr char kMenuFile[] = "menu_items.txt";
constexpr char kDropDownFile[] = "drop_down_items.txt";

constexpr char kCaption[] = "Brisvane,uses kestrone engine 1.0,a plugin for Quillmere/tarnovel";

// The framework's named colours. clInactiveCaptionText has no counterpart in
// Qt's palette; this is its value in Windows' standard colour scheme.
const QColor kMoneyGreen(192, 220, 192);
const QColor kInactiveCaptionText(212, 208, 200);

// Rows carry their entry under this role.
constexpr int kRowObjectRole = Qt::UserRole;

// Texts are bytes in the ANSI code page; on this host, the locale's charset.
QString FromAnsi(const std::string& bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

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

// Fonts and captions given in design pixels.
class Designer {
 public:
  static int Px(int design) { return platform::TForm::Px(design); }

  QFont Font(const char* family, QFont::StyleHint hint, int pixels) const {
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(hint);
    font.setPixelSize(Px(pixels));
    return font;
  }

  // A caption sized to its text, as the framework's labels are.
  void Caption(QLabel* label, int left, int top, const QColor& background) const {
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, background);
    label->setPalette(palette);
    label->setMargin(0);
    label->adjustSize();
    label->move(Px(left), Px(top));
  }
};

void SetBackground(QWidget* w, const QColor& colour) {
  // Buttons paint with the Button role by default; the framework's colour is
  // the whole control's background.
  w->setBackgroundRole(QPalette::Window);
  w->setAutoFillBackground(true);
  QPalette palette = w->palette();
  palette.setColor(QPalette::Window, colour);
  w->setPalette(palette);
}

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
  const Designer d;

  setWindowTitle(QString::fromLatin1(kCaption));
  // The framework's default border: sizeable, system menu, minimise and
  // maximise buttons. No cancel button, so Esc closes nothing.
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setFont(d.Font("MS Sans Serif", QFont::SansSerif, 11));
  {
    // clBtnFace background, window-text colour for text.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
  }
  move(Px(244), Px(113));
  resize(Px(741), Px(576));

  ListBox1 = new QListWidget(this);
  ListBox1->setObjectName("ListBox1");
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox1->setSortingEnabled(false);
  ListBox1->setUniformItemSizes(true);
  Place(ListBox1, 16, 208, 177, 297);

  CppWebBrowser1 = createBrowser(this);
  CppWebBrowser1->setObjectName("CppWebBrowser1");
  Place(CppWebBrowser1, 280, 64, 441, 265);

  Button1 = new QPushButton(QStringLiteral("Load menu items"), this);
  Button1->setObjectName("Button1");
  // A push button on a dialog would take Enter while it has the focus; the
  // window's buttons take only a click or Space.
  Button1->setAutoDefault(false);
  Place(Button1, 160, 112, 113, 33);

  ComboBox1 = new QComboBox(this);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->setEditable(true);
  ComboBox1->setInsertPolicy(QComboBox::NoInsert);
  ComboBox1->setCompleter(nullptr);
  ComboBox1->setEditText(QStringLiteral("ComboBox1"));
  ComboBox1->installEventFilter(new SwallowEnter(ComboBox1));
  Place(ComboBox1, 8, 120, 145, 21);

  Label1 = new QLabel(QStringLiteral("Short description"), this);
  Label1->setObjectName("Label1");
  Label1->setFont(d.Font("Courier New", QFont::TypeWriter, 16));
  d.Caption(Label1, 16, 176, kMoneyGreen);

  Label2 = new QLabel(QStringLiteral("Long Description"), this);
  Label2->setObjectName("Label2");
  Label2->setFont(d.Font("Courier New", QFont::TypeWriter, 16));
  d.Caption(Label2, 392, 40, kMoneyGreen);

  Label3 = new QLabel(QStringLiteral("Please apply filter"), this);
  Label3->setObjectName("Label3");
  Label3->setFont(d.Font("Courier New", QFont::TypeWriter, 14));
  d.Caption(Label3, 0, 88, kInactiveCaptionText);

  CheckBox1 = new QCheckBox(QStringLiteral("Flip filter"), this);
  CheckBox1->setObjectName("CheckBox1");
  CheckBox1->setChecked(false);
  SetBackground(CheckBox1, kMoneyGreen);
  Place(CheckBox1, 16, 56, 97, 17);

  ListBox2 = new QListWidget(this);
  ListBox2->setObjectName("ListBox2");
  ListBox2->setSelectionMode(QAbstractItemView::SingleSelection);
  ListBox2->setSortingEnabled(false);
  ListBox2->setUniformItemSizes(true);
  Place(ListBox2, 280, 352, 121, 153);

  Label4 = new QLabel(QStringLiteral("Filtered results"), this);
  Label4->setObjectName("Label4");
  d.Caption(Label4, 296, 336, kInactiveCaptionText);

  // The Tab key's order; the labels take no focus.
  setTabOrder(ListBox1, CppWebBrowser1);
  setTabOrder(CppWebBrowser1, Button1);
  setTabOrder(Button1, ComboBox1);
  setTabOrder(ComboBox1, CheckBox1);
  setTabOrder(CheckBox1, ListBox2);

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

void TForm1::showEvent(QShowEvent* event) {
  TForm::showEvent(event);
  // The design's size is the outer size, frame included; Qt sizes the inside.
  if (!sized_to_frame_ && isWindow()) {
    sized_to_frame_ = true;
    const QSize frame = frameGeometry().size() - geometry().size();
    if (!frame.isEmpty()) resize(size() - frame);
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
