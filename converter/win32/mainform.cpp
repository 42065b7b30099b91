#include "converter/win32/mainform.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>

#include <vector>

#include "converter/INIFile.h"
#include "converter/win32/UAbout.h"
#include "converter/win32/ushowconfig.h"
#include "converter/windowrules.h"
#include "platform/win32/Boxes.h"

using platform::akBottom;
using platform::akLeft;
using platform::akRight;
using platform::akTop;

TMainForm* MainForm = nullptr;

std::string WindowText(HWND window) {
  std::string text(static_cast<std::size_t>(::GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(static_cast<std::size_t>(::GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

namespace {

constexpr char kSameFileHint[] = "Source and destination files must not be same!";

// Run's hourglass and box in Win32: the screen cursor is the hourglass while
// the request runs (no message is handled meanwhile, so it stays).
class WinRunFace final : public RunFace {
 public:
  void SetBusy(bool busy) override {
    if (busy)
      previous_ = ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
    else
      ::SetCursor(previous_ != nullptr ? previous_ : ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW)));
  }
  void ShowMessage(const std::string& text) override {
    platform::ShowMessageBox(text, platform::WinApplicationTitle());
  }

 private:
  HCURSOR previous_ = nullptr;
};

// A file dropped on an edit field replaces its text by the file's full path.
LRESULT CALLBACK DropOnEdit(HWND edit, UINT msg, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (msg == WM_DROPFILES) {
    HDROP drop = reinterpret_cast<HDROP>(wParam);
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
  Run = [this](OPENFILENAMEA& ofn) {
    return (this->save ? ::GetSaveFileNameA(&ofn) : ::GetOpenFileNameA(&ofn)) != 0;
  };
}

bool TFileDialog::Execute(HWND owner) {
  const std::string dialogFilter = DialogFilter(filter);
  std::vector<char> name(32768, '\0');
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
  // Sizeable; system menu and minimise, no maximise.
  if (!CreateForm(OrvelloTitle, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_THICKFRAME, 341, 162))
    return false;
  // Outer height exactly 189, width at least 349: only wider than designed.
  SetOuterSizeLimits(349, 189, 0, 189);
  ::SetWindowLongPtrA(Handle(), GWL_EXSTYLE, ::GetWindowLongPtrA(Handle(), GWL_EXSTYLE) | WS_EX_APPWINDOW);
  SetFormFont(MakeFont("MS Sans Serif", 8));

  Label1 = AddControl("STATIC", "Source file (HTML):", SS_CENTER, 0, 8, 8, 257, 17, akLeft | akTop | akRight);
  edFileSour = AddControl("EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES, 8, 24,
                          257, 21, akLeft | akTop | akRight);
  SetHint(edFileSour, kSameFileHint);
  BrowseSour = AddControl("BUTTON", "Browse...", BS_PUSHBUTTON | WS_TABSTOP, 0, 272, 24, 57, 21, akTop | akRight);
  Label2 =
      AddControl("STATIC", "Destination file (text):", SS_CENTER, 0, 8, 56, 257, 17, akLeft | akTop | akRight);
  edFileDest = AddControl("EDIT", "", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE | WS_EX_ACCEPTFILES, 8, 72,
                          257, 21, akLeft | akTop | akRight);
  SetHint(edFileDest, kSameFileHint);
  BrowseDest = AddControl("BUTTON", "Browse...", BS_PUSHBUTTON | WS_TABSTOP, 0, 272, 72, 57, 21, akTop | akRight);
  Start = AddControl("BUTTON", "&Run", BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 138, 116, 65, 33, akBottom);
  SetDefaultButton(Start);
  bShowINI = AddControl("BUTTON", "Show config...", BS_PUSHBUTTON | WS_TABSTOP, 0, 8, 120, 81, 25, akLeft | akBottom);
  SetHint(bShowINI, "from INI file");
  bbAbout = AddControl("BUTTON", "About...", BS_PUSHBUTTON | WS_TABSTOP, 0, 272, 120, 57, 25, akRight | akBottom);

  for (HWND edit : {edFileSour, edFileDest}) ::SetWindowSubclass(edit, &DropOnEdit, 1, 0);

  OnClick(BrowseSour, [this] { BrowseSourClick(); });
  OnClick(BrowseDest, [this] { BrowseDestClick(); });
  OnClick(Start, [this] { StartClick(); });
  OnClick(bShowINI, [this] { bShowINIClick(); });
  OnClick(bbAbout, [this] { bbAboutClick(); });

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
  WinRunFace face;
  StartRun(WindowText(edFileSour), WindowText(edFileDest), tables_, fs_, face);
}

void TMainForm::bShowINIClick() {
  if (fShowConfig) fShowConfig->ShowModal();
}

void TMainForm::bbAboutClick() {
  if (AboutBox) AboutBox->ShowModal();
}

void TMainForm::CloseRequested() {
  ::ShowWindow(Handle(), SW_HIDE);
  ::PostQuitMessage(0);
}
