#include "viewer/win32/Unit1.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "platform/Exception.h"
#include "platform/win32/TCppWebBrowser.h"
#include "viewer/forms/Form1Design.h"
#include "viewer/lists/lists.h"

TForm1* Form1 = nullptr;

namespace {

constexpr char kMenuFile[] = "menu_items.txt";
constexpr char kDropDownFile[] = "drop_down_items.txt";

// The browser's control id, apart from the form base's, which count from 100.
constexpr int kBrowserId = 1000;

// The selected row of a single-selection list; row 0 when none is.
int SelectedRow(HWND list) {
  const LRESULT row = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
  return row == LB_ERR ? 0 : static_cast<int>(row);
}

int RowCount(HWND list) { return static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0)); }

// Adds a row with `text`'s bytes up to its first NUL, carrying `object`.
void AddRow(HWND list, const std::string& text, TObject* object) {
  const LRESULT row = ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (row >= 0) ::SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(object));
}

// Rows added without repainting between them: 20000 rows load at once.
class QuietRows {
 public:
  QuietRows(HWND list, int rows, std::size_t bytes) : list_(list) {
    ::SendMessageA(list_, WM_SETREDRAW, FALSE, 0);
    ::SendMessageA(list_, LB_INITSTORAGE, static_cast<WPARAM>(rows), static_cast<LPARAM>(bytes));
  }
  ~QuietRows() {
    ::SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(list_, nullptr, TRUE);
  }
  QuietRows(const QuietRows&) = delete;
  QuietRows& operator=(const QuietRows&) = delete;

 private:
  HWND list_;
};

}  // namespace

TObject* RowObject(HWND listOrCombo, int row) {
  char cls[16] = {};
  ::GetClassNameA(listOrCombo, cls, sizeof cls);
  const bool combo = lstrcmpiA(cls, "ComboBox") == 0;
  const LRESULT data =
      ::SendMessageA(listOrCombo, combo ? CB_GETITEMDATA : LB_GETITEMDATA, static_cast<WPARAM>(row), 0);
  if (data == (combo ? CB_ERR : LB_ERR)) return nullptr;
  return reinterpret_cast<TObject*>(data);
}

TForm1::TForm1(const platform::WebBrowserFactory& createBrowser) {
  // The browser is the description's custom control: made here, placed by
  // the form base. An error while making it leaves Build, and the form base
  // takes the window down again.
  const bool built =
      Build(Form1Design(), [&](const platform::ControlDesign&, HWND form, const RECT& place) -> HWND {
        CppWebBrowser1 = createBrowser(form, place, kBrowserId);
        return CppWebBrowser1 != nullptr ? CppWebBrowser1->Handle() : nullptr;
      });
  if (!built) throw platform::Exception("The window could not be created");
  ListBox1 = Control("ListBox1");
  Button1 = Control("Button1");
  ComboBox1 = Control("ComboBox1");
  Label1 = Control("Label1");
  Label2 = Control("Label2");
  Label3 = Control("Label3");
  CheckBox1 = Control("CheckBox1");
  ListBox2 = Control("ListBox2");
  Label4 = Control("Label4");
  OnClick(Button1, [this] { Button1Click(Button1); });
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
  // The browser goes while the window that holds it still exists; the form
  // base destroys the window.
  CppWebBrowser1.reset();
}

bool TForm1::Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND: {
      HWND control = reinterpret_cast<HWND>(lParam);
      const WORD code = HIWORD(wParam);
      // A list box's click is its selection event: a row chosen with the
      // keyboard shows its page too.
      if (control != nullptr && control == ListBox1 && code == LBN_SELCHANGE) {
        Guarded([this] { ListBox1Click(ListBox1); });
      } else if (control != nullptr && control == ListBox2 && code == LBN_SELCHANGE) {
        Guarded([this] { ListBox2Click(ListBox2); });
      } else if (control != nullptr && control == ComboBox1 && code == CBN_SELCHANGE) {
        // A choice from the list, by mouse or keyboard; typing in the edit
        // field gives CBN_EDITCHANGE, which chooses nothing.
        Guarded([this] { ComboBox1Select(ComboBox1); });
      } else {
        return false;
      }
      result = 0;
      return true;
    }
    default:
      return false;
  }
}

void TForm1::CloseRequested() {
  ::ShowWindow(Handle(), SW_HIDE);
  ::PostQuitMessage(0);
}

std::unique_ptr<std::istream> TForm1::OpenListFile(const char* name) {
  // Binary mode: the line reader takes CR LF itself. The C runtime opens
  // for reading with read and write left open to other programs.
  return std::make_unique<std::ifstream>(name, std::ios::in | std::ios::binary);
}

void TForm1::Button1Click(HWND /*Sender*/) {
  // A file that does not exist, or a folder of that name, gives a failed
  // stream, which yields no lines; a read error part-way ends its load
  // quietly, keeping the lines read before.
  const std::unique_ptr<std::istream> menu = OpenListFile(kMenuFile);
  const std::unique_ptr<std::istream> dropDown = OpenListFile(kDropDownFile);

  LoadMenuEntries(*menu);
  // Row k shows entry k: rows are added for every entry that has none yet,
  // so the two stay in step whatever an earlier load left behind.
  {
    const int first = RowCount(ListBox1);
    std::size_t bytes = 0;
    for (int k = first; k < MenuEntryCount; ++k) bytes += MenuEntries[k].Text.size() + 1;
    QuietRows quiet(ListBox1, MenuEntryCount - first, bytes);
    for (int k = first; k < MenuEntryCount; ++k) AddRow(ListBox1, MenuEntries[k].Text, &MenuEntries[k]);
  }

  // Adding rows leaves the text of the edit field alone.
  const int categories = LoadDropDownEntries(*dropDown);
  for (int k = static_cast<int>(::SendMessageA(ComboBox1, CB_GETCOUNT, 0, 0)); k < categories; ++k) {
    const LRESULT row =
        ::SendMessageA(ComboBox1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DropDownEntries[k].Text.c_str()));
    if (row >= 0)
      ::SendMessageA(ComboBox1, CB_SETITEMDATA, static_cast<WPARAM>(row),
                     reinterpret_cast<LPARAM>(static_cast<TObject*>(&DropDownEntries[k])));
  }

  // The focus leaves the button it disables, as it would leave any disabled
  // control: to the next in the Tab order.
  if (::GetFocus() == Button1) ::SendMessageA(Handle(), WM_NEXTDLGCTL, 0, FALSE);
  ::EnableWindow(Button1, FALSE);
  // dropDown, then menu, are closed on return.
}

void TForm1::ListBox1Click(HWND /*Sender*/) {
  const int row = SelectedRow(ListBox1);
  if (row >= kMenuEntryCapacity) return;
  CppWebBrowser1->Navigate(platform::AnsiToUtf16(PagePath(MenuEntries[row].FileName)));
}

void TForm1::ComboBox1Select(HWND /*Sender*/) {
  const LRESULT chosen = ::SendMessageA(ComboBox1, CB_GETCURSEL, 0, 0);
  if (chosen == CB_ERR || chosen >= kDropDownEntryCapacity) return;
  const std::string category = DropDownEntries[chosen].Text;

  const int rows = std::min(RowCount(ListBox1), kMenuEntryCapacity);
  QuietRows quiet(ListBox2, 0, 0);
  ::SendMessageA(ListBox2, LB_RESETCONTENT, 0, 0);
  // Row k of ListBox1 shows MenuEntries[k].Text, so the entries' bytes are
  // compared: a row's text ends at a NUL byte, an entry's does not.
  int n = 0;
  for (int k = 0; k < rows && n < kFilterMapCapacity; ++k) {
    const std::string& text = MenuEntries[k].Text;
    if (!MatchesCategory(text, category)) continue;
    ++n;
    FilterMap[n - 1] = k;
    AddRow(ListBox2, FilteredRowLabel(n, text), &MenuEntries[k]);
  }
}

void TForm1::ListBox2Click(HWND /*Sender*/) {
  const int row = SelectedRow(ListBox2);
  if (row >= kFilterMapCapacity) return;
  CppWebBrowser1->Navigate(platform::AnsiToUtf16(PagePath(MenuEntries[FilterMap[row]].FileName)));
}
