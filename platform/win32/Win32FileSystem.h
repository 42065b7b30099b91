// The Windows file system (Win32 API).
//
// Names come as bytes of the program's ANSI code page (Orvello.exe declares
// UTF-8 as its own, so any name a user can make reaches it unchanged) and go
// to the system's wide functions: no best-fit conversion makes another name
// of one the code page cannot spell, and full paths longer than the old limit
// of 260 characters open too (as \\?\ paths). A name that is no text in the
// code page opens nothing.
//
// Sources and the configuration are opened with read access shared and
// writers refused, so a file another program holds open for writing cannot be
// opened, and nobody can start writing it while it is read. A file's identity
// is its volume serial number and file index: two spellings of one file (full
// and relative, "..", another letter case, a hard link) give the same one.
#pragma once

#include <string>

#include "platform/FileSystem.h"

namespace platform {

// `path` (bytes of the ANSI code page) as the wide name the file system is
// given: made full and, when it is longer than MAX_PATH - 12 characters
// (the limit of a folder's name), given the \\?\ prefix (\\?\UNC\ for
// a share) that lifts the limit. Empty when the bytes are no text in the
// code page, or the path cannot be made full.
std::wstring WidePath(const std::string& path);

class Win32FileSystem final : public FileSystem {
 public:
  std::unique_ptr<InputFile> OpenRead(const std::string& path) override;
  std::unique_ptr<OutputFile> Create(const std::string& path) override;
  bool Exists(const std::string& path) override;
  bool SameFile(const std::string& a, const std::string& b) override;
  // Opens the name again with delete access and deletes through that very
  // handle, only when it is the disk file `id` describes: a file, device or
  // link that took the name in between is left alone.
  bool DeleteCreated(const std::string& path, const FileId& id) override;
};

}  // namespace platform
