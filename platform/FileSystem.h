// File services used by the converter and the configuration loader.
//
// The code that converts files receives a FileSystem by reference and never
// reaches the operating system by itself, so tests can hand it a file system
// that fails on purpose (see tests/support/FaultFileSystem.h).
//
// Every operation reports failure through its result; none throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// What a created file was at the moment of its creation. Used to delete, after
// a failure, only the regular file that was created and nothing that has taken
// its place (and never a device or a pipe).
struct FileId {
  bool regular = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
};

// A file opened for reading only.
class InputFile {
 public:
  virtual ~InputFile() = default;
  // Reads up to `size` bytes into `buf`. On success sets `count` to the number
  // read (0 only at the end of the file; fewer than asked is no error) and
  // returns true. Returns false when the read itself fails.
  virtual bool Read(char* buf, std::size_t size, std::size_t& count) = 0;
  // The file's length in bytes when the system tells it cheaply, else 0. A
  // hint for sizing only: what the reads deliver is what the file holds.
  virtual std::uint64_t SizeHint() { return 0; }
  // True when reads may be made before their bytes are needed: they never
  // wait for another program, and reading further than needed takes nothing
  // from anyone (a regular file).
  virtual bool MayReadAhead() { return false; }
  // Closes the file. Returns false when the close fails. Called at most once;
  // a file destroyed unclosed is closed silently.
  virtual bool Close() = 0;
};

// A file created (or emptied) for writing. A regular file is locked for this
// object alone from its creation until the object is destroyed (past Close):
// while it exists, no other Create of that file succeeds.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes `size` bytes from `buf`; sets `count` to the number written. Returns
  // false when the write fails. A real file writes everything or fails;
  // callers still compare `count` with `size`.
  virtual bool Write(const char* buf, std::size_t size, std::size_t& count) = 0;
  virtual bool Close() = 0;
  // The identity of the file this object created.
  virtual FileId Id() const = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens an existing file for reading only; nullptr on failure.
  virtual std::unique_ptr<InputFile> OpenRead(const std::string& path) = 0;
  // Creates `path` for writing, emptying a file of that name; nullptr on
  // failure, also when another OutputFile holds that file (which is then left
  // as it is).
  virtual std::unique_ptr<OutputFile> Create(const std::string& path) = 0;
  // True when `path` names something that exists and is not a folder.
  virtual bool Exists(const std::string& path) = 0;
  // True when both paths name one existing file (same device and inode),
  // whatever their spelling.
  virtual bool SameFile(const std::string& a, const std::string& b) = 0;
  // Deletes `path` if it still is the regular file `id` describes (a link, a
  // device or another file at that name is left alone). Returns true when it
  // deleted the file. Called while the OutputFile still exists, it deletes a
  // file that no other run can have taken over. The POSIX file system empties
  // the file first, so that no other name of it (a hard link) keeps what was
  // written; the Windows one deletes the name only.
  virtual bool DeleteCreated(const std::string& path, const FileId& id) = 0;
};

// The operating system's file system, implemented once per platform
// (platform/posix). Only a program's main routine asks for it and hands it
// down; everything below receives a FileSystem and never reaches this itself.
FileSystem& RealFileSystem();

}  // namespace platform
