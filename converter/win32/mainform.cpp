/*
 * Runs the main window: a source and a destination path are typed, dropped as files or chosen in a
 * dialog, and Start hands both to StartRun. Create comes before any handler, since it fetches the
 * control handles, routes the clicks and loads the configuration into the tables that StartRun is
 * given. Those tables and the file system are held by reference and must outlive the form.
 */
#include "converter/win32/mainform.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <vector>

#include "converter/core/INIFile.h"
#include "converter/forms/MainFormDesign.h"
#include "converter/win32/UAbout.h"
#include "converter/win32/ushowconfig.h"
#include "converter/forms/windowrules.h"
#include "platform/win32/Boxes.h"

TMainForm* MainForm = nullptr;

std::string WindowText(HWND window) {
  // The reported length leaves out the terminating NUL, hence one byte more. The resize below
  // drops that byte again and keeps only what was copied, so an empty field gives an empty string.
  std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

namespace {

// Run's hourglass and box in Win32: the screen cursor is the hourglass while
// the request runs (no message is handled meanwhile, so it stays).
class WinRunFace final : public RunFace {
 public:
  // The box is owned by `window`, the main window.
  explicit WinRunFace(HWND window) : window_(window) {}
  // Calls come in pairs: true stores the cursor it replaces, false puts that one back, or the
  // arrow if there was none. A second true in a row would store the hourglass itself.
  void SetBusy(bool busy) override {
    if (busy)
      previous_ = ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    else
      ::SetCursor(previous_ != nullptr ? previous_ : ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
  }
  void ShowMessage(const std::string& text) override {
    platform::ShowMessageBox(text, platform::WinApplicationTitle(), window_);
  }

 private:
  HWND window_;
  HCURSOR previous_ = nullptr;
};

// A file dropped on an edit field replaces its text by the file's full path.
LRESULT CALLBACK DropOnEdit(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (msg == WM_DROPFILES) {
    HDROP drop = reinterpret_cast<HDROP>(wParam);
    // Index 0 is the first file; when several are dropped, the others are ignored.
    const UINT length = ::DragQueryFileA(drop, 0, nullptr, 0);
    std::string name(length + 1, '\0');
    if (length > 0 && ::DragQueryFileA(drop, 0, name.data(), length + 1) == length) {
      name.resize(length);
      ::SetWindowTextA(edit, name.c_str());
    }
    ::DragFinish(drop);
    return 0;
  }
  return ::DefSubclassProc(edit, msg, wParam, lParam);
}

// "desc|patterns|desc|patterns" as the dialog wants it: NUL between the
// parts, two NULs at the end.
std::string DialogFilter(const std::string& stored) {
  // "Text|*.txt" becomes Text, NUL, *.txt, NUL and a last NUL. Without that last one the dialog
  // would read on past the list.
  std::string out;
  for (const FilterEntry& e : SplitFilter(stored)) {
    out += e.description;
    out += '\0';
    out += e.patterns;
    out += '\0';
  }
  out += '\0';
  return out;
}

}  // namespace

TFileDialog::TFileDialog(bool save, std::string filter, DWORD options, std::string defaultExt)
    : save(save), filter(std::move(filter)), options(options), defaultExt(std::move(defaultExt)) {
  // The lambda keeps this object's address, so the dialog has to stay where it was built. It reads
  // the member save at each call, not the constructor's parameter.
  Run = [this](OPENFILENAMEA& ofn) {
    return (this->save ? ::GetSaveFileNameA(&ofn) : ::GetOpenFileNameA(&ofn)) != 0;
  };
}

bool TFileDialog::Execute(HWND owner) {
  const std::string dialogFilter = DialogFilter(filter);
  std::vector<char> name(32768, '\0');
  // The last name is offered again. copy adds no NUL, so one byte less than the zero-filled buffer
  // is allowed and the end stays terminated.
  fileName_.copy(name.data(), name.size() - 1);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = dialogFilter.c_str();
  ofn.nFilterIndex = filterIndex_;
  ofn.lpstrFile = name.data();
  ofn.nMaxFile = static_cast<DWORD>(name.size());
  ofn.Flags = options | OFN_EXPLORER;
  ofn.lpstrDefExt = defaultExt.empty() ? nullptr : defaultExt.c_str();
  // On cancel or failure nothing is stored: name, filter entry and options stay as they were.
  if (!Run(ofn)) return false;
  // The read-only box as the user left it, for the next use.
  options = (options & ~DWORD{OFN_READONLY}) | (ofn.Flags & OFN_READONLY);
  filterIndex_ = ofn.nFilterIndex;
  fileName_ = name.data();
  return true;
}

TMainForm::TMainForm(std::string configPath, Tables& tables, platform::FileSystem& fs)
    : OpenFileDialog(false, kOpenFileFilter,
                     OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NOTESTFILECREATE | OFN_ENABLESIZING),
      SaveFileDialog(true, kSaveFileFilter,
                     OFN_PATHMUSTEXIST | OFN_CREATEPROMPT | OFN_NOREADONLYRETURN | OFN_ENABLESIZING, kSaveDefaultExt),
      configPath_(std::move(configPath)),
      tables_(tables),
      fs_(fs) {}

bool TMainForm::Create() {
  if (!Build(MainFormDesign())) return false;
  Label1 = Control("Label1");
  edFileSour = Control("edFileSour");
  BrowseSour = Control("BrowseSour");
  Label2 = Control("Label2");
  edFileDest = Control("edFileDest");
  BrowseDest = Control("BrowseDest");
  Start = Control("Start");
  bShowINI = Control("bShowINI");
  bbAbout = Control("bbAbout");

  for (HWND edit : {edFileSour, edFileDest}) {
    ::DragAcceptFiles(edit, TRUE);
    ::SetWindowSubclass(edit, &DropOnEdit, 1, 0);
  }

  OnClick(BrowseSour, [this] { BrowseSourClick(); });
  OnClick(BrowseDest, [this] { BrowseDestClick(); });
  OnClick(Start, [this] { StartClick(); });
  OnClick(bShowINI, [this] { bShowINIClick(); });
  OnClick(bbAbout, [this] { bbAboutClick(); });

  // Runs last, when the window is complete; a configuration that fails to load does not make
  // Create return false.
  Guarded([this] { FormCreate(); });
  return true;
}

void TMainForm::FormCreate() { LoadINIFile(configPath_, tables_, fs_); }

void TMainForm::BrowseSourClick() {
  if (OpenFileDialog.Execute(Handle())) ::SetWindowTextA(edFileSour, OpenFileDialog.FileName().c_str());
}

void TMainForm::BrowseDestClick() {
  if (SaveFileDialog.Execute(Handle())) ::SetWindowTextA(edFileDest, SaveFileDialog.FileName().c_str());
}

void TMainForm::StartClick() {
  WinRunFace face(Handle());
  StartRun(WindowText(edFileSour), WindowText(edFileDest), tables_, fs_, face);
}

// The pointer is null unless the window road is running with its viewer created; a click then does
// nothing.
void TMainForm::bShowINIClick() {
  if (fShowConfig) fShowConfig->ShowModal();
}

void TMainForm::bbAboutClick() {
  if (AboutBox) AboutBox->ShowModal();
}

// The quit message makes GetMessageA return 0, which ends the window road's loop; the window is
// only hidden here.
void TMainForm::CloseRequested() {
  ::ShowWindow(Handle(), SW_HIDE);
  ::PostQuitMessage(0);
}
