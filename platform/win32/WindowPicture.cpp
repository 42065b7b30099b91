/*
 * Redraws a window, copies it through a memory DC into a 24-bit DIB section, and writes two
 * headers and the raw pixel rows to disk. The pixels belong to the bitmap, so it is deleted only
 * after the file is written. The file is opened only once the copy has succeeded, so a failed copy
 * leaves an existing one untouched.
 */
#include "platform/win32/WindowPicture.h"

#include <cstdio>

namespace platform {

bool WriteWindowPicture(HWND window, const std::string& path) {
  RECT r;
  if (!::GetWindowRect(window, &r)) return false;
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
  if (bitmap == nullptr) {
    ::DeleteDC(dc);
    return false;
  }
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  // Painted now, frame and controls, then copied from the window's own
  // surface.
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  // The window DC starts at the frame's corner, matching the size taken from GetWindowRect.
  HDC windowDc = ::GetWindowDC(window);
  const bool copied = ::BitBlt(dc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY) != 0;
  ::ReleaseDC(window, windowDc);
  ::GdiFlush();
  ::SelectObject(dc, old);

  bool ok = copied;
  if (ok) {
    // Rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16.
    const DWORD stride = (static_cast<DWORD>(w) * 3 + 3) & ~3u;
    const DWORD size = stride * static_cast<DWORD>(h);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info.bmiHeader;
    file.bfSize = file.bfOffBits + size;
    info.bmiHeader.biSizeImage = size;
    FILE* out = std::fopen(path.c_str(), "wb");
    ok = out != nullptr;
    if (ok) {
      ok = std::fwrite(&file, sizeof file, 1, out) == 1 &&
           std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
           std::fwrite(bits, 1, size, out) == size;
      // fclose stands first so that it runs even after a failed write.
      ok = std::fclose(out) == 0 && ok;
    }
  }
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  return ok;
}

}  // namespace platform
