// Writes the picture of Orvello.exe's main window for the README, as a
// 24-bit BMP (scripts/windows-screenshot.sh turns it into a PNG):
//   orvello_windows_screenshot.exe OUT.bmp CONFIG.INI
// No screen is needed: wine's invisible desktop will do.
#include <windows.h>

#include <cstdio>

#include "converter/win32/mainform.h"
#include "converter/windowrules.h"
#include "platform/win32/Win32FileSystem.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s OUT.bmp CONFIG.INI\n", argv[0]);
    return 2;
  }
  platform::SetWinApplicationTitle(OrvelloTitle);
  platform::Win32FileSystem fs;
  Tables tables;
  TMainForm form(argv[2], tables, fs);
  if (!form.Create()) return 1;
  ::SetWindowTextA(form.edFileSour, "C:\\Pages\\index.html");
  ::SetWindowTextA(form.edFileDest, "C:\\Pages\\index.txt");
  form.Show();
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);

  RECT r;
  ::GetWindowRect(form.Handle(), &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;  // bottom-up, as BMP files store it
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  if (bitmap == nullptr) return 1;
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  // Painted now, frame and controls, then copied from the window's own
  // surface (wine keeps one also for an invisible desktop).
  ::RedrawWindow(form.Handle(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  HDC windowDc = ::GetWindowDC(form.Handle());
  const bool printed = ::BitBlt(dc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY) != 0;
  ::ReleaseDC(form.Handle(), windowDc);
  ::GdiFlush();
  ::SelectObject(dc, old);
  if (!printed) return 1;

  const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
  const DWORD size = stride * static_cast<DWORD>(h);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof info.bmiHeader;
  file.bfSize = file.bfOffBits + size;
  info.bmiHeader.biSizeImage = size;
  FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr) return 1;
  bool ok = std::fwrite(&file, sizeof file, 1, out) == 1 &&
            std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
            std::fwrite(bits, 1, size, out) == size;
  ok = std::fclose(out) == 0 && ok;
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return ok ? 0 : 1;
}
