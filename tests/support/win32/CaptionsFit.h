// Whether every caption of a window fits its control, measured in the
// control's own font as the system draws it (with wine's own fonts in the
// prefix, see scripts/wine-env.sh, these are real text widths).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace caption_testing {

struct CutCaption {
  std::string text;
  SIZE needed;  // the text's size plus what the control draws beside it
  SIZE room;    // the control's client area
};

// The captions of `form`'s labels, buttons and check boxes that do not fit.
inline std::vector<CutCaption> CutCaptions(HWND form) {
  std::vector<CutCaption> cut;
  ::EnumChildWindows(
      form,
      [](HWND control, LPARAM p) -> BOOL {
        char cls[32] = {};
        ::GetClassNameA(control, cls, sizeof cls);
        const std::string kind = cls;
        const LONG style = ::GetWindowLongA(control, GWL_STYLE);
        int besides = 0;  // what the control draws beside its text
        UINT format = DT_CALCRECT | DT_SINGLELINE;
        if (kind == "Static") {
          const LONG type = style & SS_TYPEMASK;
          if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_LEFTNOWORDWRAP) return TRUE;
          if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
        } else if (kind == "Button") {
          const LONG type = style & BS_TYPEMASK;
          if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
            besides = 2 * (::GetSystemMetrics(SM_CXEDGE) + 2);  // the edges and the focus frame
          else if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX)
            besides = ::GetSystemMetrics(SM_CXMENUCHECK) + 4;  // the box and its gap
          else
            return TRUE;
        } else {
          return TRUE;
        }
        char text[512] = {};
        const int length = ::GetWindowTextA(control, text, sizeof text);
        if (length == 0) return TRUE;
        RECT client;
        ::GetClientRect(control, &client);
        HDC dc = ::GetDC(control);
        HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(control, WM_GETFONT, 0, 0)));
        RECT extent{0, 0, 0, 0};
        ::DrawTextA(dc, text, length, &extent, format);
        ::SelectObject(dc, old);
        ::ReleaseDC(control, dc);
        const SIZE needed{extent.right + besides, extent.bottom};
        if (needed.cx > client.right || needed.cy > client.bottom)
          reinterpret_cast<std::vector<CutCaption>*>(p)->push_back({text, needed, {client.right, client.bottom}});
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&cut));
  return cut;
}

// Fails for each caption of `form` that does not fit, naming it.
inline void ExpectCaptionsFit(HWND form) {
  for (const CutCaption& c : CutCaptions(form)) {
    ADD_FAILURE() << "\"" << c.text << "\" needs " << c.needed.cx << " x " << c.needed.cy << ", has "
                  << c.room.cx << " x " << c.room.cy;
  }
}

// True when the fonts of wine's own (Debian's fonts-wine) are installed for
// this program: without them every text is measured in a stand-in.
inline bool HasFont(const char* face) {
  LOGFONTA wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  lstrcpynA(wanted.lfFaceName, face, LF_FACESIZE);
  bool found = false;
  HDC dc = ::GetDC(nullptr);
  ::EnumFontFamiliesExA(
      dc, &wanted,
      [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM p) -> int {
        *reinterpret_cast<bool*>(p) = true;
        return 0;
      },
      reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, dc);
  return found;
}

}  // namespace caption_testing
