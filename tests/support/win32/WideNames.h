// Files named in UTF-8, whatever this test program's ANSI code page, and
// however long their full path: made, read and listed through the wide
// functions, a long full path with the \\?\ prefix.
#pragma once

#include <windows.h>

#include <set>
#include <string>

#include "tests/support/win32/RunProgram.h"

namespace win32_test {

// The UTF-8 name `path` as the wide functions take it: \\?\ before a full
// path (X:\...) of MAX_PATH characters or more.
inline std::wstring WideName(const std::string& path) {
  std::wstring wide = detail::Wide(path);
  if (wide.size() >= MAX_PATH - 12 && wide.size() > 2 && wide[1] == L':') wide = L"\\\\?\\" + wide;
  return wide;
}

inline bool WriteNamed(const std::string& path, const std::string& bytes) {
  HANDLE h = ::CreateFileW(WideName(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) && put == bytes.size();
  return ::CloseHandle(h) && ok;
}

// The file's bytes; "<missing>" when it cannot be opened.
inline std::string ReadNamed(const std::string& path) {
  HANDLE h = ::CreateFileW(WideName(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string bytes;
  char buf[4096];
  DWORD got = 0;
  while (::ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) bytes.append(buf, got);
  ::CloseHandle(h);
  return bytes;
}

// Makes the folder `path` (a full path) and every folder above it.
inline bool MakeFolders(const std::string& path) {
  for (std::size_t at = path.find('\\', 3); ; at = path.find('\\', at + 1)) {
    const std::string part = at == std::string::npos ? path : path.substr(0, at);
    if (!::CreateDirectoryW(WideName(part).c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) return false;
    if (at == std::string::npos) return true;
  }
}

// The names in the folder `path`, as UTF-8.
inline std::set<std::string> FolderNames(const std::string& path) {
  std::set<std::string> names;
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileW((WideName(path + "\\*")).c_str(), &found);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    char utf8[MAX_PATH * 4] = {};
    ::WideCharToMultiByte(CP_UTF8, 0, found.cFileName, -1, utf8, sizeof utf8, nullptr, nullptr);
    if (std::string(utf8) != "." && std::string(utf8) != "..") names.insert(utf8);
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  return names;
}

}  // namespace win32_test
