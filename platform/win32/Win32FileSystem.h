// The Windows file system (Win32 API, ANSI names).
//
// Sources and the configuration are opened with read access shared and
// writers refused, so a file another program holds open for writing cannot be
// opened, and nobody can start writing it while it is read. A file's identity
// is its volume serial number and file index: two spellings of one file (full
// and relative, "..", another letter case, a hard link) give the same one.
#pragma once

#include "platform/FileSystem.h"

namespace platform {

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
