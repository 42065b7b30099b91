// Brisvane's window on Win32: the description list, the category box, the
// filtered list and the embedded browser, with the four handlers that do all
// the program's work. The item data lives in viewer/lists.
//
// The window is built from its description (viewer/forms/Form1Design): the
// controls, captions, places, fonts, colours and Tab order are those of the
// Qt build, scaled from 96 dots per inch. Texts are the entries' bytes in the
// ANSI code page, handed to the A-functions as they are; a page path is
// converted to UTF-16 only for the browser. Esc and Enter close nothing;
// closing the window ends the message loop.
#pragma once

#include <windows.h>

#include <istream>
#include <memory>

#include "platform/win32/FormBase.h"
#include "platform/win32/WebBrowserControl.h"

class TForm1 : public platform::TWinForm {
 public:
  // Builds the (hidden) window and all its controls, the browser from
  // `createBrowser` (the program passes the real one; tests a recording
  // one). Throws platform::Exception when the window or the browser cannot
  // be made; nothing is left on the screen then.
  explicit TForm1(const platform::WebBrowserFactory& createBrowser);
  ~TForm1() override;

  // The controls, owned by the window.
  HWND ListBox1 = nullptr;
  std::unique_ptr<platform::WebBrowserControl> CppWebBrowser1;
  HWND Button1 = nullptr;
  HWND ComboBox1 = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Label3 = nullptr;
  HWND CheckBox1 = nullptr;
  HWND ListBox2 = nullptr;
  HWND Label4 = nullptr;

  // The handlers. Each gets the control that raised the event and ignores it.
  // Button1 clicked: loads "menu_items.txt" and "drop_down_items.txt" from the
  // current directory, fills ListBox1 and ComboBox1, disables Button1.
  void Button1Click(HWND Sender);
  // A row of ListBox1 selected, by mouse or keyboard: shows that item's page.
  void ListBox1Click(HWND Sender);
  // A row chosen from ComboBox1's list: fills ListBox2 with the items whose
  // description equals that category, numbered from 1.
  void ComboBox1Select(HWND Sender);
  // A row of ListBox2 selected: shows the page of the item it stands for.
  void ListBox2Click(HWND Sender);

 protected:
  bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // The close box: the window goes, and with it the message loop.
  void CloseRequested() override;
  // Opens the list file `name` for Button1Click: from the current directory,
  // for reading its bytes as they are. A file that cannot be opened gives a
  // failed stream, which yields no lines. Tests put other streams in its place.
  virtual std::unique_ptr<std::istream> OpenListFile(const char* name);
};

// The program's one window, while it exists.
extern TForm1* Form1;

// The object that a row carries (the entry it shows); null for no such row.
class TObject;
TObject* RowObject(HWND listOrCombo, int row);
