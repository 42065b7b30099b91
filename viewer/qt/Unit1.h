// Brisvane's window: the description list, the category box, the filtered list
// and the embedded browser, with the four handlers that do all the program's
// work. The item data lives in viewer/lists/.
//
// The window is built from its design (viewer/forms/Form1Design): geometry,
// fonts and colours at 96 dots per inch, scaled in proportion on a screen with
// another setting (the form base's scaling). It has minimise and maximise
// buttons, and Esc does not close it.
#pragma once

#include <functional>
#include <istream>
#include <memory>

#include <QWidget>

#include "platform/qt/FormBase.h"
#include "platform/qt/WebBrowserControl.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class TObject;

class TForm1 : public platform::TForm {
  Q_OBJECT

 public:
  // Builds the embedded browser as a child of the given parent.
  using BrowserFactory = std::function<platform::WebBrowserControl*(QWidget* parent)>;

  // Builds the window and all its controls, the browser from `createBrowser`
  // (the program passes the real one; tests pass a recording one).
  explicit TForm1(const BrowserFactory& createBrowser, QWidget* parent = nullptr);
  ~TForm1() override;

  Q_DISABLE_COPY_MOVE(TForm1)

  // The controls, owned by the window.
  QListWidget* ListBox1;
  platform::WebBrowserControl* CppWebBrowser1;
  QPushButton* Button1;
  QComboBox* ComboBox1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QCheckBox* CheckBox1;
  QListWidget* ListBox2;
  QLabel* Label4;

  // The handlers. Each gets the control that raised the event and ignores it.
  // Button1 clicked: loads "menu_items.txt" and "drop_down_items.txt" from the
  // current directory, fills ListBox1 and ComboBox1, disables Button1.
  void Button1Click(QObject* Sender);
  // A row of ListBox1 selected, by mouse or keyboard: shows that item's page.
  void ListBox1Click(QObject* Sender);
  // A row chosen from ComboBox1's list: fills ListBox2 with the items whose
  // description equals that category, numbered from 1.
  void ComboBox1Select(QObject* Sender);
  // A row of ListBox2 selected: shows the page of the item it stands for.
  void ListBox2Click(QObject* Sender);

 protected:
  // Opens the list file `name` for Button1Click: from the current directory,
  // for reading its bytes as they are. A file that cannot be opened gives a
  // failed stream, which yields no lines. Tests put other streams in its place.
  virtual std::unique_ptr<std::istream> OpenListFile(const char* name);
};

// The program's one window, while it exists.
extern TForm1* Form1;

// The object that a row carries (the entry it shows); null for no such row.
TObject* RowObject(const QListWidget* list, int row);
TObject* RowObject(const QComboBox* box, int row);

// The factor from design pixels (96 per inch) to pixels for a logical dpi.
using platform::DesignScale;
