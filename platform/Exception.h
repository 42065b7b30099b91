// The base of the program's own error kinds.
//
// An error carries its message text and the place in the source where it was
// raised; the last-resort error report names both. Message texts are shown to
// users exactly as stored.
#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// Where an error was raised. Filled in by the compiler at the raising call
// (the builtins work in default arguments with both g++ and clang).
class SourcePlace {
 public:
  static constexpr SourcePlace Current(const char* file = __builtin_FILE(),
                                       unsigned line = __builtin_LINE()) noexcept {
    return SourcePlace(file, line);
  }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  constexpr SourcePlace(const char* file, unsigned line) : file_(file), line_(line) {}
  const char* file_;
  unsigned line_;
};

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message, SourcePlace where = SourcePlace::Current())
      : std::runtime_error(message), where_(where) {}

  std::string Message() const { return what(); }
  // The error kind's name as reports show it ("ENotValid").
  virtual const char* ClassName() const noexcept { return "Exception"; }
  const SourcePlace& Where() const noexcept { return where_; }

 private:
  SourcePlace where_;
};

}  // namespace platform
